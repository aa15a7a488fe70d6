#pragma once
// The named policers of the status, each followed once for all the
// policy-maps of a type: a new version, a replaced entry or its removal is
// told to every policy-map machine that is switched on, which commits when
// one of its classes polices with that policer. One follower per policer
// and type, however many policy-maps there are.
#include <cstddef>

#include "Qos/Sm/SmCollections.h"
#include "model/Qos/PolicyMapEntities.h"
#include "platform/Pelko/WorkCount.h"

namespace Qos::Agent {

class NamedPolicerFollowers;
class PolicyMapTypeConfigSm;

class NamedPolicerStatusSm : public NestedSm<NamedPolicerFollowers, Qos::NamedPolicerStatus> {
public:
   using NestedSm::NestedSm;
   void onAttribute(Pelko::FieldId attr, void const* key) override;

protected:
   void onNotifier() override;
};

class NamedPolicerFollowers {
public:
   explicit NamedPolicerFollowers(PolicyMapTypeConfigSm& sm) : sm_(sm) {}
   NamedPolicerFollowers(NamedPolicerFollowers const&) = delete;
   NamedPolicerFollowers& operator=(NamedPolicerFollowers const&) = delete;

   // Every named policer the status holds now.
   void followAll();
   // The named policer's status came, went or was replaced.
   void handleNamedPolicerStatus(Pelko::String const& policerName);
   // The followed entry has a new version or was rebound.
   void versionChanged(Pelko::String const& policerName);

   std::size_t size() const { return followers_.size(); }
   // Followers made, by every type machine.
   static Pelko::WorkCount& followersMade();
   void notificationActiveIs(bool on) { followers_.notificationActiveIs(on); }
   void delAll() { followers_.delAll(); }

private:
   PolicyMapTypeConfigSm& sm_;
   NestedColl<Pelko::String, NamedPolicerStatusSm> followers_;
};

}  // namespace Qos::Agent
