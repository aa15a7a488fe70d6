// The global QoS maps: each slot of Qos::Config copied unchanged into the
// slot of the same map in Qos::Status, on every change and at start-up.
#include "Qos/Config/GlobalMirrors.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

// Every slot of a table indexed by Index, the unset index included.
template <class Index, class Fn>
void eachSlot(Fn&& fn) {
   for (std::size_t i = 0; i < Index::slots; ++i) fn(Index(i));
}

}  // namespace

#define QOS_CONFIG_SM_COPY_SLOT(handler, attribute, Attribute, Index)                     \
   void GlobalMirrors::handler(Index index) {                                             \
      if (!in_.config || !in_.status) return;                                             \
      auto const value = in_.config->attribute(index);                                    \
      TRACE_AT(tracer(), 8, "ConfigSm::" #handler " ( {}, {} )", unsigned(index.value()), \
               unsigned(value.value()));                                                  \
      in_.status->attribute##Is(index, value);                                            \
   }
QOS_CONFIG_SM_SLOT_MAPS(QOS_CONFIG_SM_COPY_SLOT)
QOS_CONFIG_SM_COPY_SLOT(handleDeiToDpMap, deiToDpMap, DeiToDpMap, Qos::Dei)
#undef QOS_CONFIG_SM_COPY_SLOT

void GlobalMirrors::handleDeiToDpMap() {
   TRACE_AT(tracer(), 8, "ConfigSm::handleDeiToDpMap");
   eachSlot<Qos::Dei>([&](Qos::Dei dei) { handleDeiToDpMap(dei); });
}

// The traffic-class to priority-group map is replayed later in the start-up
// by its reservation rule.
void GlobalMirrors::initQosMaps() {
   TRACE_AT(tracer(), 8, "ConfigSm::initQosMaps");
#define QOS_CONFIG_SM_REPLAY(handler, attribute, Attribute, Index) \
   eachSlot<Index>([&](Index index) { handler(index); });
   QOS_CONFIG_SM_SLOT_MAPS(QOS_CONFIG_SM_REPLAY)
#undef QOS_CONFIG_SM_REPLAY
   handleDeiToDpMap();
}

}  // namespace Qos::Agent
