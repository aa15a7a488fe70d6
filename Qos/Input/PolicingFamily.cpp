// How each family copies a command-line record into the output: the data
// first, the `uniqueId` that commits it last. Values pass unchanged.
#include "Qos/Input/PolicingFamily.h"

#include "model/Qos/PolicerRates.h"
#include "model/Qos/PolicyMapEntities.h"

namespace Qos::Agent::PolicingFamily {

// The colour actions are not the profile's: output profiles carry none.
// The maximum rates belong to priority-group policing and follow its
// toggle.
void Profile::copy(Entry const& in, Qos::PolicingConfig& out) {
   auto const profile = out.profileIs(in.profileName());
   if (auto const from = in.profileConfig()) {
      auto const to = profile->profileConfigIs();
      Qos::copyPolicerRates(*from, *to, priorityGroupPolicerOn());
      to->colorAwareIs(from->colorAware());
      to->couplingFlagIs(from->couplingFlag());
   } else {
      profile->profileConfigDel();
   }
   profile->uniqueIdIs(in.uniqueId());
}

void PolicerInstance::copy(Entry const& in, Qos::PolicingConfig& out) {
   auto const instance = out.policerInstanceIs(in.instanceName());
   instance->profileNameIs(in.profileName());
   instance->uniqueIdIs(in.uniqueId());
}

// Every priority of the input is written, then the priorities it lacks go.
void PriorityGroupInstance::copy(Entry const& in, Qos::PolicingConfig& out) {
   auto const instance = out.priorityGroupInstanceIs(in.instanceName());
   in.profileForEach([&](Qos::ProfilePriority const& priority, Name const& profile) {
      instance->profileIs(priority, profile);
   });
   instance->profileForEach([&](Qos::ProfilePriority const& priority, Name const&) {
      if (!in.profile(priority)) instance->profileDel(priority);
   });
   instance->uniqueIdIs(in.uniqueId());
}

// The dedicated and the group policer are the names copied; an empty name
// stands for none.
template <Dir D>
void IntfPolicer<D>::copy(Entry const& in, Qos::PolicingConfig& out) {
   IntfPolicer::del(out, in.key());
   auto const entry = IntfPolicer::make(out, in.key());
   for (auto const type : {InterfacePolicing::PolicerType::profilePolicer_,
                           InterfacePolicing::PolicerType::policerInstancePolicer_}) {
      if (auto const* name = in.policerName(type); name && !name->empty())
         entry->policerNameIs(type, *name);
   }
   entry->uniqueIdIs(in.uniqueId());
}

template struct IntfPolicer<Dir::policerDirInput_>;
template struct IntfPolicer<Dir::policerDirOutput_>;
template struct IntfPolicer<Dir::policerDirCpu_>;

}  // namespace Qos::Agent::PolicingFamily
