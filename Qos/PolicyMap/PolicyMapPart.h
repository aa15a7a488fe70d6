#pragma once
// The base of every collaborator of a policy-map machine: what it reads of
// the machine (PolicyMapView), under the names the machine gives them.
#include <string>

#include "Qos/PolicyMap/PolicyMapView.h"

namespace Qos::Agent {

class PolicyMapPart {
public:
   explicit PolicyMapPart(PolicyMapView const& view) : view_(view) {}
   PolicyMapPart(PolicyMapPart const&) = delete;
   PolicyMapPart& operator=(PolicyMapPart const&) = delete;

   std::string prefix() const { return view_.prefix(); }

protected:
   ~PolicyMapPart() = default;

   PolicyMapEnv const& env() const { return view_.env(); }
   Pelko::Ptr<Qos::PolicyMapConfig const> const& pmapConfig() const { return view_.pmapConfig(); }
   Pelko::String pmapName() const { return view_.pmapName(); }
   Qos::MapType mapType() const { return view_.mapType(); }
   bool initialized() const { return view_.initialized(); }
   bool zombie() const { return view_.node().zombie(); }
   Pelko::Ptr<Qos::PolicyMapTypeStatus> pmapTypeStatus() const { return view_.pmapTypeStatus(); }
   Pelko::Ptr<Qos::PolicyMapStatus> pmapStatus() const {
      auto const typeStatus = pmapTypeStatus();
      return typeStatus ? typeStatus->pmap(pmapName()) : nullptr;
   }

private:
   PolicyMapView const& view_;
};

}  // namespace Qos::Agent
