/*
 * Forwards each policing event to the collaborator that turns it into requests. The follower is
 * handed this object, so configuration changes come back in through the same handlers the machine
 * exposes as events(). The collaborators read the machine's inputs and use the machine itself as
 * the sink for their requests, so a change runs from follower to handler to collaborator and ends
 * in the machine's addRequest.
 */
#pragma once
// The interface-policing machine's private half: the collaborators that
// make each family's requests, held by value in the order they refer to
// each other, the follower of its configuration, and the answers to the
// changes its owner and the follower tell of, each given by the
// collaborator that owns it. Only the machine's own units include it.
#include "Qos/Policing/ConfigPolicerKeys.h"
#include "Qos/Policing/InterfacePolicingEvents.h"
#include "Qos/Policing/InterfacePolicingSm.h"
#include "Qos/Policing/IntfPolicerRequests.h"
#include "Qos/Policing/IntfPolicerSyncs.h"
#include "Qos/Policing/PktSizeAdjProfiles.h"
#include "Qos/Policing/PolicingConfigFollower.h"
#include "Qos/Policing/RecordRequests.h"

namespace Qos::Agent {

struct InterfacePolicingSm::Collaborators final : InterfacePolicingEvents {
   // The follower receives this object before keys is constructed, so its constructor must not
   // call back into the handlers; the machine attaches it later, once everything here exists.
   explicit Collaborators(InterfacePolicingSm& sm)
       : profiles(sm.inputs(), sm),
         instances(sm.inputs(), sm),
         groups(sm.inputs(), sm),
         intfPolicers(sm.inputs(), sm),
         syncs(sm.inputs(), sm, intfPolicers),
         pktSizeAdj(sm.inputs(), sm),
         follower(*this, sm) {}
   // A copy would hold members that still refer to the source object: syncs to its intfPolicers
   // and follower to its handlers.
   Collaborators(Collaborators const&) = delete;
   Collaborators& operator=(Collaborators const&) = delete;

   void handleIntfPolicerChange(Qos::IntfPairKey const& key, Dir dir) override {
      intfPolicers.handleIntfPolicerChange(key, dir);
   }
   void handleIntfPolicerDeletion(Qos::IntfPairKey const& key, Dir dir) override {
      intfPolicers.handleIntfPolicerDeletion(key, dir);
   }
   void handleIntfPolicingShadowDeletion(Qos::IntfPairKey const& key, Dir dir) override {
      intfPolicers.handleIntfPolicingShadowDeletion(key, dir);
   }
   void handleProfileConfig(Name const& name, CurrId currId) override {
      profiles.dispatch(name, currId);
   }
   void handlePolicerInstance(Name const& name, CurrId currId) override {
      instances.dispatch(name, currId);
   }
   void handlePriorityGroupInstance(Name const& name, CurrId currId) override {
      groups.dispatch(name, currId);
   }
   // Only the presence of the id matters here: a set id means the entry exists and an empty one
   // that it is gone. The value is not passed on, since the change handler reads the entry, with
   // its uniqueId, from the configuration again.
   void handleIntfPolicer(Qos::IntfPairKey const& key, Dir dir, CurrId currId) override {
      if (currId)
         intfPolicers.handleIntfPolicerChange(key, dir);
      else
         intfPolicers.handleIntfPolicerDeletion(key, dir);
   }
   void handleProfileConfigChange(Name const& name) override { profiles.change(name); }
   void handlePolicerInstanceChange(Name const& name) override { instances.change(name); }
   void handlePriorityGroupInstanceChange(Name const& name) override { groups.change(name); }
   void handleProfileDeletion(Name const& name) override { profiles.deletion(name); }
   void handlePolicerInstanceDeletion(Name const& name) override { instances.deletion(name); }
   void handlePriorityGroupInstanceDeletion(Name const& name) override { groups.deletion(name); }
   void handlePolicerPktSizeAdjChange(PktSizeAdjName const& name) override {
      pktSizeAdj.handlePolicerPktSizeAdjChange(name);
   }
   void handlePolicerPktSizeAdjProfile(PktSizeAdjName const& name) override {
      pktSizeAdj.handlePolicerPktSizeAdjProfile(name);
   }
   void handlePolicerPktSizeAdjProfile() override { pktSizeAdj.handlePolicerPktSizeAdjProfile(); }
   // Answers from the key index, which is given its configuration as the last step of start-up and
   // loses it at tear-down.
   void configuredKeysOf(Plexa::IntfId const& intf,
                         FunctionRef<void(Qos::IntfPairKey const&, Dir)> fn) const override {
      keys.forEachKeyOf(intf, fn);
   }

   RecordRequests<PolicingRecordFamily::Profile> profiles;
   RecordRequests<PolicingRecordFamily::PolicerInstance> instances;
   RecordRequests<PolicingRecordFamily::PriorityGroupInstance> groups;
   // Must stay declared ahead of syncs, which is constructed with a reference to it; members are
   // built in declaration order, whatever the initialiser list says.
   IntfPolicerRequests intfPolicers;
   IntfPolicerSyncs syncs;
   PktSizeAdjProfiles pktSizeAdj;
   PolicingConfigFollower follower;
   ConfigPolicerKeys keys;
};

}  // namespace Qos::Agent
