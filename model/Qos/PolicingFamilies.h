/*
 * Gives each kind of policing entry a stateless struct with shared static names, so that code
 * templated on the struct can walk or look up entries without knowing their kind. Lookups, walks
 * and deletions forward to the matching member of the configuration. find and forEach are
 * templates on the configuration's type, while deletion takes a mutable PolicingConfig. The
 * structs differ in what they offer: only the interface policers have make.
 */
#pragma once
// The families of entries of a policing configuration: for each, its
// collection, key and entry, and how to reach them. Every stage that walks
// the configuration (input selection, the configuration's followers, the
// users' index) builds its own rule per family on these.
#include "model/InterfacePolicing/Enums.h"
#include "model/InterfacePolicing/PolicingEntriesEntities.h"
#include "model/Qos/IntfPairKey.h"
#include "model/Qos/PolicingEntities.h"

namespace Qos::PolicingFamilies {

using Dir = InterfacePolicing::PolicerDir;
using Attr = Qos::PolicingConfig::Attr;

// Keyed by PolicerName, as are the policer and priority-group instances, so a key alone does not
// tell the family; keep the struct's type together with it.
struct Profile {
   using Entry = InterfacePolicing::PolicerProfile;
   using Key = InterfacePolicing::PolicerName;
   static constexpr Pelko::FieldId collection = Attr::profile;
   static Key keyOf(Entry const& e) { return e.profileName(); }
   // auto lets the result follow PC, whatever the accessor returns for a const or a mutable
   // configuration.
   template <class PC>
   static auto find(PC& pc, Key const& k) {
      return pc.profile(k);
   }
   template <class PC, class Fn>
   static void forEach(PC& pc, Fn&& fn) {
      // fn goes on as an lvalue even when the caller passed a temporary, so the collection's walk
      // has to accept one.
      pc.profileForEach(fn);
   }
   static void del(Qos::PolicingConfig& pc, Key const& k) { pc.profileDel(k); }
   static void delAll(Qos::PolicingConfig& pc) { pc.profileDelAll(); }
};

struct PolicerInstance {
   using Entry = InterfacePolicing::PolicerInstance;
   using Key = InterfacePolicing::PolicerName;
   static constexpr Pelko::FieldId collection = Attr::policerInstance;
   static Key keyOf(Entry const& e) { return e.instanceName(); }
   template <class PC>
   static auto find(PC& pc, Key const& k) {
      return pc.policerInstance(k);
   }
   template <class PC, class Fn>
   static void forEach(PC& pc, Fn&& fn) {
      pc.policerInstanceForEach(fn);
   }
   static void del(Qos::PolicingConfig& pc, Key const& k) { pc.policerInstanceDel(k); }
   static void delAll(Qos::PolicingConfig& pc) { pc.policerInstanceDelAll(); }
};

// An entry is found by its instance name alone; the profile priority that a PolicerKey adds plays
// no part in this key.
struct PriorityGroupInstance {
   using Entry = InterfacePolicing::PriorityGroupInstance;
   using Key = InterfacePolicing::PolicerName;
   static constexpr Pelko::FieldId collection = Attr::priorityGroupInstance;
   static Key keyOf(Entry const& e) { return e.instanceName(); }
   template <class PC>
   static auto find(PC& pc, Key const& k) {
      return pc.priorityGroupInstance(k);
   }
   template <class PC, class Fn>
   static void forEach(PC& pc, Fn&& fn) {
      pc.priorityGroupInstanceForEach(fn);
   }
   static void del(Qos::PolicingConfig& pc, Key const& k) { pc.priorityGroupInstanceDel(k); }
   static void delAll(Qos::PolicingConfig& pc) { pc.priorityGroupInstanceDelAll(); }
};

// The interface policers of one direction.
template <Dir D>
struct IntfPolicer {
   using Entry = Qos::IntfPolicerInfoConfig;
   using Key = Qos::IntfPairKey;
   static constexpr Dir dir = D;
   // Derived from the same D that the accessors below pass on, so the collection id and the calls
   // cannot name different directions.
   static constexpr Pelko::FieldId collection = Qos::PolicingConfig::intfPolicerAttr(D);
   static Key keyOf(Entry const& e) { return e.key(); }
   template <class PC>
   static auto find(PC& pc, Key const& k) {
      return pc.intfPolicer(D, k);
   }
   template <class PC, class Fn>
   static void forEach(PC& pc, Fn&& fn) {
      pc.intfPolicerForEach(D, fn);
   }
   static Pelko::Ptr<Entry> make(Qos::PolicingConfig& pc, Key const& k) {
      return pc.intfPolicerIs(D, k);
   }
   static void del(Qos::PolicingConfig& pc, Key const& k) { pc.intfPolicerDel(D, k); }
   static void delAll(Qos::PolicingConfig& pc) { pc.intfPolicerDelAll(D); }
};

using IntfPolicerInput = IntfPolicer<Dir::policerDirInput_>;
using IntfPolicerOutput = IntfPolicer<Dir::policerDirOutput_>;
using IntfPolicerCpu = IntfPolicer<Dir::policerDirCpu_>;

// Has no del or delAll, so a template that calls them on its family does not compile for this one.
struct PktSizeAdjProfile {
   using Entry = InterfacePolicing::PolicerPktSizeAdjProfile;
   using Key = InterfacePolicing::PolicerPktSizeAdjProfileName;
   static constexpr Pelko::FieldId collection = Attr::policerPktSizeAdjProfile;
   static Key keyOf(Entry const& e) { return e.profileName(); }
   template <class PC>
   static auto find(PC& pc, Key const& k) {
      return pc.policerPktSizeAdjProfile(k);
   }
   template <class PC, class Fn>
   static void forEach(PC& pc, Fn&& fn) {
      pc.policerPktSizeAdjProfileForEach(fn);
   }
};

}  // namespace Qos::PolicingFamilies
