/*
 * Decides which service policy each interface gets from the competing inputs and writes the result
 * to the output config. Changes come in through the doFindBest and handle methods, which mostly
 * just queue an interface and direction on the backlog; the backlog later calls
 * doFindBestServicePolicyConfigCodef, which compares the best input policy with the current output
 * and moves the interface if they differ. Control-plane entries are also mirrored at once from the
 * command-line config. Lookups go through listings per input and for the output, which debug
 * builds check against plain walks.
 */
#include "Qos/Input/ServicePolicySelection.h"

#include <optional>
#include <unordered_map>
#include <vector>

#include "Qos/Input/InputAssert.h"
#include "Qos/Input/InputSelectorSm.h"
#include "Qos/Input/InputTrace.h"
#include "Qos/Input/ServicePolicyBacklogSm.h"
#include "Qos/Input/ServicePolicyListing.h"
#include "model/Qos/BuiltInNames.h"
#include "platform/Kiv/System.h"
#include "platform/Pelko/DeliveryEndTask.h"

namespace Qos::Agent {

namespace {

using InputTrace::selectorForm;
using InputTrace::tracer;

// The built-in control-plane policy is kept out of the winner rule: it is neither chosen as a
// winner nor taken for an interface's current output, and the stale cleanup leaves its interfaces
// alone.
bool isCoppSystemPolicy(Qos::ServicePolicyKey const& key) {
   return key.type == Qos::MapType::mapControlPlane_ && key.pmapName == BuiltInNames::coppPolicyMap;
}

bool lists(Qos::ServicePolicyConfig const& entry, Plexa::IntfId const& intfId) {
   return entry.intfIds(intfId) != nullptr;
}

// Counts the keys examined through the listings; the debug walks do not add to it.
Pelko::WorkCount visited("Qos::Agent::ServicePolicySelection policies visited");

}  // namespace

Pelko::WorkCount const& ServicePolicySelection::policiesVisited() {
   return visited;
}

// The watches inside a listing hold its address, so a listing must not move once made. Both
// members allow for this: they construct listings in place, and an unordered_map keeps its
// elements where they are when it rehashes.
struct ServicePolicySelection::Listings : Pelko::Node {
   std::unordered_map<Qos::Input::Config const*, ServicePolicyListing<Qos::Input::Config>> inputs;
   std::optional<ServicePolicyListing<Qos::Config>> output;
};

ServicePolicySelection::ServicePolicySelection(InputSelectorSm& selector)
    : selector_(selector), listings_(Pelko::make<Listings>()) {}

// Defaulted here, where Listings is a complete type.
ServicePolicySelection::~ServicePolicySelection() = default;

bool ServicePolicySelection::compareKeys(Qos::ServicePolicyKey const& key1,
                                         Qos::ServicePolicyKey const& key2) {
   return key1.direction == key2.direction && key1.type == key2.type &&
          key1.pmapName == key2.pmapName;
}

bool ServicePolicySelection::anyInputHas(Qos::ServicePolicyKey const& key) const {
   bool found = false;
   selector_.inputs().forEach([&](Qos::Input::Config const& in) {
      // forEach runs through all inputs, but once one has the key the short circuit spares the
      // remaining lookups.
      found = found || in.servicePolicyConfig(key) != nullptr;
   });
   return found;
}

void ServicePolicySelection::enqueue(Qos::BacklogRequestKey const& request) {
   // With no backlog machine the request is dropped.
   if (auto const& backlog = selector_.servicePolicyBacklogSm()) backlog->backlogEnqHelper(request);
}

void ServicePolicySelection::doFindBestServicePolicyConfig(Plexa::IntfId const& intfId,
                                                           Qos::Direction direction) {
   if (tracer().enabled(8)) {
      tracer().text(8, "{}doFindBestServicePolicyConfig : {}, {}", selectorForm, intfId, direction);
      tracer().record(8, "{}doFindBestServicePolicyConfig {} {}", selectorForm, intfId.shortName(),
                      static_cast<unsigned>(direction));
   }
   // The time is not read when a service-policy request runs; only configuration-version requests
   // use theirs.
   enqueue({Qos::BacklogRequestType::backlogRequestServicePolicy_, Kiv::System::currentTime(),
            intfId, direction});
}

// These walks change nothing, so they iterate without the removal-safe walk.
void ServicePolicySelection::enqueueListed(Qos::ServicePolicyConfig const& entry,
                                           Qos::Direction direction) {
   for (auto const& [intf, member] : entry.intfIds())
      doFindBestServicePolicyConfig(intf, direction);
}

// Queues every interface of every policy in the input. An interface listed by two policies of the
// same direction still waits only once.
void ServicePolicySelection::doFindBestServicePolicyConfig(Qos::Input::Config const& input) {
   for (auto const& [key, sp] : input.servicePolicyConfig()) enqueueListed(*sp, key.direction);
}

void ServicePolicySelection::doFindBestServicePolicyConfig(Qos::ServicePolicyKey const& key) {
   if (tracer().enabled(6)) {
      tracer().text(6, "{}doFindBestServicePolicyConfig : {}", selectorForm, key);
      tracer().record(6, "{}doFindBestServicePolicyConfig {}", selectorForm, key);
   }
   // Every input that has the key is asked, because each may list different interfaces under it.
   selector_.inputs().forEach([&](Qos::Input::Config const& in) {
      if (auto const sp = in.servicePolicyConfig(key)) enqueueListed(*sp, key.direction);
   });
}

void ServicePolicySelection::doFindBestOutputServicePolicyConfig(Qos::ServicePolicyKey const& key) {
   auto const& config = selector_.config();
   auto const entry =
       config ? Pelko::Ptr<Qos::Config const>(config)->servicePolicyConfig(key) : nullptr;
   // Starts from what the output lists, which catches interfaces that no input lists under the key
   // any more and that would otherwise keep the old policy.
   if (entry) enqueueListed(*entry, key.direction);
}

void ServicePolicySelection::handleConfigVersionUpdateTime() {
   auto const& hwConfig = selector_.hwConfig();
   if (!hwConfig) return;
   // Read when the request is queued, not when it runs. Version requests are not merged, so times
   // 5 and 9 queued in turn are published as 5 and then 9.
   Pelko::Duration const time = hwConfig->configVersionUpdateTime();
   if (tracer().enabled(8)) {
      tracer().text(8, "{}handleConfigVersionUpdateTime : {}", selectorForm, time);
      tracer().record(8, "{}handleConfigVersionUpdateTime {}", selectorForm, time);
   }
   // The interface and direction are fillers; the backlog uses only the time for this type.
   enqueue({Qos::BacklogRequestType::backlogRequestConfigVersion_, time, Plexa::IntfId(),
            Qos::Direction::directionInput_});
}

void ServicePolicySelection::doUpdateServicePolicyClearCountersTime(
    Qos::ServicePolicyKey const& key, Pelko::Duration clearCountersTime) {
   TRACE_AT(tracer(), 8, "{}doUpdateServicePolicyClearCountersTime : {}, {}", selectorForm, key,
            clearCountersTime);
   auto const& config = selector_.config();
   if (!config) return;
   // Only an existing output entry is updated. One made later takes its time from the winner in
   // doFindBestServicePolicyConfigByPMap.
   if (auto const entry = config->servicePolicyConfig(key))
      entry->clearCountersTimeIs(clearCountersTime);
}

// Makes the output's control-plane keys match those of the command-line config in two passes:
// first delete those it lacks, then make those it has. Entries of other types are not touched.
void ServicePolicySelection::doFindBestCoppServicePolicyConfig() {
   InputTrace::named(6, selectorForm, "doFindBestCoppServicePolicyConfig");
   auto const& config = selector_.config();
   if (!config) return;
   auto const& cli = selector_.cliConfig();
   config->servicePolicyConfigForEach([&](Qos::ServicePolicyKey const& key, auto const&) {
      if (key.type != Qos::MapType::mapControlPlane_) return;
      // Without a command-line config every control-plane entry goes, and the second pass is
      // skipped.
      if (!cli || !cli->servicePolicyConfig(key)) config->servicePolicyConfigDel(key);
   });
   if (!cli) return;
   cli->servicePolicyConfigForEach([&](Qos::ServicePolicyKey const& key, auto const&) {
      if (key.type == Qos::MapType::mapControlPlane_) config->servicePolicyConfigIs(key);
   });
}

void ServicePolicySelection::cleanupStaleSpConfig() {
   InputTrace::named(6, selectorForm, "cleanupStaleSpConfig");
   auto const& config = selector_.config();
   if (!config) return;
   config->servicePolicyConfigForEach(
       [&](Qos::ServicePolicyKey const& key, Pelko::Ptr<Qos::ServicePolicyConfig> const& out) {
          // A key that no input has costs the whole output entry, whatever interfaces it lists.
          if (!anyInputHas(key)) {
             TRACE_AT(tracer(), 6, "{}Deleting stale config: {}", selectorForm, key);
             config->servicePolicyConfigDel(key);
             return;
          }
          TRACE_AT(tracer(), 6, "{}spCfg found, continuing", selectorForm);
          // The winner rule does not assign interfaces to this policy, so their absence from the
          // inputs does not make them stale.
          if (isCoppSystemPolicy(key)) return;
          out->intfIdsForEach([&](Plexa::IntfId const& intf, bool) {
             bool listed = false;
             selector_.inputs().forEach([&](Qos::Input::Config const& in) {
                auto const sp = in.servicePolicyConfig(key);
                listed = listed || (sp && lists(*sp, intf));
             });
             // One input that lists the interface is enough to keep it, winner or not. If the
             // output lists 1 and 2 and the inputs list only 2 under the key, 1 is removed.
             if (!listed) out->intfIdsDel(intf);
          });
       });
}

void ServicePolicySelection::handleServicePolicyDeletion(Qos::ServicePolicyKey const& key) {
   if (tracer().enabled(6)) {
      tracer().text(6, "{}handleServicePolicyDeletion : {}", selectorForm, key);
      tracer().record(6, "{}handleServicePolicyDeletion {}", selectorForm, key);
   }
   // A selector being torn down must not queue work or change the output.
   if (selector_.zombie()) return;
   // Must come before the deletion below: it reads the interfaces from the output entry, and once
   // that is gone nothing would tell which interfaces need a new winner.
   doFindBestOutputServicePolicyConfig(key);
   auto const& config = selector_.config();
   // If another input still has the key the entry stays, and the queued runs settle which
   // interfaces it keeps.
   if (config && !anyInputHas(key)) config->servicePolicyConfigDel(key);
   doFindBestCoppServicePolicyConfig();
}

// The backlog calls this for one waiting request. The two map types are settled independently, so
// an interface can hold one control-plane and one QoS policy in the same direction.
void ServicePolicySelection::doFindBestServicePolicyConfigCodef(Plexa::IntfId const& intfId,
                                                                Qos::Direction direction) {
   if (tracer().enabled(8)) {
      tracer().text(8, "{}doFindBestServicePolicyConfigCodef : {}, {}", selectorForm, intfId,
                    direction);
      tracer().record(8, "{}doFindBestServicePolicyConfigCodef {} {}", selectorForm,
                      intfId.shortName(), static_cast<unsigned>(direction));
   }
   doFindBestServicePolicyConfigByPMap(intfId, Qos::MapType::mapControlPlane_, direction);
   doFindBestServicePolicyConfigByPMap(intfId, Qos::MapType::mapQos_, direction);
}

// Tells whether a key may win for the map type. QoS keys need only the right type; a control-plane
// key must also be present in the command-line config, even when another input offers it, and must
// not be the built-in policy.
bool ServicePolicySelection::isChosen(Qos::ServicePolicyKey const& key,
                                      Qos::MapType mapType) const {
   if (key.type != mapType) return false;
   if (mapType != Qos::MapType::mapControlPlane_) return true;
   if (isCoppSystemPolicy(key)) return false;
   auto const& cli = selector_.cliConfig();
   return cli && cli->servicePolicyConfig(key);
}

// Within one input the first key in its collection's order that lists the
// interface is its candidate; a strictly greater priority displaces the
// candidate found so far, so a tie keeps the input met first and priority
// 0 never wins.
ServicePolicySelection::Winner ServicePolicySelection::bestInput(Plexa::IntfId const& intfId,
                                                                 Qos::MapType mapType,
                                                                 Qos::Direction direction) {
   Winner best;
   // Counted along the way so that listingsOfGoneInputsDel can tell without a second walk whether
   // a listing is left over.
   std::size_t inputs = 0;
   selector_.inputs().forEach([&](Qos::Input::Config const& in) {
      ++inputs;
      Pelko::U32 const priority = in.intfConfigPriority();
      // With inputs of priority 10, 20 and 20 that all list the interface, 10 beats the initial 0,
      // the first 20 displaces it, and the second 20 returns here. The test also comes before
      // listingOf, so an input that cannot win gets no listing built for it.
      if (priority <= best.priority) return;
      auto const* keys = listingOf(in).listing(intfId);
      if (!keys) return;
      for (auto const& key : *keys) {
         visited.add();
         if (key.direction != direction || !isChosen(key, mapType)) continue;
         best = {in.servicePolicyConfig(key), key, priority};
         // Ends the search in this input only; forEach goes on to the next one.
         return;
      }
   });
   listingsOfGoneInputsDel(inputs);
#ifndef NDEBUG
   // Debug builds repeat the choice without the listings and compare, so a change to the winner
   // rule must be made in bestInputByWalk too.
   Winner const walked = bestInputByWalk(intfId, mapType, direction);
   QOS_INPUT_ASSERT(
       walked.entry == best.entry && walked.key == best.key && walked.priority == best.priority,
       "the input listings answer as the walk");
#endif
   return best;
}

// Finds the output entry that holds the interface now for this type and direction, or null. The
// caller must have checked that the selector has a config.
Pelko::Ptr<Qos::ServicePolicyConfig> ServicePolicySelection::currentOutput(
    Plexa::IntfId const& intfId, Qos::MapType mapType, Qos::Direction direction) {
   auto const& config = selector_.config();
   // The listing belongs to one config object; when the selector has another, a new listing is
   // built from what that one holds.
   if (!listings_->output || &listings_->output->container() != config.ptr()) {
      listings_->output.reset();
      listings_->output.emplace(config);
   }
   Pelko::Ptr<Qos::ServicePolicyConfig> found;
   if (auto const* keys = listings_->output->listing(intfId)) {
      for (auto const& key : *keys) {
         visited.add();
         if (key.type != mapType || key.direction != direction || isCoppSystemPolicy(key)) continue;
         found = config->servicePolicyConfig(key);
         break;
      }
   }
#ifndef NDEBUG
   QOS_INPUT_ASSERT(found == currentOutputByWalk(intfId, mapType, direction),
                    "the output listing answers as the walk");
#endif
   return found;
}

ServicePolicyListing<Qos::Input::Config> const& ServicePolicySelection::listingOf(
    Qos::Input::Config const& input) {
   // Builds the listing on the first question about an input and returns the same one afterwards.
   return listings_->inputs.try_emplace(&input, Pelko::Ptr<Qos::Input::Config const>(&input))
       .first->second;
}

void ServicePolicySelection::listingsOfGoneInputsDel(std::size_t inputs) {
   // More listings than inputs means that some belong to inputs that are gone: 3 listings for 2
   // inputs start the cleanup, 2 for 2 skip it. This keeps the usual case free of the walk below.
   if (listings_->inputs.size() <= inputs) return;
   std::unordered_map<Qos::Input::Config const*, bool> present;
   selector_.inputs().forEach([&](Qos::Input::Config const& in) { present[&in] = true; });
   std::erase_if(listings_->inputs, [&](auto const& entry) { return !present.count(entry.first); });
}

// Reaches the same answer as bestInput by testing every policy for the interface. The tests for
// priority, direction and type must stay the same in both.
ServicePolicySelection::Winner ServicePolicySelection::bestInputByWalk(
    Plexa::IntfId const& intfId, Qos::MapType mapType, Qos::Direction direction) const {
   Winner best;
   selector_.inputs().forEach([&](Qos::Input::Config const& in) {
      Pelko::U32 const priority = in.intfConfigPriority();
      if (priority <= best.priority) return;
      for (auto const& [key, entry] : in.servicePolicyConfig()) {
         if (key.direction != direction || !isChosen(key, mapType) || !lists(*entry, intfId))
            continue;
         best = {entry, key, priority};
         return;
      }
   });
   return best;
}

// The counterpart of currentOutput without the listing, with the same need for a config and the
// same first match in key order.
Pelko::Ptr<Qos::ServicePolicyConfig> ServicePolicySelection::currentOutputByWalk(
    Plexa::IntfId const& intfId, Qos::MapType mapType, Qos::Direction direction) const {
   for (auto const& [key, entry] : selector_.config()->servicePolicyConfig()) {
      if (key.type != mapType || key.direction != direction || isCoppSystemPolicy(key)) continue;
      if (lists(*entry, intfId)) return entry;
   }
   return nullptr;
}

// A control-plane entry of the command line's stays without interfaces, as
// the mirror would make it again.
void ServicePolicySelection::leave(Qos::ServicePolicyConfig& entry, Plexa::IntfId const& intfId) {
   entry.intfIdsDel(intfId);
   // Other interfaces still use the policy, so the entry stays.
   if (entry.intfIdsSize() != 0) return;
   // Copied because the deletion below removes the entry that the key came from; the caller must
   // not use the entry after this call.
   Qos::ServicePolicyKey const key = entry.key();
   auto const& cli = selector_.cliConfig();
   if (key.type == Qos::MapType::mapControlPlane_ && cli && cli->servicePolicyConfig(key)) return;
   selector_.config()->servicePolicyConfigDel(key);
}

// An output entry made for the winner starts with the winner's clear time,
// whether or not the interface was listed elsewhere before. It is made with
// its clear time and interface as one change: its service policy starts on
// the entry as made, and takes the clear time for its initial value, not
// for a clear request (a restart that makes the entry anew clears nothing,
// as one that finds it does).
void ServicePolicySelection::doFindBestServicePolicyConfigByPMap(Plexa::IntfId const& intfId,
                                                                 Qos::MapType mapType,
                                                                 Qos::Direction direction) {
   if (tracer().enabled(6)) {
      tracer().text(6, "{}doFindBestServicePolicyConfigByPMap: intfId: {}, pmap: {}, direction: {}",
                    selectorForm, intfId, mapType, direction);
      tracer().record(6, "{}doFindBestServicePolicyConfigByPMap {} {}", selectorForm,
                      intfId.shortName(), static_cast<unsigned>(mapType));
   }
   auto const& config = selector_.config();
   if (!config) return;
   Winner const best = bestInput(intfId, mapType, direction);
   auto const current = currentOutput(intfId, mapType, direction);
   // The interface leaves its old entry before it joins the new one, so that it is not listed
   // under two policies of the same type and direction. With no winner it leaves in any case and
   // ends up without a policy of this type.
   if (current && !(best.entry && compareKeys(current->key(), best.key))) leave(*current, intfId);
   if (best.entry) {
      if (auto const target = config->servicePolicyConfig(best.key)) {
         // An existing entry only gains the interface; its clear time stays, as other interfaces
         // may already use it.
         target->intfIdsIs(intfId, true);
      } else {
         // Must live until the end of the block, since it joins the creation and both writes below
         // into one change.
         Pelko::OneDelivery const made;
         auto const entry = config->servicePolicyConfigIs(best.key);
         entry->clearCountersTimeIs(best.entry->clearCountersTime());
         entry->intfIdsIs(intfId, true);
      }
   }
   // A priority of 0 here means that no input offered a policy for the interface.
   TRACE_AT(tracer(), 6,
            "{}doFindBestServicePolicyConfigByPMap : best servicePolicyConfig has priority {}",
            selectorForm, best.priority);
}

}  // namespace Qos::Agent
