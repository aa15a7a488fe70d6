#pragma once
// What the interface-policing machine asks of its owner: the LAG membership
// the owner knows (a port's LAG, a LAG's ports) and the counter baseline
// from which a withdrawn input policer's counters go. The machine holds a
// raw pointer to it, which the owner clears when it lets the machine go.
#include <vector>

#include "platform/Pelko/Ptr.h"
#include "platform/Plexa/IntfId.h"

namespace Lag::Input {
class Config;
}
namespace Qos {
class Shadow;
}

namespace Qos::Agent {

class PolicingOwner {
public:
   // The LAG the LAG input configures the port into; the empty id for none.
   virtual Plexa::IntfId getLagIntfId(Plexa::IntfId port) const = 0;
   // The ports the LAG input configures into `lag`, peer-Ethernet ports
   // included (the machine stops on them).
   virtual std::vector<Plexa::IntfId> lagPorts(Plexa::IntfId const& lag) const = 0;
   // The per-slice counter baseline; null when there is none.
   virtual Pelko::Ptr<Qos::Shadow> counterShadow() const = 0;

protected:
   ~PolicingOwner() = default;
};

}  // namespace Qos::Agent
