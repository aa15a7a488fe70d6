// Custom buffer profiles of the command-line input copied into the status
// for the hardware agents, and the applied profile names with their summary.
#include "Qos/Config/BufferProfiles.h"

#include "Qos/Config/ConfigTrace.h"
#include "Qos/Sm/SmDispatch.h"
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

namespace {

constexpr char owner[] = "Qos::Agent::ConfigSm";

}  // namespace

// The profile's version (259) is its commit marker: only its change copies.
void BufferProfiles::NestedSm_CustomQosBufferProfile::onAttribute(Pelko::FieldId attr,
                                                                  void const*) {
   if (attr == Qos::CustomQosBufferProfile::Attr::version && !zombie())
      kiv_handleCustomQosBufferProfile_version();
}

// Making the machine does not copy (the base constructor's notifierIs
// reaches no override); only a later re-pointing does.
void BufferProfiles::NestedSm_CustomQosBufferProfile::onNotifier() {
   if (notifier() && !zombie()) kiv_handleCustomQosBufferProfile_version();
}

void BufferProfiles::NestedSm_CustomQosBufferProfile::kiv_handleCustomQosBufferProfile_version() {
   auto const profile = followed();
   Pelko::String const name = profile ? profile->profileName() : Pelko::String();
   runGuarded(owner(), [&](BufferProfiles& p) { p.updateQosBufferProfileStatus(name); });
}

Pelko::Ptr<BufferProfiles::NestedSm_CustomQosBufferProfile>
BufferProfiles::customQosBufferProfileIs(
    Pelko::Ptr<Qos::CustomQosBufferProfile const> const& profile, bool ownerZombie) {
   nonNullArg(profile, {"customQosBufferProfile", owner});
   return customQosBufferProfile_.is(profile->profileName(), profile, ownerZombie, [&] {
      return Pelko::make<NestedSm_CustomQosBufferProfile>(profile, this);
   });
}

// Nested machines follow the profiles whether or not the owner is a zombie.
void BufferProfiles::handleCustomQosBufferProfile(Pelko::String const& name, bool ownerZombie) {
   if (!in_.qosCliConfig) return;
   if (auto const profile = in_.qosCliConfig->customQosBufferProfile(name))
      customQosBufferProfileIs(profile, ownerZombie);
   else
      customQosBufferProfileDel(name);
}

// An applied profile is what the hardware runs with: its status copy stays
// as it is until the profile is no longer applied and changes again.
void BufferProfiles::updateQosBufferProfileStatus(Pelko::String const& name) {
   TRACE_AT(configTracer(), 8, "ConfigSm::updateQosBufferProfileStatus ( profileName = {} )", name);
   if (!in_.qosCliConfig || !in_.qosCliConfig->customQosBufferProfile(name)) return;
   if (name == in_.qosCliConfig->appliedQosBufferProfile()) return;
   if (appliedOnALinecard(*in_.qosCliConfig, name)) {
      TRACE_AT(configTracer(), 8,
               "ConfigSm::updateQosBufferProfileStatus ( profileName = {} is applied on a "
               "linecard. Not updating. )",
               name);
      return;
   }
   updateQosBufferProfile(name);
}

// The status profile is rebuilt, not merged, so that speeds and queues the
// new version lacks go; its version, written last, commits the copy.
void BufferProfiles::updateQosBufferProfile(Pelko::String const& name) {
   TRACE_AT(configTracer(), 8, "ConfigSm::updateQosBufferProfile ( profileName = {} )", name);
   auto const in = in_.qosCliConfig ? in_.qosCliConfig->customQosBufferProfile(name) : nullptr;
   if (!in_.status || !in || in->valid() != Qos::CustomQosBufferValid::bufferValid_) return;
   in_.status->customQosBufferProfileDel(name);
   auto const out = in_.status->customQosBufferProfileIs(name);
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

void BufferProfiles::handleAppliedQosBufferProfile() {
   Pelko::String const name = in_.qosCliConfig ? in_.qosCliConfig->appliedQosBufferProfile() : "";
   TRACE_AT(configTracer(), 8,
            "ConfigSm::handleAppliedQosBufferProfile ( appliedQosBufferProfile = {} )", name);
   if (!in_.status) return;
   in_.status->appliedQosBufferProfileIs(name);
   updateAppliedQosBufferProfileStatus();
}

void BufferProfiles::handleAppliedQosBufferProfilePerLinecard(Pelko::U8 linecard) {
   Pelko::String const* applied =
       in_.qosCliConfig ? in_.qosCliConfig->appliedQosBufferProfilePerLinecard(linecard) : nullptr;
   Pelko::String const name = applied ? *applied : Pelko::String();
   TRACE_AT(configTracer(), 8,
            "ConfigSm::handleAppliedQosBufferProfilePerLinecard ( "
            "appliedQosBufferProfilePerLinecard = {}, linecardId = {} )",
            name, unsigned(linecard));
   if (!in_.status) return;
   if (name.empty())
      in_.status->appliedQosBufferProfilePerLinecardDel(linecard);
   else
      in_.status->appliedQosBufferProfilePerLinecardIs(linecard, name);
   updateAppliedQosBufferProfileStatus();
}

// Without a command-line input nothing can be applied.
void BufferProfiles::updateAppliedQosBufferProfileStatus() {
   TRACE_AT(configTracer(), 8, "ConfigSm::updateAppliedQosBufferProfileStatus");
   if (!in_.status) return;
   bool const applied =
       in_.qosCliConfig && (!in_.qosCliConfig->appliedQosBufferProfile().empty() ||
                            in_.qosCliConfig->appliedQosBufferProfilePerLinecardSize());
   in_.status->customQosBufferProfileInputStatusIs(
       applied ? Qos::CustomQosBufferProfileInputStatus::customProfileApplied_
               : Qos::CustomQosBufferProfileInputStatus::noCustomProfile_);
}

}  // namespace Qos::Agent
