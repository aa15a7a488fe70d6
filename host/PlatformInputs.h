#pragma once
// What the platform guarantees of the interface, LAG and bridging entities
// it writes, checked on what a state or change gives them: a LAG member is
// an Ethernet port, a LAG a Port-Channel, a sub-interface status names a
// sub-interface, and so on. The agent relies on these (its assertions guard
// them), so input that breaks one is refused before the agent sees it.
#include <string>

#include "platform/Kiv/Entity.h"

namespace Host {

struct InputRefusal {
   std::string attr;  // the attribute path inside the entity
   std::string why;   // empty: the entity keeps every guarantee
};

// The first guarantee the entity (or an entry of it, for a directory)
// breaks.
InputRefusal platformRefusal(Kiv::Entity const& e);

}  // namespace Host
