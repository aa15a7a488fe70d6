#pragma once
// A child state machine: the lifecycle base (SmLifecycle) with one input,
// the entity it follows, made at construction, and the raw pointer to the
// owner that the owner clears when it lets the machine go.
//
// A machine derives from ChildSm<Machine, Followed, Owner> and defines the
// typed hooks of the attributes it follows (onX() for a single-valued
// attribute x, onX(key) for a keyed one, generated with the entity), which
// run unless it is a zombie; a machine that reacts also as a zombie defines
// onFollowed(attr, key) instead. It may define onNotificationActive(bool)
// and onZombie(bool) for what it owns besides (both run after the
// skeleton's own part).
#include <utility>

#include "Qos/Sm/InputRows.h"
#include "Qos/Sm/SmInput.h"
#include "Qos/Sm/SmLifecycle.h"
#include "platform/Pelko/Ptr.h"

namespace Qos::Agent {

template <class Machine, class Followed, class Owner>
class ChildSm : public SmLifecycle<Machine> {
public:
   using FollowedEntity = Followed;
   using OwnerType = Owner;

   // The owner; null once the owner has let the machine go.
   Owner* configSm() const { return owner_; }
   void configSmIs(Owner* owner) { owner_ = owner; }
   Pelko::Ptr<Followed const> const& followed() const { return followed_.get(); }

protected:
   // Follows the entity (when there is one) from here on; should the
   // machine's own construction throw, the slot leaves it again.
   ChildSm(Pelko::Ptr<Followed const> followed, Owner* owner)
       : followed_(std::move(followed)), owner_(owner) {
      this->template rowFollowed<FollowedRow>();
   }

   void onFollowed(Pelko::FieldId attr, void const* key) {
      if (!this->zombie()) Followed::kivDispatch(self(), attr, key);
   }

private:
   Machine& self() { return static_cast<Machine&>(*this); }

   struct ToOnFollowed {
      static void deliver(Machine& sm, Pelko::FieldId attr, void const* key) {
         sm.onFollowed(attr, key);
      }
   };

   SmInput<Followed const> followed_;
   Owner* owner_;

public:
   using FollowedRow = InputRowVia<&ChildSm::followed_, ToOnFollowed>;
   using Rows = InputRows<FollowedRow>;
};

}  // namespace Qos::Agent
