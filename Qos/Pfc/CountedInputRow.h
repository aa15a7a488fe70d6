#pragma once
// A row of a machine's input table (Qos/Sm/InputRows.h) that counts every
// change reaching the machine through it, before the typed hooks take it
// (or a zombie skips it), so that a check can tell what a change costs.
#include "Qos/Sm/InputRows.h"
#include "platform/Pelko/Types.h"
#include "platform/Pelko/WorkCount.h"

namespace Qos::Agent {

template <auto Slot, class Hooks, Delivery when, Pelko::WorkCount& (*count)()>
struct CountedInputRow : InputRow<Slot, Hooks, when> {
   template <class Machine>
   static void deliver(Machine& m, Pelko::FieldId attr, void const* key) {
      count().add();
      InputRow<Slot, Hooks, when>::deliver(m, attr, key);
   }
};

}  // namespace Qos::Agent
