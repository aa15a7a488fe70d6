#pragma once
// Writes into the resolved configuration that leave an equal value in
// place. Every write publishes, and a reader of a queue or an interface
// recomputes all of it on each one; a selection that runs again on
// unchanged inputs then costs what it looks at, not what its readers redo.
#include <type_traits>

namespace Qos::Agent {

template <class E, class V>
void changedIs(E& e, V const& (E::*get)() const, void (E::*set)(V const&),
               std::type_identity_t<V> const& v) {
   if (!((e.*get)() == v)) (e.*set)(v);
}

}  // namespace Qos::Agent
