#pragma once
// The guard every dispatch function runs its handler under: the machine is
// kept alive for the call (a handler may drop the last reference held
// elsewhere), and an exception that escapes ends the process, naming the
// dispatch function's place. A collaborator, held by value in its machine,
// gets the second part only.
#include <source_location>

#include "platform/Pelko/Assertion.h"
#include "platform/Pelko/Ptr.h"

namespace Qos::Agent {

template <class Sm, class Handler>
void runGuarded(Sm* sm, Handler&& handler,
                std::source_location where = std::source_location::current()) {
   if (!sm) return;
   Pelko::endingOnUncaught(where.file_name(), static_cast<int>(where.line()), [&] {
      if constexpr (requires { sm->references(); }) {
         Pelko::AnchorPtr<Sm> const anchor(sm->references() ? sm : nullptr);
         handler(*sm);
      } else {
         handler(*sm);
      }
   });
}

// The key a collection change publishes, as its type.
template <class K>
K const& keyOf(void const* key) {
   PELKO_ASSERT(key);
   return *static_cast<K const*>(key);
}

}  // namespace Qos::Agent
