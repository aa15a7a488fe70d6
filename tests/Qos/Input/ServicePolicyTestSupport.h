/*
 * Drives the selector by editing its inputs and reads the result back as plain text that tests can
 * compare whole. A test changes inputs with attach() and detach(), lets the backlog work through
 * round() or the inherited run(), and then compares out() with a Listing. requestsPerRound() has
 * to come before the rounds it is meant to limit.
 */
#pragma once
// Service policies of the test's inputs and of the resolved configuration,
// and the backlog task stepped one scheduler round at a time.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Qos/Input/ServicePolicyBacklogSm.h"
#include "model/Qos/BuiltInNames.h"
#include "platform/Kiv/KeyText.h"
#include "platform/Runa/TaskSchedulerRoot.h"
#include "tests/Qos/Input/InputTestSupport.h"

namespace ServicePolicyTest {

// The numbers are cast unchecked, and they reappear in the key text: key(1, 1, "pmOut") is listed
// as "1:1:pmOut".
inline Qos::ServicePolicyKey key(int type, int direction, std::string const& pmap) {
   return {Qos::MapType(type), Qos::Direction(direction), Pelko::String(pmap)};
}
inline Qos::ServicePolicyKey qosIn(std::string const& pmap) {
   return key(1, 0, pmap);
}
inline Qos::ServicePolicyKey coppIn(std::string const& pmap) {
   return key(0, 0, pmap);
}

// Interfaces by key text ("1:0:pm"), each list sorted.
using Listing = std::map<std::string, std::vector<std::string>>;

template <class C>
Listing listing(C const& holder) {
   Listing out;
   holder.servicePolicyConfigForEach([&](Qos::ServicePolicyKey const& k,
                                         Pelko::Ptr<Qos::ServicePolicyConfig const> const& sp) {
      // Indexing creates the list even for a policy without interfaces, so an empty entry shows up
      // as such and differs from a missing one.
      auto& intfs = out[Kiv::keyToText(k)];
      sp->intfIdsForEach([&](Plexa::IntfId const& i, bool) { intfs.push_back(i.stringValue()); });
      std::sort(intfs.begin(), intfs.end());
   });
   return out;
}

class Fixture : public InputTest::Fixture {
protected:
   static void attach(Pelko::Ptr<Qos::Input::Config> const& in, Qos::ServicePolicyKey const& k,
                      std::string const& intf) {
      in->servicePolicyConfigIs(k)->intfIdsIs(Plexa::IntfId(intf), true);
   }
   // The policy must exist in the input. It stays there after its last interface is removed.
   static void detach(Pelko::Ptr<Qos::Input::Config> const& in, Qos::ServicePolicyKey const& k,
                      std::string const& intf) {
      in->servicePolicyConfig(k)->intfIdsDel(Plexa::IntfId(intf));
   }
   Listing out() const { return listing(*Pelko::Ptr<Qos::Config const>(config())); }
   Pelko::Ptr<Qos::ServicePolicyConfig const> outEntry(Qos::ServicePolicyKey const& k) const {
      return Pelko::Ptr<Qos::Config const>(config())->servicePolicyConfig(k);
   }
   Pelko::Ptr<Qos::Agent::ServicePolicyBacklogSm> backlog() const {
      return selector()->servicePolicyBacklogSm();
   }
   Pelko::Ptr<Qos::HwConfig> hwConfig() const { return at<Qos::HwConfig>("qos/hardware/config"); }

   // Each scheduler round runs `perRound` requests of the backlog.
   static void requestsPerRound(std::uint32_t perRound) {
      // The second limit is infinite, so the request count alone ends a slice.
      Runa::TaskSchedulerRoot::instance().yieldBudgetIs({perRound, Pelko::infinity()});
   }
   static void round() { Runa::TaskSchedulerRoot::instance().runReadyTasks(); }
};

}  // namespace ServicePolicyTest
