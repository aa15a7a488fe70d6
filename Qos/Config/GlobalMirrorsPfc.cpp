// The PFC and watchdog globals: copied unchanged from the resolved
// configuration into the status, which the PFC status machine turns into
// the DCB agents' configuration; the counter-clear requests become the
// times they are handled.
#include <nlohmann/json.hpp>
#include <string>

#include "Qos/Config/GlobalMirrors.h"
#include "platform/Kiv/System.h"
#include "platform/Trace/Trace.h"
#include "platform/TypeLib/RecordJson.h"

namespace Qos::Agent {

namespace {

// A setting as its trace line prints it: a priority mask as a number, the
// recovery settings in their JSON form.
template <class V>
V const& traced(V const& value) {
   return value;
}
unsigned traced(Pelko::U8 value) {
   return value;
}
std::string traced(Pfc::WatchdogRecoveryConfig const& value) {
   return nlohmann::json(value).dump();
}

}  // namespace

#define QOS_CONFIG_SM_COPY_GLOBAL(handler, attribute, level, detail)          \
   void GlobalMirrors::handler() {                                            \
      if (!in_.config || !in_.status) return;                                 \
      auto const& value = in_.config->attribute();                            \
      TRACE_AT(tracer(), level, "ConfigSm::" #handler detail, traced(value)); \
      in_.status->attribute##Is(value);                                       \
   }
QOS_CONFIG_SM_PFC_GLOBALS(QOS_CONFIG_SM_COPY_GLOBAL)
QOS_CONFIG_SM_COPY_GLOBAL(handlePfcWatchdogOverrideAction, overrideAction, 6, "")
// Its changes are not followed: a new value waits for the agent's next start.
QOS_CONFIG_SM_COPY_GLOBAL(handleTxQueueShapeRateAdaptive, txQueueShapeRateAdaptive, 6, "")
#undef QOS_CONFIG_SM_COPY_GLOBAL

// Every change of a request, whatever its configured time, asks for a new
// clear; the PFC status machine hands the status time on.
#define QOS_CONFIG_SM_STAMP_CLEAR(handler, attribute)        \
   void GlobalMirrors::handler() {                           \
      TRACE_AT(tracer(), 6, "ConfigSm::" #handler);          \
      if (!in_.status) return;                               \
      in_.status->attribute##Is(Kiv::System::currentTime()); \
   }
QOS_CONFIG_SM_PFC_CLEARS(QOS_CONFIG_SM_STAMP_CLEAR)
#undef QOS_CONFIG_SM_STAMP_CLEAR

void GlobalMirrors::handleHwMonitoredPri(Pelko::U8 pri) {
   TRACE_AT(tracer(), 6, "ConfigSm::handleHwMonitoredPri");
   if (!in_.config || !in_.status) return;
   bool const* monitored = in_.config->hwMonitoredPri(pri);
   in_.status->hwMonitoredPriIs(pri, monitored && *monitored);
}

// Priorities the configuration no longer holds keep their status value: the
// replay only writes the configured ones.
void GlobalMirrors::initPfcGlobals() {
#define QOS_CONFIG_SM_REPLAY_GLOBAL(handler, ...) handler();
   QOS_CONFIG_SM_PFC_GLOBALS(QOS_CONFIG_SM_REPLAY_GLOBAL)
#undef QOS_CONFIG_SM_REPLAY_GLOBAL
   if (in_.config)
      in_.config->hwMonitoredPriForEach([&](Pelko::U8 pri, bool) { handleHwMonitoredPri(pri); });
   handlePfcWatchdogOverrideAction();
}

}  // namespace Qos::Agent
