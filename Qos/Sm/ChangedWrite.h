#pragma once
// Writes of mirrored values (the resolved configuration, the statuses) that
// leave an equal value in place. Every write publishes, and a reader of a
// queue or an interface recomputes all of it on each one; a selection or a
// population that runs again on unchanged inputs then costs what it looks
// at, not what its readers redo. Signals (versions, unique ids, request
// times) are written with their own mutators, whatever the old value.
#include <type_traits>

namespace Qos::Agent {

template <class E, class V>
void changedIs(E& e, V const& (E::*get)() const, void (E::*set)(V const&),
               std::type_identity_t<V> const& v) {
   if (!((e.*get)() == v)) (e.*set)(v);
}

}  // namespace Qos::Agent
