// Custom buffer profiles of the command-line input copied into the status
// for the hardware agents, and the applied profile names with their summary.
#include "Qos/Config/ConfigSm.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

// The two buffer sizings every level of a profile carries.
template <class To, class From>
void copyBuffers(To& to, From const& from) {
   to.dataBufferConfigIs(from.dataBufferConfig());
   to.descriptorBufferConfigIs(from.descriptorBufferConfig());
}

bool appliedOnALinecard(Qos::Input::Config const& cli, Pelko::String const& name) {
   for (Pelko::U8 const* lc = cli.appliedQosBufferProfilePerLinecardFirstKey(); lc;
        lc = cli.appliedQosBufferProfilePerLinecardNextKey(*lc))
      if (*cli.appliedQosBufferProfilePerLinecard(*lc) == name) return true;
   return false;
}

}  // namespace

// An applied profile is what the hardware runs with: its status copy stays
// as it is until the profile is no longer applied and changes again.
void ConfigSm::updateQosBufferProfileStatus(Pelko::String const& name) {
   TRACE_AT(tracer(), 8, "ConfigSm::updateQosBufferProfileStatus ( profileName = {} )", name);
   if (!qosCliConfig_ || !qosCliConfig_->customQosBufferProfile(name)) return;
   if (name == qosCliConfig_->appliedQosBufferProfile()) return;
   if (appliedOnALinecard(*qosCliConfig_, name)) {
      TRACE_AT(tracer(), 8,
               "ConfigSm::updateQosBufferProfileStatus ( profileName = {} is applied on a "
               "linecard. Not updating. )",
               name);
      return;
   }
   updateQosBufferProfile(name);
}

// The status profile is rebuilt, not merged, so that speeds and queues the
// new version lacks go; its version, written last, commits the copy.
void ConfigSm::updateQosBufferProfile(Pelko::String const& name) {
   TRACE_AT(tracer(), 8, "ConfigSm::updateQosBufferProfile ( profileName = {} )", name);
   auto const in = qosCliConfig_ ? qosCliConfig_->customQosBufferProfile(name) : nullptr;
   if (!status_ || !in || in->valid() != Qos::CustomQosBufferValid::bufferValid_) return;
   status_->customQosBufferProfileDel(name);
   auto const out = status_->customQosBufferProfileIs(name);
   out->poolUnicastPercentIs(in->poolUnicastPercent());
   copyBuffers(*out, *in);
   in->portConfigForEach([&](Interface::EthSpeed speed, auto const& port) {
      auto const outPort = out->portConfigIs(speed);
      copyBuffers(*outPort, *port);
      port->txQueueConfigForEach([&](Qos::TxQueue const& txq, auto const& queue) {
         copyBuffers(*outPort->txQueueConfigIs(txq), *queue);
      });
   });
   out->validIs(in->valid());
   out->versionIs(in->version());
}

void ConfigSm::handleAppliedQosBufferProfile() {
   Pelko::String const name = qosCliConfig_ ? qosCliConfig_->appliedQosBufferProfile() : "";
   TRACE_AT(tracer(), 8, "ConfigSm::handleAppliedQosBufferProfile ( appliedQosBufferProfile = {} )",
            name);
   if (!status_) return;
   status_->appliedQosBufferProfileIs(name);
   updateAppliedQosBufferProfileStatus();
}

void ConfigSm::handleAppliedQosBufferProfilePerLinecard(Pelko::U8 linecard) {
   Pelko::String const* applied =
       qosCliConfig_ ? qosCliConfig_->appliedQosBufferProfilePerLinecard(linecard) : nullptr;
   Pelko::String const name = applied ? *applied : Pelko::String();
   TRACE_AT(tracer(), 8,
            "ConfigSm::handleAppliedQosBufferProfilePerLinecard ( "
            "appliedQosBufferProfilePerLinecard = {}, linecardId = {} )",
            name, unsigned(linecard));
   if (!status_) return;
   if (name.empty())
      status_->appliedQosBufferProfilePerLinecardDel(linecard);
   else
      status_->appliedQosBufferProfilePerLinecardIs(linecard, name);
   updateAppliedQosBufferProfileStatus();
}

// Without a command-line input nothing can be applied.
void ConfigSm::updateAppliedQosBufferProfileStatus() {
   TRACE_AT(tracer(), 8, "ConfigSm::updateAppliedQosBufferProfileStatus");
   if (!status_) return;
   bool const applied = qosCliConfig_ && (!qosCliConfig_->appliedQosBufferProfile().empty() ||
                                          qosCliConfig_->appliedQosBufferProfilePerLinecardSize());
   status_->customQosBufferProfileInputStatusIs(
       applied ? Qos::CustomQosBufferProfileInputStatus::customProfileApplied_
               : Qos::CustomQosBufferProfileInputStatus::noCustomProfile_);
}

}  // namespace Qos::Agent
