// The PFC and watchdog globals: copied unchanged from the resolved
// configuration into the status, which the PFC status machine turns into
// the DCB agents' configuration; the counter-clear requests become the
// times they are handled.
#include <charconv>
#include <cmath>
#include <string>

#include "Qos/Config/GlobalMirrors.h"
#include "platform/Kiv/System.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

// A number of seconds as the JSON form of a record writes it: the shortest
// digits that read back, a whole number with ".0", in exponent form below
// 1e-4 and from 1e16 on; "null" for what JSON cannot hold.
std::string jsonSeconds(double value) {
   if (!std::isfinite(value)) return "null";
   if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
   char buf[32];
   auto const end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific).ptr;
   std::string const text(buf, end);  // [-]d[.ddd]e(+|-)xx
   std::size_t const e = text.find('e');
   bool const negative = text[0] == '-';
   std::string digits = text.substr(negative ? 1 : 0, e - (negative ? 1 : 0));
   if (digits.size() > 1) digits.erase(1, 1);
   int const k = static_cast<int>(digits.size());
   int const n = std::stoi(text.substr(e + 1)) + 1;  // where the point goes
   std::string out = negative ? "-" : "";
   if (k <= n && n <= 15) return out + digits + std::string(n - k, '0') + ".0";
   if (0 < n && n <= 15) return out + digits.substr(0, n) + "." + digits.substr(n);
   if (-4 < n && n <= 0) return out + "0." + std::string(-n, '0') + digits;
   int const exponent = n - 1;
   out += digits.substr(0, 1);
   if (k > 1) out += "." + digits.substr(1);
   out += exponent < 0 ? "e-" : "e+";
   std::string const magnitude = std::to_string(exponent < 0 ? -exponent : exponent);
   return out + (magnitude.size() < 2 ? "0" : "") + magnitude;
}

// A setting as its trace line prints it: a priority mask as a number, the
// recovery settings in their JSON form (fields by name).
template <class V>
V const& traced(V const& value) {
   return value;
}
unsigned traced(Pelko::U8 value) {
   return value;
}
std::string traced(Pfc::WatchdogRecoveryConfig const& value) {
   return "{\"forced\":" + std::string(value.forced ? "true" : "false") +
          ",\"recoveryTime\":" + jsonSeconds(value.recoveryTime) + "}";
}

}  // namespace

#define QOS_CONFIG_SM_COPY_GLOBAL(handler, attribute, Attribute, level, detail) \
   void GlobalMirrors::handler() {                                              \
      if (!in_.config || !in_.status) return;                                   \
      auto const& value = in_.config->attribute();                              \
      TRACE_AT(tracer(), level, "ConfigSm::" #handler detail, traced(value));   \
      in_.status->attribute##Is(value);                                         \
   }
QOS_CONFIG_SM_PFC_GLOBALS(QOS_CONFIG_SM_COPY_GLOBAL)
QOS_CONFIG_SM_COPY_GLOBAL(handlePfcWatchdogOverrideAction, overrideAction, OverrideAction, 6, "")
// Its changes are not followed: a new value waits for the agent's next start.
QOS_CONFIG_SM_COPY_GLOBAL(handleTxQueueShapeRateAdaptive, txQueueShapeRateAdaptive,
                          TxQueueShapeRateAdaptive, 6, "")
#undef QOS_CONFIG_SM_COPY_GLOBAL

// Every change of a request, whatever its configured time, asks for a new
// clear; the PFC status machine hands the status time on.
#define QOS_CONFIG_SM_STAMP_CLEAR(handler, attribute, ...)   \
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
