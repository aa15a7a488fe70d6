#pragma once
// Chooses the service policies of the resolved configuration. For one
// interface, map type and direction the service policy of the input with
// the highest per-interface priority that lists the interface wins, and
// the interface moves into the output entry of that key. Choosing is never
// done at once: changes queue requests on the selector's backlog task,
// which runs the rule later for control-plane and then QoS policies.
//
// The control-plane keys of the output follow the command line's input
// (an absent one has none). The winner rule only chooses among the
// control-plane keys the command line has, so that it never fills an entry
// that the next mirror run deletes again. "copp-system-policy" is mirrored
// but never chosen, and PDP policies are never chosen at all.
#include "model/Qos/BacklogRequest.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/InputEntities.h"
#include "platform/Pelko/Duration.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/WorkCount.h"
#include "platform/Plexa/IntfId.h"

namespace Qos::Agent {

class InputSelectorSm;
template <class Container>
class ServicePolicyListing;

class ServicePolicySelection {
public:
   explicit ServicePolicySelection(InputSelectorSm& selector);
   ~ServicePolicySelection();

   // Start-up: output entries whose key no input has go; so do interfaces
   // that no input lists under the entry's key (the entry itself stays).
   void cleanupStaleSpConfig();
   // The control-plane keys of the output become the command line's.
   void doFindBestCoppServicePolicyConfig();
   static bool compareKeys(Qos::ServicePolicyKey const& key1, Qos::ServicePolicyKey const& key2);
   // An input's clear time, into the output entry of the key when there is
   // one.
   void doUpdateServicePolicyClearCountersTime(Qos::ServicePolicyKey const& key,
                                               Pelko::Duration clearCountersTime);

   // Queues a request for the interface and direction.
   void doFindBestServicePolicyConfig(Plexa::IntfId const& intfId, Qos::Direction direction);
   // Queues requests for every interface an input lists under the key:
   // the ones whose choice a new, replaced or newly eligible entry of the
   // key may change.
   void doFindBestServicePolicyConfig(Qos::ServicePolicyKey const& key);
   // Queues requests for every interface the input lists (its priority
   // changed).
   void doFindBestServicePolicyConfig(Qos::Input::Config const& input);
   // Queues requests for the interfaces the output lists under the key.
   void doFindBestOutputServicePolicyConfig(Qos::ServicePolicyKey const& key);
   // Queues the configuration-version time of the hardware configuration
   // behind every request waiting; nothing without one.
   void handleConfigVersionUpdateTime();

   // An input's service policy went away: the output entry goes when no
   // input has the key any longer, and the interfaces it listed are chosen
   // again (those the entry did not win keep their winner). Nothing while
   // the selector itself is torn down.
   void handleServicePolicyDeletion(Qos::ServicePolicyKey const& key);

   // A request of the backlog: control-plane, then QoS policies.
   void doFindBestServicePolicyConfigCodef(Plexa::IntfId const& intfId, Qos::Direction direction);
   // The winner rule for one interface, map type and direction.
   void doFindBestServicePolicyConfigByPMap(Plexa::IntfId const& intfId, Qos::MapType mapType,
                                            Qos::Direction direction);

   // Service policies the winner rule looked at, of the inputs and of the
   // resolved configuration, for the work checks.
   static Pelko::WorkCount const& policiesVisited();

private:
   struct Winner {
      Pelko::Ptr<Qos::ServicePolicyConfig const> entry;
      Qos::ServicePolicyKey key;
      Pelko::U32 priority = 0;
   };
   // Whether the winner rule looks at keys like this one of that map type.
   bool isChosen(Qos::ServicePolicyKey const& key, Qos::MapType mapType) const;
   // Both answer from the listings of the inputs and of the resolved
   // configuration; a build with assertions checks each answer against a
   // walk of every service policy.
   Winner bestInput(Plexa::IntfId const& intfId, Qos::MapType mapType, Qos::Direction direction);
   // The output entry of the map type and direction that lists the
   // interface; null when none does.
   Pelko::Ptr<Qos::ServicePolicyConfig> currentOutput(Plexa::IntfId const& intfId,
                                                      Qos::MapType mapType,
                                                      Qos::Direction direction);
   // The same answers from a walk of every service policy.
   Winner bestInputByWalk(Plexa::IntfId const& intfId, Qos::MapType mapType,
                          Qos::Direction direction) const;
   Pelko::Ptr<Qos::ServicePolicyConfig> currentOutputByWalk(Plexa::IntfId const& intfId,
                                                            Qos::MapType mapType,
                                                            Qos::Direction direction) const;
   // The listing of an input, made when first asked for; the listings of
   // inputs that left the directory go.
   ServicePolicyListing<Qos::Input::Config> const& listingOf(Qos::Input::Config const& input);
   void listingsOfGoneInputsDel(std::size_t inputs);
   // Takes the interface out of the entry, and the entry out of the output
   // when it lists no interface any more.
   void leave(Qos::ServicePolicyConfig& entry, Plexa::IntfId const& intfId);
   // Whether an input has a service policy under the key.
   bool anyInputHas(Qos::ServicePolicyKey const& key) const;
   void enqueue(Qos::BacklogRequestKey const& request);
   // Requests for the entry's interfaces.
   void enqueueListed(Qos::ServicePolicyConfig const& entry, Qos::Direction direction);

   InputSelectorSm& selector_;
   // The listings of the inputs and of the resolved configuration, made as
   // the winner rule first asks (ServicePolicySelection.cpp).
   struct Listings;
   Pelko::Ptr<Listings> listings_;
};

}  // namespace Qos::Agent
