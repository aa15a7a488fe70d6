#pragma once
// One owned child of a machine: made by the owner's factory operation
// (`xIs`), taken out by its remover (`xDel`). A child that switches (a
// state machine) is switched on when it takes the slot and goes switched
// off and a zombie; any other child (a holder, an entity) is only stored.
//
// The slot lets its child go through functions its factory leaves, so an
// owner that names a child only by a forward declaration can still be
// destroyed, and take a child out with drop(), where it does not include
// the child's header: only the units that make children need it.
#include <new>
#include <utility>

#include "platform/Pelko/Assertion.h"
#include "platform/Pelko/Ptr.h"

namespace Qos::Agent {

// What a factory that keeps any child it holds passes as `keep`.
inline constexpr auto keepAny = [](auto const&) { return true; };

template <class T>
class ChildSlot {
public:
   ChildSlot() noexcept { ::new (static_cast<void*>(&child_)) Pelko::Ptr<T>(); }
   ChildSlot(ChildSlot const&) = delete;
   ChildSlot& operator=(ChildSlot const&) = delete;
   ~ChildSlot() { release_(child_); }

   Pelko::Ptr<T> const& get() const { return child_; }

   // The held child when keep(child) holds; otherwise make() builds one
   // that takes the old one's place and is switched on, and the old one
   // goes switched off and a zombie. When make() throws, the slot keeps
   // its child.
   template <class Keep, class Make>
   Pelko::Ptr<T> is(Keep&& keep, Make&& make) {
      if (child_ && keep(*child_)) return child_;
      Pelko::Ptr<T> made = make();
      release_ = &releaseHeld;
      drop_ = &dropHeld;
      Pelko::Ptr<T> const old = std::exchange(child_, made);
      retire(old);
      if constexpr (switches()) child_->hasNotificationActiveIs(true);
      return child_;
   }

   // Takes the child out, switched off and a zombie; null when none. If
   // switching off throws, the child is released and the exception goes on.
   Pelko::Ptr<T> del() {
      Pelko::Ptr<T> child = std::move(child_);
      retire(child);
      return child;
   }

   // del() without handing the child over.
   void drop() { drop_(*this); }

   // drop() for a destructor: an exception ends the process.
   void tearDown(char const* unit, int line) noexcept {
      Pelko::endingOnUncaught(unit, line, [&] { drop(); });
   }

   void notificationActiveIs(bool on) {
      if constexpr (switches()) {
         if (child_) child_->hasNotificationActiveIs(on);
      }
   }

private:
   // Asked only where T is complete (sizeof refuses an incomplete one), so
   // that no unit takes a forward-declared machine for one that does not
   // switch.
   template <class U = T>
   static constexpr bool switches() {
      static_assert(sizeof(U) > 0);
      return requires(U & t) {
         t.hasNotificationActiveIs(true);
      };
   }

   static void retire(Pelko::Ptr<T> const& child) {
      if constexpr (switches()) {
         if (!child) return;
         child->hasNotificationActiveIs(false);
         child->kivDoZombieReactors(true);
      }
   }

   // Until a factory made a child, the slot holds none and there is nothing
   // to let go; once one did, these know its type.
   static void releaseNone(Pelko::Ptr<T>&) noexcept {}
   static void releaseHeld(Pelko::Ptr<T>& child) noexcept { child.~Ptr(); }
   static void dropNone(ChildSlot&) {}
   static void dropHeld(ChildSlot& slot) { slot.del(); }

   union {
      Pelko::Ptr<T> child_;
   };
   void (*release_)(Pelko::Ptr<T>&) noexcept = &releaseNone;
   void (*drop_)(ChildSlot&) = &dropNone;
};

}  // namespace Qos::Agent
