#pragma once
// The lifecycle every state machine shares, written once: its inputs as a
// table of rows (InputRows.h) that start-up, switching on and off, re-pointing
// and tear-down walk in declaration order; the zombie mark; the dispatch that
// keeps the machine alive for the call and hands each change to the row's
// typed hooks; and one guarded tear-down that names the machine's destructor
// when an exception ends the process.
//
// A machine derives from SmLifecycle<Machine, Base> (Base: Pelko::Node or a
// platform base that derives from it) and declares
//
//    SmInput<Qos::Status const> status_;          // one slot per input
//    using Rows = InputRows<InputRow<&Machine::status_, StatusHooks>>;  // public
//
// Its constructor stores the entities in the slots, then calls
// startUp(steps); its destructor calls tearDown(steps). It may define
// onNotificationActive(bool) and onZombie(bool) for what it owns besides its
// inputs (children, nested reactors, tasks); both run after the base's part.
#include <exception>
#include <source_location>
#include <type_traits>
#include <utility>

#include "Qos/Sm/InputRows.h"
#include "Qos/Sm/SmDispatch.h"
#include "Qos/Sm/SmInput.h"
#include "Qos/Sm/Subscription.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/Publisher.h"

namespace Qos::Agent {

template <class Machine, class Base = Pelko::Node>
class SmLifecycle : public Base {
public:
   using Base::Base;

   // Switches the machine on (its inputs followed) or off (left); nothing
   // when it is in that state already. While it switches, the machine
   // carries the zombie mark, so that nothing it switches runs one of its
   // handlers half-way.
   void hasNotificationActiveIs(bool active) {
      if (active == this->notificationActive()) return;
      if constexpr (requires(Base & b) { b.Base::hasNotificationActiveIs(true); })
         Base::hasNotificationActiveIs(active);
      else
         this->notificationActiveFlagIs(active);
      ZombieWhileSwitching const mark(*this);
      inputsFollowedIs(active);
      self().onNotificationActive(active);
   }

   // A zombie's typed hooks are skipped (unless its row says Delivery::always).
   void kivDoZombieReactors(bool zombie) override {
      if (zombie == this->zombie()) return;
      Base::kivDoZombieReactors(zombie);
      self().onZombie(zombie);
   }

protected:
   ~SmLifecycle() override {
      this->notificationActiveFlagIs(false);
      this->zombieFlagIs(true);
   }

   // Constructs the machine and switches it on: the body of its factory.
   template <class... Args>
   static Pelko::Ptr<Machine> switchedOn(Args&&... args) {
      auto sm = Pelko::make<Machine>(std::forward<Args>(args)...);
      sm->hasNotificationActiveIs(true);
      return sm;
   }

   // From the machine's constructor, once its slots hold their entities:
   // every input is followed, in declaration order, then `steps` run (the
   // start-up evaluation or replay). Should they throw, every input is left
   // and released again, in declaration order, and the exception goes on.
   template <class Steps>
   void startUp(Steps&& steps) {
      inputsFollowedIs(true);
      try {
         steps();
      } catch (...) {
         inputsLeave();
         throw;
      }
   }
   void startUp() { inputsFollowedIs(true); }

   // From the machine's destructor, in this order: switched off; `steps`
   // (what the machine does on its way out); marked a zombie; every input
   // left and released, in declaration order. An exception that escapes
   // ends the process, naming the place tearDown was called from.
   template <class Steps>
   void tearDown(Steps&& steps,
                 std::source_location where = std::source_location::current()) noexcept {
      Pelko::endingOnUncaught(where.file_name(), static_cast<int>(where.line()), [&] {
         self().hasNotificationActiveIs(false);
         steps();
         self().kivDoZombieReactors(true);
         inputsLeave();
      });
   }
   void tearDown(std::source_location where = std::source_location::current()) noexcept {
      tearDown([] {}, where);
   }

   // The slot follows `entity` from here on: the old entity is left, and
   // the new one is followed while the machine follows its inputs. False
   // when the slot holds that entity already. A slot without a row is a
   // fatal assertion.
   template <class E>
   bool inputIs(SmInput<E>& input, Pelko::Ptr<E> entity) {
      if (input.entity_ == entity) return false;
      bool known = false;
      forEachRow([&]<class Row>() {
         if constexpr (std::is_same_v<typename Row::Input, SmInput<E>>) {
            if (&slot<Row>() != &input) return;
            known = true;
            followIs<Row>(false);
            input.entity_ = std::move(entity);
            followIs<Row>(following_);
         }
      });
      PELKO_ASSERT_MSG(known, "the input has a row");
      return true;
   }

   // From start-up until switched off, and again while switched on.
   bool inputsFollowed() const { return following_; }

   // For a base whose constructor follows its own row before the machine's
   // members exist (ChildSm): that row alone is followed; the machine's
   // startUp() follows the others.
   template <class Row>
   void rowFollowed() {
      following_ = true;
      followIs<Row>(true);
   }

   // The machine's parts of switching and of the zombie mark.
   void onNotificationActive(bool) {}
   void onZombie(bool) {}

private:
   // fn.operator()<Row>() for every row of the machine, in declaration
   // order (looked up here, where the machine is complete).
   template <class Fn>
   static void forEachRow(Fn&& fn) {
      Machine::Rows::forEach(std::forward<Fn>(fn));
   }

   class ZombieWhileSwitching {
   public:
      explicit ZombieWhileSwitching(SmLifecycle& sm) : sm_(sm), was_(sm.zombie()) {
         sm_.zombieFlagIs(true);
      }
      ~ZombieWhileSwitching() { sm_.zombieFlagIs(was_); }
      ZombieWhileSwitching(ZombieWhileSwitching const&) = delete;
      ZombieWhileSwitching& operator=(ZombieWhileSwitching const&) = delete;

   private:
      SmLifecycle& sm_;
      bool const was_;
   };

   Machine& self() { return static_cast<Machine&>(*this); }

   template <class Row>
   auto& slot() {
      return static_cast<typename Row::Holder&>(*this).*Row::slot;
   }

   template <class Row>
   static void dispatch(Pelko::Publisher const*, Pelko::Subscriber* subscriber, Pelko::FieldId attr,
                        void const* key, void const*) {
      runGuarded(static_cast<Machine*>(subscriber->owner()),
                 [&](Machine& sm) { Row::deliver(sm, attr, key); });
   }

   template <class Row>
   void followIs(bool on) {
      auto& input = slot<Row>();
      input.sub_.ownerIs(this);
      subscriptionIs(input.sub_, input.entity_, &dispatch<Row>, on);
   }

   void inputsFollowedIs(bool on) {
      following_ = on;
      forEachRow([&]<class Row>() { followIs<Row>(on); });
   }

   void inputsLeave() {
      following_ = false;
      forEachRow([&]<class Row>() {
         followIs<Row>(false);
         slot<Row>().entity_.reset();
      });
   }

   bool following_ = false;
};

}  // namespace Qos::Agent
