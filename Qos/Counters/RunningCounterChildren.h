#pragma once
// The keyed-child rule of the running-counter machines: the child of a key
// is kept while it follows the entities it was made with; one made for
// others (an entry replaced under its key without its removal being seen)
// is retired and a new one made, rather than refused.
#include <string_view>

#include "Qos/Sm/SmCollections.h"
#include "platform/Pelko/Ptr.h"

namespace Qos::Agent {

template <class Key, class Child, class MadeWith, class Make>
Pelko::Ptr<Child> runningChildIs(KeyedChildren<Key, Child>& children, Key const& key,
                                 MadeWith&& madeWith, Make&& make, std::string_view attr) {
   if (Pelko::Ptr<Child> const existing = children.find(key)) {
      if (madeWith(*existing)) return existing;
      children.retire(key, noHook, noHook);
   }
   return children.is(
       key, [](Child const&) { return true; }, make, ChildAttr{attr, Child::typeName});
}

}  // namespace Qos::Agent
