/*
 * Gives tests a writing side and an observing side of a policing configuration. The commit helpers
 * fill a record and set `uniqueId` in their last call, so that an agent acting on the marker finds
 * the data complete; the packet-size adjustment has no marker and is written in one step. WriteLog
 * subscribes to the configuration and to the records in it, and its callbacks append to one list
 * in the order the writes arrive. It has to be attached before the writes of interest, since
 * earlier ones are not recovered.
 */
#pragma once
// Policing records written as their producers write them, the data first
// and the commit marker `uniqueId` last, and a log of what the agent writes
// into the output policing configuration.
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/QosEntities.h"
#include "platform/Kiv/KeyText.h"
#include "platform/Pelko/Publisher.h"

namespace PolicingTest {

using Name = InterfacePolicing::PolicerName;
using PktName = InterfacePolicing::PolicerPktSizeAdjProfileName;
using Dir = InterfacePolicing::PolicerDir;
using Type = InterfacePolicing::PolicerType;

// Leaves the LAG half of the key unset, so the key stands for the port by itself.
inline Qos::IntfPairKey port(std::string const& intf) {
   return {Plexa::IntfId(intf), Plexa::IntfId()};
}

// Every field of the profile derives from cir, so that two profiles of
// different cir differ everywhere.
inline void commitProfile(Qos::PolicingConfig& pc, std::string const& name, Pelko::U64 cir,
                          double uid) {
   auto const p = pc.profileIs(Name(name));
   auto const c = p->profileConfigIs();
   c->cirIs(cir);
   c->bcIs(cir + 1);
   c->pirIs(cir + 2);
   c->beIs(cir + 3);
   // The four rate units differ from one another, and so do the two burst units, so a copy that
   // swaps two fields of the same type is noticed.
   c->cirUnitIs(Qos::RateUnit::kbps_);
   c->bcUnitIs(Qos::BurstUnit::kbytes_);
   c->pirUnitIs(Qos::RateUnit::mbps_);
   c->beUnitIs(Qos::BurstUnit::packets_);
   c->cirMaxIs(cir + 4);
   c->pirMaxIs(cir + 5);
   c->cirMaxUnitIs(Qos::RateUnit::gbps_);
   c->pirMaxUnitIs(Qos::RateUnit::pps_);
   // True for an odd cir and false for an even one: 77 gives true, 1000 gives false.
   c->colorAwareIs(cir % 2 == 1);
   c->couplingFlagIs(true);
   p->uniqueIdIs(uid);
}

inline void commitInstance(Qos::PolicingConfig& pc, std::string const& name,
                           std::string const& profile, double uid) {
   auto const i = pc.policerInstanceIs(Name(name));
   i->profileNameIs(Name(profile));
   i->uniqueIdIs(uid);
}

// The instance's profiles become exactly those given.
inline void commitGroup(Qos::PolicingConfig& pc, std::string const& name,
                        std::map<int, std::string> const& profiles, double uid) {
   auto const g = pc.priorityGroupInstanceIs(Name(name));
   // Clears the record in place first, so priorities of an earlier commit do not linger: after {0,
   // 5}, committing {0, 3} leaves no 5 behind.
   g->profileDelAll();
   // Priorities are narrowed to eight bits, so they have to lie between 0 and 255; 256 would turn
   // into 0.
   for (auto const& [priority, profile] : profiles)
      g->profileIs(Qos::ProfilePriority(std::uint8_t(priority)), Name(profile));
   g->uniqueIdIs(uid);
}

// A second call for the same key gives back the existing record, which lets a test write the data
// first and the marker in a later call. The direction selects one of the three interface policer
// collections.
inline Pelko::Ptr<Qos::IntfPolicerInfoConfig> intfPolicerIs(Qos::PolicingConfig& pc, Dir dir,
                                                            Qos::IntfPairKey const& key) {
   return pc.intfPolicerIs(dir, key);
}

inline Pelko::Ptr<Qos::IntfPolicerInfoConfig const> intfPolicer(Qos::PolicingConfig const& pc,
                                                                Dir dir,
                                                                Qos::IntfPairKey const& key) {
   return pc.intfPolicer(dir, key);
}

// An empty name leaves the type out.
inline void commitIntfPolicer(Qos::PolicingConfig& pc, Dir dir, Qos::IntfPairKey const& key,
                              std::string const& dedicated, std::string const& group, double uid) {
   auto const e = intfPolicerIs(pc, dir, key);
   // With both names empty the record is still committed, just without policers. The clear time is
   // left as it was.
   e->policerNameDelAll();
   if (!dedicated.empty()) e->policerNameIs(Type::profilePolicer_, Name(dedicated));
   if (!group.empty()) e->policerNameIs(Type::policerInstancePolicer_, Name(group));
   e->uniqueIdIs(uid);
}

inline void pktSizeAdjIs(Qos::PolicingConfig& pc, std::string const& name, int value) {
   pc.policerPktSizeAdjProfileIs(PktName(name))
       ->policerPktSizeAdjIs(InterfacePolicing::PolicerPktSizeAdj(value));
}

// The writes into the records of one policing configuration, in order,
// each labelled with its record ("profile/p1", "intfPolicerCpu/Ethernet1")
// and, for a profile's rates, "/profileConfig" after it. Records that come
// into the configuration later are followed as they come.
class WriteLog {
public:
   // Holds which field was written, not its value. `attr` has to be read together with `nested`,
   // which tells whether the field belongs to the profile's rates or to the record itself.
   struct Write {
      std::string record;
      bool nested;
      Pelko::FieldId attr;
   };

   // The configuration must not be null. Its own subscription has no label and adds no entries to
   // the log; it serves to find records that come later, while the loops below cover those already
   // there.
   explicit WriteLog(Pelko::Ptr<Qos::PolicingConfig> pc) : pc_(std::move(pc)) {
      follow(*pc_, "", false, &onConfig);
      pc_->profileForEach([&](Name const& n, auto const& e) { followProfile(n, e); });
      pc_->policerInstanceForEach(
          [&](Name const& n, auto const& e) { entry("policerInstance", n, e); });
      pc_->priorityGroupInstanceForEach(
          [&](Name const& n, auto const& e) { entry("priorityGroupInstance", n, e); });
      pc_->intfPolicerForEach([&](auto const& k, auto const& e) { entry("intfPolicer", k, e); });
      pc_->intfPolicerOutputForEach(
          [&](auto const& k, auto const& e) { entry("intfPolicerOutput", k, e); });
      pc_->intfPolicerCpuForEach(
          [&](auto const& k, auto const& e) { entry("intfPolicerCpu", k, e); });
   }

   std::vector<Write> const& writes() const { return writes_; }
   // The writes into one record, its nested policer configuration included.
   std::vector<Write> of(std::string const& record) const {
      // Returns copies, so the result does not change as the log grows. The label has to match
      // exactly, and a profile's rates share the profile's label, which is how they are included.
      std::vector<Write> w;
      for (auto const& x : writes_)
         if (x.record == record) w.push_back(x);
      return w;
   }
   // Forgets the writes but keeps the subscriptions, so later writes are still logged.
   void clear() { writes_.clear(); }

private:
   struct Sub : Pelko::Subscriber {
      Sub(WriteLog* log, std::string record, bool nested, Dispatch d)
          : Pelko::Subscriber(nullptr, d), log(log), record(std::move(record)), nested(nested) {}
      // Points back to the log, which therefore has to stay at the address where it was made.
      WriteLog* log;
      std::string record;
      bool nested;
      // The entity subscribed to; onProfile casts it back to a profile to reach its rates.
      Pelko::Ptr<Kiv::Entity const> followed;
   };

   void follow(Kiv::Entity const& e, std::string record, bool nested,
               Pelko::Subscriber::Dispatch d) {
      // Each subscription is allocated on its own because the publisher is given its address,
      // which must not move when the container grows.
      auto& s = *subs_.emplace_back(std::make_unique<Sub>(this, std::move(record), nested, d));
      s.followed = Pelko::Ptr<Kiv::Entity const>(&e);
      e.publisher().subscriberAdd(&s, false);
   }
   template <class K, class E>
   void entry(std::string const& coll, K const& key, E const& e) {
      // Nothing is followed when the record is null, as when the lookup after a removal finds
      // none.
      if (e) follow(*e, coll + "/" + Kiv::keyToText(key), false, &onEntry);
   }
   void followProfile(Name const& name, Pelko::Ptr<InterfacePolicing::PolicerProfile> const& p) {
      if (!p) return;
      follow(*p, "profile/" + name.value(), false, &onProfile);
      // Rates that do not exist yet are picked up by onProfile once they are set.
      if (auto c = p->profileConfig()) follow(*c, "profile/" + name.value(), true, &onEntry);
   }

   static void onEntry(Pelko::Publisher const*, Pelko::Subscriber* sub, Pelko::FieldId attr,
                       void const*, void const*) {
      auto* s = static_cast<Sub*>(sub);
      s->log->writes_.push_back({s->record, s->nested, attr});
   }
   static void onProfile(Pelko::Publisher const* p, Pelko::Subscriber* sub, Pelko::FieldId attr,
                         void const* key, void const* value) {
      // Logged before the rates are followed, so the write that sets `profileConfig` comes ahead
      // of the writes into it.
      onEntry(p, sub, attr, key, value);
      auto* s = static_cast<Sub*>(sub);
      if (attr != InterfacePolicing::PolicerProfile::Attr::profileConfig) return;
      auto const profile = static_cast<InterfacePolicing::PolicerProfile const*>(s->followed.ptr());
      if (auto c = profile->profileConfig()) s->log->follow(*c, s->record, true, &onEntry);
   }
   static void onConfig(Pelko::Publisher const*, Pelko::Subscriber* sub, Pelko::FieldId attr,
                        void const* key, void const*) {
      auto* log = static_cast<Sub*>(sub)->log;
      auto& pc = *log->pc_;
      using A = Qos::PolicingConfig::Attr;
      switch (attr) {
         case A::profile: {
            // The key's type follows from the attribute, so the cast belongs inside the case. The
            // record is looked up afresh by that key.
            auto const& n = *static_cast<Name const*>(key);
            log->followProfile(n, pc.profile(n));
            break;
         }
         case A::policerInstance: {
            auto const& n = *static_cast<Name const*>(key);
            log->entry("policerInstance", n, pc.policerInstance(n));
            break;
         }
         case A::priorityGroupInstance: {
            auto const& n = *static_cast<Name const*>(key);
            log->entry("priorityGroupInstance", n, pc.priorityGroupInstance(n));
            break;
         }
         case A::intfPolicer:
         case A::intfPolicerOutput:
         case A::intfPolicerCpu: {
            auto const& k = *static_cast<Qos::IntfPairKey const*>(key);
            auto const dir = attr == A::intfPolicer         ? Dir::policerDirInput_
                             : attr == A::intfPolicerOutput ? Dir::policerDirOutput_
                                                            : Dir::policerDirCpu_;
            std::string const coll = attr == A::intfPolicer         ? "intfPolicer"
                                     : attr == A::intfPolicerOutput ? "intfPolicerOutput"
                                                                    : "intfPolicerCpu";
            // An interface policer made anew under an old key is another entity, so it gets a
            // subscription of its own with the same label; of() then returns the writes into both.
            if (auto const e = intfPolicer(pc, dir, k)) log->entry(coll, k, e);
            break;
         }
         // Other attributes, packet-size adjustments among them, are not followed, so of() finds
         // nothing for them.
         default:
            break;
      }
   }

   // Declared before the subscriptions and so destroyed after them: the log's reference to the
   // configuration outlasts its subscribers.
   Pelko::Ptr<Qos::PolicingConfig> pc_;
   std::deque<std::unique_ptr<Sub>> subs_;
   std::vector<Write> writes_;
};

}  // namespace PolicingTest
