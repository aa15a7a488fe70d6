#pragma once
// What a state machine owns besides its inputs: nested reactors that follow
// one entity each on its behalf, keyed child state machines, and keyed
// entities of its own (a single child lives in a ChildSlot). One rule holds for every subordinate
// machine: on its way out (removed or replaced) it is switched off and marked a zombie before the
// collection lets it go, so that no change reaches it while its last reference is being dropped.
#include <cstddef>
#include <source_location>
#include <string_view>

#include "Qos/Sm/Subscription.h"
#include "platform/Kiv/Collections.h"
#include "platform/Kiv/Errors.h"
#include "platform/Kiv/NotifieeConst.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/Publisher.h"

namespace Qos::Agent {

// Names a child collection in the platform's errors.
struct ChildAttr {
   std::string_view name;
   std::string_view ownerType;
};

// A hook that does nothing (retire without preparation or clean-up).
inline constexpr auto noHook = [](auto&) {};

// The platform's null-argument error for a child factory handed no entity.
template <class P>
P const& nonNullArg(P const& p, ChildAttr const& attr) {
   if (!p) Kiv::throwMutatorArgNullPointerException(attr.name, attr.ownerType);
   return p;
}

// Switches a subordinate machine off and marks it a zombie.
template <class M>
void switchOff(M& m) {
   m.hasNotificationActiveIs(false);
   m.kivDoZombieReactors(true);
}

// A nested reactor: follows one entity (its notifier) for its owner, which
// it reaches through a raw pointer that the owner clears before it goes.
// A reactor that owns reactors of its own, or reports its going, does so
// in onNotificationActive(bool) and onZombie(bool), which run after the
// reactor's own switch and before the zombie mark is recorded.
template <class Owner, class Followed>
class NestedSm : public Kiv::NotifieeConstOf<Followed> {
public:
   NestedSm(Pelko::Ptr<Followed const> const& followed, Owner* owner) : owner_(owner) {
      this->notifierIs(followed);
      this->isRegisteredNotifieeIs(true);
   }
   ~NestedSm() override {
      Kiv::NotifieeConst::hasNotificationActiveIs(false);
      this->zombieFlagIs(true);
   }

   Owner* owner() const { return owner_; }
   void ownerIs(Owner* owner) { owner_ = owner; }
   Pelko::Ptr<Followed const> followed() const { return this->notifierTyped(); }

   void hasNotificationActiveIs(bool active) override {
      Kiv::NotifieeConst::hasNotificationActiveIs(active);
      onNotificationActive(active);
   }

   // A zombie takes no deliveries; clearing the mark takes them again.
   void kivDoZombieReactors(bool zombie) override {
      if (zombie == this->zombie()) return;
      if (this->notifier()) this->hasNotificationActiveIs(!zombie);
      onZombie(zombie);
      this->zombieFlagIs(zombie);
   }

protected:
   virtual void onNotificationActive(bool) {}
   virtual void onZombie(bool) {}

   // From the reactor's destructor: switched off and marked a zombie, then
   // `steps` (its own reactors let go). An exception that escapes ends the
   // process, naming the place tearDown was called from.
   template <class Steps>
   void tearDown(Steps&& steps,
                 std::source_location where = std::source_location::current()) noexcept {
      Pelko::endingOnUncaught(where.file_name(), static_cast<int>(where.line()), [&] {
         this->hasNotificationActiveIs(false);
         this->kivDoZombieReactors(true);
         steps();
      });
   }

private:
   Owner* owner_;
};

// The nested reactors of one followed collection, by the entry's key, in
// the order they were made.
template <class Key, class Nested>
class NestedColl {
public:
   std::size_t size() const { return coll_.size(); }
   // Room for n reactors (a start-up that knows how many it makes).
   void reserve(std::size_t n) { coll_.reserve(n); }
   Nested* find(Key const& key) const {
      auto const* p = coll_.find(key);
      return p ? p->ptr() : nullptr;
   }

   // The reactor of `key` follows `followed`: the existing one is re-pointed
   // (nothing when it follows that entity already); otherwise make() builds
   // one, which is switched on and takes the owner's zombie mark.
   template <class Make>
   Pelko::Ptr<Nested> is(Key const& key, Pelko::Ptr<Pelko::Node const> const& followed,
                         bool ownerZombie, Make&& make) {
      if (Nested* existing = find(key)) {
         existing->notifierIs(followed);
         return Pelko::Ptr<Nested>(existing);
      }
      Pelko::Ptr<Nested> made = make();
      made->hasNotificationActiveIs(true);
      coll_.set(key, made);
      if (ownerZombie) made->kivDoZombieReactors(true);
      return made;
   }

   // Removes the reactor of `key`: a zombie without owner and without
   // deliveries before it is released. False when there is none.
   bool del(Key const& key) {
      auto removed = coll_.erase(key);
      if (!removed) return false;
      Nested& n = **removed;
      n.kivDoZombieReactors(true);
      n.ownerIs(nullptr);
      n.hasNotificationActiveIs(false);
      return true;
   }
   // Removes the reactor of `key` as del() does and gives the entity it
   // followed; null when there was no reactor or it followed nothing.
   auto take(Key const& key) {
      Nested* const n = find(key);
      decltype(n->followed()) followed = n ? n->followed() : nullptr;
      del(key);
      return followed;
   }
   void delAll() {
      while (Key const* k = coll_.firstKey()) {
         Key const key = *k;
         del(key);
      }
   }

   void notificationActiveIs(bool on) {
      forEach([&](Key const&, Nested& n) { n.hasNotificationActiveIs(on); });
   }
   void zombieIs(bool zombie) {
      forEach([&](Key const&, Nested& n) { n.kivDoZombieReactors(zombie); });
   }
   // From here on no reactor reaches the owner.
   void ownerClear() {
      forEach([](Key const&, Nested& n) { n.ownerIs(nullptr); });
   }

   // fn(key, reactor); the current entry may be removed by fn.
   template <class Fn>
   void forEach(Fn&& fn) const {
      coll_.forEach([&](Key const& k, Pelko::Ptr<Nested> const& n) {
         Pelko::Ptr<Nested> const held = n;
         fn(k, *held);
      });
   }

private:
   Kiv::HashedColl<Key, Pelko::Ptr<Nested>> coll_;
};

// The usual rules of KeyedChildren::follow for a child on the ChildSm
// skeleton: made for the entry it follows, nothing to prepare, and the
// pointer up cleared once it is out. Rules derive from it and add make().
struct FollowRules {
   template <class Child, class Entry, class Owner>
   static bool madeWith(Child const& c, Entry const& entry, Owner const&) {
      return c.followed() == entry;
   }
   template <class Child>
   static void prepare(Child&) {}
   template <class Child>
   static void cleanup(Child& c) {
      c.configSmIs(nullptr);
   }
};

// Keyed child state machines, in the order they were made. A child has
// hasNotificationActiveIs(bool) and kivDoZombieReactors(bool).
template <class Key, class Child>
class KeyedChildren {
public:
   std::size_t size() const { return coll_.size(); }
   // Room for n children (a start-up that knows how many it makes).
   void reserve(std::size_t n) { coll_.reserve(n); }
   Pelko::Ptr<Child> find(Key const& key) const {
      auto const* p = coll_.find(key);
      return p ? *p : nullptr;
   }

   // The factory rule: the child of `key` when madeWith(child) holds; a
   // new one from make() (the child's own factory, which switches it on)
   // when there is none. A child made with other arguments is refused with
   // the platform's re-instantiation error and stays as it is.
   template <class MadeWith, class Make>
   Pelko::Ptr<Child> is(Key const& key, MadeWith&& madeWith, Make&& make, ChildAttr const& attr) {
      if (Pelko::Ptr<Child> existing = find(key)) {
         if (!madeWith(*existing))
            Kiv::Impl::throwMutatorReinstantiating(attr.name, attr.ownerType);
         return existing;
      }
      Pelko::Ptr<Child> made = make();
      coll_.set(key, made);
      return made;
   }

   // Takes the child out and hands it to the caller; nothing else.
   Pelko::Ptr<Child> del(Key const& key) {
      auto removed = coll_.erase(key);
      return removed ? *removed : nullptr;
   }

   // Retires the child of `key`: prepare(child) while it is still held,
   // then out, then cleanup(child), then switched off and a zombie before
   // its last reference goes. False when there is none.
   template <class Prepare, class Cleanup>
   bool retire(Key const& key, Prepare&& prepare, Cleanup&& cleanup) {
      Pelko::Ptr<Child> const child = find(key);
      if (!child) return false;
      prepare(*child);
      if (find(key) == child) coll_.erase(key);
      cleanup(*child);
      switchOff(*child);
      return true;
   }

   // Keeps one child per configuration entry, by the rules of `Rules`:
   //    static constexpr ChildAttr attr;      the collection's name in errors
   //    static bool madeWith(Child const&, Ptr<Entry> const&, Owner const&);
   //    static Ptr<Child> make(Ptr<Entry> const&, Owner&);  switched on
   //    static void prepare(Child&);          before the child goes out
   //    static void cleanup(Child&);          after it went out
   // (FollowRules gives the usual ones). With the entry present the factory
   // rule applies, except that a child made for other arguments (the entry
   // was replaced under its key without a removal first) is retired and a
   // new one made; without the entry the child is retired.
   template <class Rules, class Entry, class Owner>
   Pelko::Ptr<Child> follow(Key const& key, Pelko::Ptr<Entry> const& entry, Owner& owner) {
      auto const madeWith = [&](Child const& c) { return Rules::madeWith(c, entry, owner); };
      auto const prepare = [](Child& c) { Rules::prepare(c); };
      auto const cleanup = [](Child& c) { Rules::cleanup(c); };
      if (Pelko::Ptr<Child> const existing = find(key);
          existing && (!entry || !madeWith(*existing)))
         retire(key, prepare, cleanup);
      if (!entry) return nullptr;
      return is(
          key, madeWith, [&] { return Rules::make(entry, owner); }, Rules::attr);
   }

   void notificationActiveIs(bool on) {
      forEach([&](Key const&, Child& c) { c.hasNotificationActiveIs(on); });
   }
   // Empties the collection for the owner's tear-down.
   void delAll() {
      while (Key const* k = coll_.firstKey()) {
         Key const key = *k;
         retire(key, noHook, noHook);
      }
   }

   // fn(key, child); the current entry may be removed by fn.
   template <class Fn>
   void forEach(Fn&& fn) const {
      coll_.forEach([&](Key const& k, Pelko::Ptr<Child> const& c) {
         Pelko::Ptr<Child> const held = c;
         fn(k, *held);
      });
   }

private:
   Kiv::HashedColl<Key, Pelko::Ptr<Child>> coll_;
};

// Entities a machine keeps for itself, by key, in the order they were made.
template <class Key, class E>
class KeyedEntities {
public:
   std::size_t size() const { return coll_.size(); }
   bool has(Key const& key) const { return coll_.contains(key); }
   Pelko::Ptr<E> find(Key const& key) const {
      auto const* p = coll_.find(key);
      return p ? *p : nullptr;
   }
   // The entity of `key`, made with make() when absent.
   template <class Make>
   Pelko::Ptr<E> is(Key const& key, Make&& make) {
      if (Pelko::Ptr<E> existing = find(key)) return existing;
      Pelko::Ptr<E> made = make();
      coll_.set(key, made);
      return made;
   }
   Pelko::Ptr<E> del(Key const& key) {
      auto removed = coll_.erase(key);
      return removed ? *removed : nullptr;
   }
   void delAll() { coll_.clear(); }

   // fn(key, entity); the current entry may be removed by fn.
   template <class Fn>
   void forEach(Fn&& fn) const {
      coll_.forEach([&](Key const& k, Pelko::Ptr<E> const& e) {
         Pelko::Ptr<E> const held = e;
         fn(k, held);
      });
   }

private:
   Kiv::HashedColl<Key, Pelko::Ptr<E>> coll_;
};

}  // namespace Qos::Agent
