#pragma once
// The four reverse maps the request task keeps beside the policing status
// (a profile's interface policers, instances and priority-group
// priorities; an instance's interface policers) settled on the status as
// it stands. A status an earlier run left may come with maps that lack
// users or list users it does not hold; the deletion cascades find a
// profile's or an instance's users through these maps and the policy-maps
// read them, so the task's start makes them exact and its writes keep them
// so.
#include <cstddef>

namespace Qos {
class PolicingStatus;
class QosPolicingMap;
}  // namespace Qos

namespace Qos::Agent {

class PolicingReverseMaps {
public:
   // Every map lists exactly what the status names: a missing user added,
   // one the status does not hold removed, an entry left empty removed;
   // what stands already is not written. The elements added and removed.
   static std::size_t settle(Qos::PolicingStatus const& status, Qos::QosPolicingMap& map);
};

}  // namespace Qos::Agent
