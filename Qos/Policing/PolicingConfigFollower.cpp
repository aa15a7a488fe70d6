/*
 * Turns changes of the policing configuration into handler calls on the machine. A small struct
 * describes each collection, and the templates use it to build one follower per entry, which
 * reports when the committing attribute is written. A collection change arrives through the hooks
 * at collectionChanged and goes on to entryChanged, which compares the object followed so far with
 * the one now configured to choose between replacement, removal and silence. Both paths end in
 * call, the single gate to the machine. An Impl serves one configuration object: attaching builds
 * a new one and detaching destroys it.
 */
#include "Qos/Policing/PolicingConfigFollower.h"

#include <optional>
#include <tuple>

#include "Qos/Policing/InterfacePolicingEvents.h"
#include "Qos/Policing/IntfPolicerKeys.h"
#include "Qos/Policing/PolicingConfigHooks.h"
#include "Qos/Sm/InputRows.h"
#include "Qos/Sm/SmCollections.h"
#include "Qos/Sm/SmDispatch.h"
#include "Qos/Sm/SmInput.h"
#include "Qos/Sm/SmLifecycle.h"
#include "model/InterfacePolicing/PolicingEntriesEntities.h"
#include "model/Qos/PolicingFamilies.h"

namespace Qos::Agent {

namespace {

using Name = InterfacePolicing::PolicerName;
using PktName = InterfacePolicing::PolicerPktSizeAdjProfileName;
using Dir = InterfacePolicing::PolicerDir;
using Sm = InterfacePolicingEvents;

// One collection of the configuration: its entries, the attribute that
// commits one, and the machine's handlers of a commit, a replacement and a
// removal.
struct Profiles : Qos::PolicingFamilies::Profile {
   // Writes to the entry's other attributes are ignored, so an edit of several fields is reported
   // when the stamp is written and not field by field.
   static constexpr Pelko::FieldId marker = Entry::Attr::uniqueId;
   static void committed(Sm& sm, Key const& k) { sm.handleProfileConfigChange(k); }
   static void replaced(Sm& sm, Key const& k, Entry const& e) {
      sm.handleProfileConfig(k, e.uniqueId());
   }
   // The empty optional in place of a stamp is what tells the handler that the entry is gone.
   static void removed(Sm& sm, Key const& k) { sm.handleProfileConfig(k, std::nullopt); }
};

struct PolicerInstances : Qos::PolicingFamilies::PolicerInstance {
   static constexpr Pelko::FieldId marker = Entry::Attr::uniqueId;
   static void committed(Sm& sm, Key const& k) { sm.handlePolicerInstanceChange(k); }
   static void replaced(Sm& sm, Key const& k, Entry const& e) {
      sm.handlePolicerInstance(k, e.uniqueId());
   }
   static void removed(Sm& sm, Key const& k) { sm.handlePolicerInstance(k, std::nullopt); }
};

struct PriorityGroupInstances : Qos::PolicingFamilies::PriorityGroupInstance {
   static constexpr Pelko::FieldId marker = Entry::Attr::uniqueId;
   static void committed(Sm& sm, Key const& k) { sm.handlePriorityGroupInstanceChange(k); }
   static void replaced(Sm& sm, Key const& k, Entry const& e) {
      sm.handlePriorityGroupInstance(k, e.uniqueId());
   }
   static void removed(Sm& sm, Key const& k) { sm.handlePriorityGroupInstance(k, std::nullopt); }
};

// The direction selects the collection through the base and is also passed to the handlers,
// because an interface pair key does not say which direction it belongs to. Entry and Key are
// named again here since unqualified names are not looked up in a base that depends on D.
template <Dir D>
struct IntfPolicers : Qos::PolicingFamilies::IntfPolicer<D> {
   using Entry = Qos::IntfPolicerInfoConfig;
   using Key = Qos::IntfPairKey;
   static constexpr Pelko::FieldId marker = Entry::Attr::uniqueId;
   static void committed(Sm& sm, Key const& k) { sm.handleIntfPolicerChange(k, D); }
   static void replaced(Sm& sm, Key const& k, Entry const& e) {
      sm.handleIntfPolicer(k, D, e.uniqueId());
   }
   static void removed(Sm& sm, Key const& k) { sm.handleIntfPolicer(k, D, std::nullopt); }
};

// A packet-size adjustment profile commits with its value; the machine's
// own subscription takes its additions and removals.
struct PktSizeAdjProfiles : Qos::PolicingFamilies::PktSizeAdjProfile {
   static constexpr Pelko::FieldId marker = Entry::Attr::policerPktSizeAdj;
   static void committed(Sm& sm, Key const& k) { sm.handlePolicerPktSizeAdjChange(k); }
   // A replacement needs no stamp here: the key is enough, and the handler is the same as for a
   // commit.
   static void replaced(Sm& sm, Key const& k, Entry const&) { sm.handlePolicerPktSizeAdjChange(k); }
   // Empty but required, because entryChanged calls removed for whichever family it is
   // instantiated with.
   static void removed(Sm&, Key const&) {}
};

}  // namespace

struct PolicingConfigFollower::Impl : SmLifecycle<PolicingConfigFollower::Impl> {
   template <class F>
   class EntryFollower : public NestedSm<Impl, typename F::Entry> {
   public:
      using NestedSm<Impl, typename F::Entry>::NestedSm;
      void onAttribute(Pelko::FieldId attr, void const*) override {
         if (attr != F::marker) return;
         Impl* const impl = this->owner();
         auto const entry = this->followed();
         // The owner is gone once ownerClear has run, so a write that arrives during teardown is
         // dropped here.
         if (impl && entry) impl->call([&](Sm& sm) { F::committed(sm, F::keyOf(*entry)); });
      }
   };
   template <class F>
   using Coll = NestedColl<typename F::Key, EntryFollower<F>>;

   // Follows the configuration and every entry it holds.
   Impl(Sm& events, Pelko::Node const& machine,
        Pelko::Ptr<Qos::PolicingConfig const> const& followed)
       : sm(events), anchor(machine), config(followed) {
      startUp([&] {
         forEachFamily([&]<class F>() {
            F::forEach(*config.get(),
                       [&](typename F::Key const& k, auto const& e) { follow<F>(k, e); });
         });
      });
   }
   // Leaves the configuration, then every entry, collection by collection.
   ~Impl() override {
      tearDown([&] {
         forEachFamily([&]<class F>() {
            // The owner is cleared before the followers are deleted, so that none of them can call
            // back into this object while its collection is being emptied.
            coll<F>().ownerClear();
            coll<F>().delAll();
         });
      });
   }

   // In the order the entries are attached and detached.
   template <class Fn>
   void forEachFamily(Fn&& fn) {
      fn.template operator()<Profiles>();
      fn.template operator()<PolicerInstances>();
      fn.template operator()<IntfPolicers<Dir::policerDirInput_>>();
      fn.template operator()<IntfPolicers<Dir::policerDirOutput_>>();
      fn.template operator()<IntfPolicers<Dir::policerDirCpu_>>();
      fn.template operator()<PriorityGroupInstances>();
      fn.template operator()<PktSizeAdjProfiles>();
   }

   template <class F>
   Coll<F>& coll() {
      // The lookup is by type, so each collection type must occur exactly once in the tuple; the
      // three interface policer families stay distinct through their direction.
      return std::get<Coll<F>>(followers);
   }

   template <class F>
   void follow(typename F::Key const& key, Pelko::Ptr<typename F::Entry const> const& entry) {
      coll<F>().is(key, entry, false, [&] { return Pelko::make<EntryFollower<F>>(entry, this); });
   }

   // Nothing reaches a machine that is being destroyed.
   template <class Fn>
   void call(Fn&& fn) {
      if (anchor.references() == 0) return;
      // Holds a reference for the length of the call, so a handler that drops the last other
      // reference does not destroy the machine under itself. The zero test has to come first,
      // because a reference taken after destruction began could not keep the machine alive.
      Pelko::AnchorPtr<Pelko::Node const> const kept(&anchor);
      runGuarded(&sm, fn);
   }

   template <Pelko::FieldId attr, class Key>
   void collectionChanged(Key const& key) {
      forEachFamily([&]<class F>() {
         // Decided at compile time, which is also what lets this build: the families have
         // different key types, and entryChanged would not accept a policer name for a family
         // keyed by interface pair.
         if constexpr (F::collection == attr) entryChanged<F>(key);
      });
   }

   template <class F>
   void entryChanged(typename F::Key const& key) {
      Coll<F>& c = coll<F>();
      auto* const before = c.find(key);
      // Taken before the follower is replaced or deleted, since the choice of handler below still
      // depends on it.
      Pelko::Ptr<typename F::Entry const> const previous = before ? before->followed() : nullptr;
      Pelko::Ptr<typename F::Entry const> const now =
          config ? F::find(*config.get(), key) : nullptr;
      // Also covers a key that was neither followed nor is configured now, where both pointers are
      // null.
      if (now == previous) return;
      // The follower is settled before the machine is told, so a handler that leads back here for
      // the same key finds the new object and stops at the test above.
      if (now)
         follow<F>(key, now);
      else
         c.del(key);
      // With A followed under a key and B now there, replaced runs with B's stamp; with A followed
      // and nothing there, removed runs. With nothing followed before, neither branch applies and
      // the new entry stays silent until its marker is written.
      if (previous && now)
         call([&](Sm& m) { F::replaced(m, key, *now); });
      else if (previous)
         call([&](Sm& m) { F::removed(m, key); });
   }

   Sm& sm;
   Pelko::Node const& anchor;
   SmInput<Qos::PolicingConfig const> config;
   // The order differs from forEachFamily without effect, since only forEachFamily decides the
   // order of attaching and detaching.
   std::tuple<Coll<Profiles>, Coll<PolicerInstances>, Coll<PriorityGroupInstances>,
              Coll<IntfPolicers<Dir::policerDirInput_>>, Coll<IntfPolicers<Dir::policerDirOutput_>>,
              Coll<IntfPolicers<Dir::policerDirCpu_>>, Coll<PktSizeAdjProfiles>>
       followers;

   using Rows = InputRows<InputRow<&Impl::config, PolicingConfigHooks<Impl>>>;
};

PolicingConfigFollower::PolicingConfigFollower(InterfacePolicingEvents& events,
                                               Pelko::Node const& anchor)
    : events_(events), anchor_(anchor) {}

// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
PolicingConfigFollower::~PolicingConfigFollower() = default;

void PolicingConfigFollower::attach(Pelko::Ptr<Qos::PolicingConfig const> const& config) {
   // The old Impl must be gone before a new one starts, so that two never follow at once. A null
   // configuration therefore just detaches.
   detach();
   if (config) impl_ = std::make_unique<Impl>(events_, anchor_, config);
}

void PolicingConfigFollower::detach() {
   impl_.reset();
}

std::size_t PolicingConfigFollower::entriesFollowed() const {
   std::size_t n = 0;
   // Gives 0 while detached; two profiles and three input interface policers give 5.
   if (impl_) impl_->forEachFamily([&]<class F>() { n += impl_->coll<F>().size(); });
   return n;
}

}  // namespace Qos::Agent
