// The per-index global maps: each handler copies one slot of the
// command-line input's map into the same slot of the resolved
// configuration, the unset value like any other.
#include "Qos/GlobalSync/CliInputToQosConfigSyncSm.h"
#include "Qos/GlobalSync/GlobalSyncRules.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

// The value a slot of output attribute `attr` is written with; only the
// DEI map has a rule of its own.
template <Pelko::FieldId attr, class V>
V written(V v) {
   if constexpr (attr == Qos::Config::Attr::deiToDpMap)
      return deiDropPrecedence(v);
   else
      return v;
}

}  // namespace

#define QOS_CLI_SYNC_DEFINE_INDEX(handler, attribute, Attribute, Index, sep)               \
   void CliInputToQosConfigSyncSm::handler(Index index) {                                  \
      if (!copying()) return;                                                              \
      auto const value = cliConfig_->attribute(index);                                     \
      TRACE_AT(tracer(), 6, "CliInputToQosConfigSyncSm::" #handler sep "{}, {}",           \
               unsigned(index.value()), unsigned(value.value()));                          \
      tracer().record(                                                                     \
          6, "void Qos::Agent::CliInputToQosConfigSyncSm::" #handler "(" #Index ") {} {}", \
          unsigned(index.value()), unsigned(value.value()));                               \
      Pelko::Ptr<Qos::Config> const config = config_;                                      \
      config->attribute##Is(index, written<Qos::Config::Attr::attribute>(value));          \
   }
QOS_CLI_SYNC_INDEX_MAPS(QOS_CLI_SYNC_DEFINE_INDEX)
#undef QOS_CLI_SYNC_DEFINE_INDEX

// The global CoS-to-drop-precedence map is replayed with the others, so
// that a start-up leaves no slot of the output behind the input.
void CliInputToQosConfigSyncSm::initQosMaps() {
   TRACE_AT(tracer(), 6, "CliInputToQosConfigSyncSm::initQosMaps");
   tracer().record(6, "void Qos::Agent::CliInputToQosConfigSyncSm::initQosMaps()");
#define QOS_CLI_SYNC_REPLAY(handler, attribute, Attribute, Index, sep) \
   for (std::size_t i = 0; i < Index::slots; ++i) handler(Index(i));
   QOS_CLI_SYNC_INDEX_MAPS(QOS_CLI_SYNC_REPLAY)
#undef QOS_CLI_SYNC_REPLAY
}

}  // namespace Qos::Agent
