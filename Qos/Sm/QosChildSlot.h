#pragma once
// One owned child of the agent or the root: made by the owner's factory
// operation (`xIs`), taken out by its remover (`xDel`).
#include <exception>
#include <utility>

#include "platform/Pelko/Assertion.h"
#include "platform/Pelko/Ptr.h"

namespace Qos::Agent {

template <class T>
class ChildSlot {
public:
   Pelko::Ptr<T> const& get() const { return child_; }

   // Returns the held child when keep(child) holds; otherwise builds one
   // with make() and stores it, releasing the child it replaces as it is
   // (not switched off), and switches the new one on. When make() throws,
   // the slot keeps its child.
   template <class Keep, class Make>
   Pelko::Ptr<T> is(Keep&& keep, Make&& make) {
      if (child_ && keep(*child_)) return child_;
      Pelko::Ptr<T> made = make();
      child_ = made;
      switchOn(child_, true);
      return child_;
   }

   // Takes the child out and switches it off; the caller's release destroys
   // it when that was the last reference. If switching off throws, the
   // child is released and the exception goes on.
   Pelko::Ptr<T> del() {
      Pelko::Ptr<T> child = std::move(child_);
      switchOn(child, false);
      return child;
   }

   // del() for a destructor: an exception ends the process.
   void tearDown(char const* unit, int line) noexcept {
      try {
         del();
      } catch (std::exception const& e) {
         Pelko::uncaughtInHandler(unit, line, e);
      }
   }

private:
   // Children without notifications (holders, entities) are only stored.
   static void switchOn(Pelko::Ptr<T> const& child, bool on) {
      if constexpr (requires(T & t) { t.hasNotificationActiveIs(true); }) {
         if (child) child->hasNotificationActiveIs(on);
      }
   }

   Pelko::Ptr<T> child_;
};

}  // namespace Qos::Agent
