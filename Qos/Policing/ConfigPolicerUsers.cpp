/*
 * Maintains a reverse index from policer profile and instance names to the configuration entries
 * that use them. Five families of entries share one path: a collection change reaches
 * entryChanged(), which creates or drops the entry's follower and indexes the entry, and a later
 * change inside the entry reaches the follower, which indexes it again. Indexing replaces all that
 * was held of the entry, so the order of notifications within an entry does not matter. The public
 * queries only copy from the index.
 */
#include "Qos/Policing/ConfigPolicerUsers.h"

#include <map>
#include <set>
#include <tuple>

#include "Qos/Policing/IntfPolicerKeys.h"
#include "Qos/Policing/PolicingConfigHooks.h"
#include "Qos/Sm/InputRows.h"
#include "Qos/Sm/SmCollections.h"
#include "Qos/Sm/SmInput.h"
#include "Qos/Sm/SmLifecycle.h"
#include "model/InterfacePolicing/PolicingEntriesEntities.h"
#include "model/Qos/PolicingFamilies.h"

namespace Qos::Agent {

namespace {

using Dir = InterfacePolicing::PolicerDir;
using Name = InterfacePolicing::PolicerName;
using Type = InterfacePolicing::PolicerType;

// The result indexes arrays of three, so a direction from outside has to be checked first, as
// dedicatedUsers() and groupUsers() do.
int dirSlot(Dir dir) {
   return static_cast<int>(dir);
}

// What the index holds of one user, and where.
template <class Key, class Used>
struct Uses {
   // The two maps mirror each other: each name a user is filed under here is also listed for that
   // user in ofUser.
   std::map<Name, std::set<Used>> byName;
   // Remembers the names a user was last filed under. By the time of a change the entry already
   // holds its new names, so the old ones can be found only here.
   std::map<Key, std::vector<std::pair<Name, Used>>> ofUser;

   // Replaces everything held of the user. If it moves from profile "a" to "b", forget() takes it
   // out of "a" before it is entered under "b"; an empty list just removes it.
   void set(Key const& user, std::vector<std::pair<Name, Used>> names) {
      forget(user);
      for (auto const& [name, used] : names) byName[name].insert(used);
      // The list is moved only after the loop above has read it.
      if (!names.empty()) ofUser[user] = std::move(names);
   }
   void forget(Key const& user) {
      auto const it = ofUser.find(user);
      if (it == ofUser.end()) return;
      for (auto const& [name, used] : it->second) {
         auto const n = byName.find(name);
         // A pair listed twice may find its name already gone, as the set is dropped with its last
         // user.
         if (n == byName.end()) continue;
         n->second.erase(used);
         if (n->second.empty()) byName.erase(n);
      }
      ofUser.erase(it);
   }
   // An unknown name gives an empty list, the same as a name without users.
   std::vector<Used> of(Name const& name) const {
      auto const it = byName.find(name);
      if (it == byName.end()) return {};
      return {it->second.begin(), it->second.end()};
   }
};

}  // namespace

struct ConfigPolicerUsers::Impl : SmLifecycle<ConfigPolicerUsers::Impl> {
   // One collection of users: its entries, followed one by one, and what an
   // entry uses.
   template <Dir D>
   struct IntfPolicers : Qos::PolicingFamilies::IntfPolicer<D> {
      using Entry = Qos::IntfPolicerInfoConfig;
      using Key = Qos::IntfPairKey;
      // A null entry leaves both lists empty, which clears the key from both indexes. An entry can
      // name a dedicated profile and a policer instance at once, so both are set on every call,
      // and a name that was taken away disappears too.
      static void index(Impl& impl, Key const& key, Entry const* e) {
         std::vector<std::pair<Name, Key>> dedicated, group;
         if (e) {
            if (auto n = IntfPolicerKeys::policerNameOf(*e, Type::profilePolicer_); !n.empty())
               dedicated.emplace_back(n, key);
            if (auto n = IntfPolicerKeys::policerNameOf(*e, Type::policerInstancePolicer_);
                !n.empty())
               group.emplace_back(n, key);
         }
         impl.dedicated[dirSlot(D)].set(key, std::move(dedicated));
         impl.group[dirSlot(D)].set(key, std::move(group));
      }
   };
   struct Instances : Qos::PolicingFamilies::PolicerInstance {
      static void index(Impl& impl, Key const& key, Entry const* e) {
         std::vector<std::pair<Name, Name>> uses;
         // An instance names one profile, so it has a single row: the profile as the name and the
         // instance's key as its user.
         if (e) uses.emplace_back(e->profileName(), key);
         impl.instances.set(key, std::move(uses));
      }
   };
   struct Groups : Qos::PolicingFamilies::PriorityGroupInstance {
      static void index(Impl& impl, Key const& key, Entry const* e) {
         std::vector<std::pair<Name, std::pair<Name, Qos::ProfilePriority>>> uses;
         if (e)
            e->profileForEach([&](Qos::ProfilePriority const& p, Name const& profile) {
               // One row per priority: group g with priorities 1 and 2 both on profile p is filed
               // under p twice, as (g, 1) and (g, 2).
               uses.push_back({profile, {key, p}});
            });
         impl.groups.set(key, std::move(uses));
      }
   };

   template <class F>
   class Follower : public NestedSm<Impl, typename F::Entry> {
   public:
      using NestedSm<Impl, typename F::Entry>::NestedSm;
      // The attribute is not looked at; whichever changes, the whole entry is indexed again.
      void onAttribute(Pelko::FieldId, void const*) override {
         auto const entry = this->followed();
         // Both the owner and the entry can be absent, for instance once the destructor has
         // cleared the owner.
         if (this->owner() && entry) F::index(*this->owner(), F::keyOf(*entry), entry.ptr());
      }
   };
   template <class F>
   using Coll = NestedColl<typename F::Key, Follower<F>>;

   // The list of families used by start-up, teardown and dispatch alike. A new family needs a line
   // here and a collection in followers.
   template <class Fn>
   static void forEachFamily(Fn&& fn) {
      fn.template operator()<IntfPolicers<Dir::policerDirInput_>>();
      fn.template operator()<IntfPolicers<Dir::policerDirOutput_>>();
      fn.template operator()<IntfPolicers<Dir::policerDirCpu_>>();
      fn.template operator()<Instances>();
      fn.template operator()<Groups>();
   }
   template <class F>
   Coll<F>& coll() {
      // Selecting by type works because each family gives a distinct collection type; the
      // direction parameter keeps the three interface-policer families apart.
      return std::get<Coll<F>>(followers);
   }

   explicit Impl(Pelko::Ptr<Qos::PolicingConfig const> const& c) : config(c) {
      startUp([&] {
         if (!config) return;
         // Start-up sends the existing entries through entryChanged() as well, so they get
         // followers and index rows just as later ones do.
         forEachFamily([&]<class F>() {
            F::forEach(*config.get(),
                       [&](typename F::Key const& k, auto const&) { entryChanged<F>(k); });
         });
      });
   }
   ~Impl() override {
      tearDown([&] {
         forEachFamily([&]<class F>() {
            // Followers lose their owner before they are deleted, so a late notification cannot
            // index into an Impl being destroyed.
            coll<F>().ownerClear();
            coll<F>().delAll();
         });
      });
   }

   template <Pelko::FieldId attr, class Key>
   void collectionChanged(Key const& key) {
      forEachFamily([&]<class F>() {
         // The family is chosen at compile time, so entryChanged() is instantiated only where the
         // key type fits the collection.
         if constexpr (F::collection == attr) entryChanged<F>(key);
      });
   }

   template <class F>
   void entryChanged(typename F::Key const& key) {
      // Looks up the entry as it is now, so one function serves addition, replacement and removal.
      auto const entry = F::find(*config.get(), key);
      if (entry)
         coll<F>().is(key, entry, false, [&] { return Pelko::make<Follower<F>>(entry, this); });
      else
         coll<F>().del(key);
      // Also runs for a removed entry: the null pointer makes index() clear its rows.
      F::index(*this, key, entry.ptr());
   }

   SmInput<Qos::PolicingConfig const> config;
   // One index per direction, so the same profile name used for input and output keeps separate
   // users.
   Uses<Qos::IntfPairKey, Qos::IntfPairKey> dedicated[3];
   Uses<Qos::IntfPairKey, Qos::IntfPairKey> group[3];
   Uses<Name, Name> instances;
   Uses<Name, std::pair<Name, Qos::ProfilePriority>> groups;
   std::tuple<Coll<IntfPolicers<Dir::policerDirInput_>>, Coll<IntfPolicers<Dir::policerDirOutput_>>,
              Coll<IntfPolicers<Dir::policerDirCpu_>>, Coll<Instances>, Coll<Groups>>
       followers;

   using Rows = InputRows<InputRow<&Impl::config, PolicingConfigHooks<Impl>>>;
};

ConfigPolicerUsers::ConfigPolicerUsers(Pelko::Ptr<Qos::PolicingConfig const> const& config)
    : impl_(std::make_unique<Impl>(config)) {}

ConfigPolicerUsers::~ConfigPolicerUsers() = default;

std::vector<Qos::IntfPairKey> ConfigPolicerUsers::dedicatedUsers(Dir dir,
                                                                 Name const& profile) const {
   // A direction beyond the three slots has no users; without this test the array would be read
   // past its end.
   if (dirSlot(dir) > 2) return {};
   return impl_->dedicated[dirSlot(dir)].of(profile);
}

std::vector<Qos::IntfPairKey> ConfigPolicerUsers::groupUsers(Dir dir, Name const& instance) const {
   if (dirSlot(dir) > 2) return {};
   return impl_->group[dirSlot(dir)].of(instance);
}

// Instances carry no direction, so there is one index and no slot to check.
std::vector<ConfigPolicerUsers::Name> ConfigPolicerUsers::instancesOf(Name const& profile) const {
   return impl_->instances.of(profile);
}

std::vector<std::pair<ConfigPolicerUsers::Name, Qos::ProfilePriority>>
ConfigPolicerUsers::groupPrioritiesOf(Name const& profile) const {
   return impl_->groups.of(profile);
}

}  // namespace Qos::Agent
