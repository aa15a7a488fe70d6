#pragma once
// One input of a state machine: the entity it follows and the subscription
// slot that follows it. The machine's lifecycle base (SmLifecycle) follows,
// leaves and re-points it through the row that names it (InputRows.h); the
// machine itself only reads it.
#include <type_traits>
#include <utility>

#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/Publisher.h"

namespace Qos::Agent {

template <class Machine, class Base>
class SmLifecycle;

template <class E>
class SmInput {
public:
   // The entity type whose generated hooks its changes go through.
   using Entity = std::remove_const_t<E>;

   SmInput() = default;
   explicit SmInput(Pelko::Ptr<E> entity) : entity_(std::move(entity)) {}
   SmInput(SmInput const&) = delete;
   SmInput& operator=(SmInput const&) = delete;

   // Null while the machine has no such input, and once it has left it.
   Pelko::Ptr<E> const& get() const { return entity_; }
   E* operator->() const { return entity_.ptr(); }
   explicit operator bool() const { return bool(entity_); }
   bool subscribed() const { return sub_.subscribed(); }

private:
   template <class Machine, class Base>
   friend class SmLifecycle;

   Pelko::Ptr<E> entity_;
   // Declared after the entity, so that it leaves the entity before the
   // entity is released when the input goes with its machine.
   Pelko::Subscriber sub_;
};

}  // namespace Qos::Agent
