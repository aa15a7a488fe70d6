#pragma once
// The table of a state machine's inputs: one row per input, in declaration
// order, naming its slot (an SmInput member of the machine) and how a change
// of the input's entity reaches the machine. SmLifecycle walks the table to
// follow the inputs, to leave them and to re-point one.
//
//    using Rows = InputRows<InputRow<&PfcSm::status_, StatusHooks>,
//                           InputRow<&PfcSm::cliConfig_, CliHooks, Delivery::always>>;
#include <type_traits>

#include "Qos/Sm/SmInput.h"
#include "platform/Pelko/Types.h"

namespace Qos::Agent {

// Whether a zombie still takes an input's changes.
enum class Delivery {
   unlessZombie,  // the usual rule: a zombie skips its handlers
   always,        // the input's changes are acted on whatever the mark
};

namespace Impl {
template <class Member>
struct SlotOf;
template <class Holder_, class E>
struct SlotOf<SmInput<E> Holder_::*> {
   using Holder = Holder_;
   using Input = SmInput<E>;
};
}  // namespace Impl

// A row whose changes go through the entity's generated typed hooks: a
// change of attribute x calls onX() (onX(key) for a keyed x, the key typed)
// on Hooks{machine}, or on the machine itself when Hooks is void. A hook
// that is missing or not public ignores the change, so hooks are public
// members of a small struct that holds the machine:
//
//    struct StatusHooks {
//       PfcSm& sm;
//       void onIntfStatus(Plexa::IntfId const& intf) { sm.handleIntfStatus(intf); }
//    };
template <auto Slot, class Hooks = void, Delivery when = Delivery::unlessZombie>
struct InputRow {
   using Holder = typename Impl::SlotOf<decltype(Slot)>::Holder;
   using Input = typename Impl::SlotOf<decltype(Slot)>::Input;
   static constexpr auto slot = Slot;

   template <class Machine>
   static void deliver(Machine& m, Pelko::FieldId attr, void const* key) {
      if constexpr (when == Delivery::unlessZombie) {
         if (m.zombie()) return;
      }
      using Entity = typename Input::Entity;
      if constexpr (std::is_void_v<Hooks>) {
         Entity::kivDispatch(m, attr, key);
      } else {
         Hooks hooks{m};
         Entity::kivDispatch(hooks, attr, key);
      }
   }
};

// A row whose changes Deliver::deliver(machine, attr, key) takes as they
// come, zombie or not: for a base that leaves the delivery to its machines
// (ChildSm's onFollowed).
template <auto Slot, class Deliver>
struct InputRowVia {
   using Holder = typename Impl::SlotOf<decltype(Slot)>::Holder;
   using Input = typename Impl::SlotOf<decltype(Slot)>::Input;
   static constexpr auto slot = Slot;

   template <class Machine>
   static void deliver(Machine& m, Pelko::FieldId attr, void const* key) {
      Deliver::deliver(m, attr, key);
   }
};

template <class... Rows>
struct InputRows {
   // fn.operator()<Row>() for every row, in declaration order.
   template <class Fn>
   static void forEach(Fn&& fn) {
      (fn.template operator()<Rows>(), ...);
   }
};

}  // namespace Qos::Agent
