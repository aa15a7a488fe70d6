#pragma once
// What every collaborator of a policy-map machine reads of it: its
// configuration, its status, its name and map type, and the head of its
// trace lines.
#include <string>

#include "Qos/PolicyMap/PolicyMapConfigSm.h"

namespace Qos::Agent {

class PolicyMapPart {
public:
   explicit PolicyMapPart(PolicyMapConfigSm& sm) : sm_(sm) {}
   PolicyMapPart(PolicyMapPart const&) = delete;
   PolicyMapPart& operator=(PolicyMapPart const&) = delete;

   std::string prefix() const { return sm_.prefix(); }

protected:
   ~PolicyMapPart() = default;

   PolicyMapEnv const& env() const { return sm_.env(); }
   Pelko::Ptr<Qos::PolicyMapConfig const> const& pmapConfig() const { return sm_.pmapConfig(); }
   Pelko::String pmapName() const { return sm_.pmapName(); }
   Qos::MapType mapType() const { return sm_.mapType(); }
   bool initialized() const { return sm_.initialized(); }
   bool zombie() const { return sm_.zombie(); }
   Pelko::Ptr<Qos::PolicyMapTypeStatus> pmapTypeStatus() const { return sm_.pmapTypeStatus(); }
   Pelko::Ptr<Qos::PolicyMapStatus> pmapStatus() const {
      auto const typeStatus = pmapTypeStatus();
      return typeStatus ? typeStatus->pmap(pmapName()) : nullptr;
   }

   PolicyMapConfigSm& sm_;
};

}  // namespace Qos::Agent
