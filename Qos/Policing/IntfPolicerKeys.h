#pragma once
// The forms of an interface-policer key and the interfaces it stands for,
// and the per-direction collections of the policing configuration and
// status (model/Qos/PolicingFamilies.h: a direction's collection as the
// followers of its entries see it). The configuration holds port keys
// (port or port sub-interface, no LAG half) and LAG keys (no member half, a LAG or LAG
// sub-interface); the status holds port keys and member keys (member port, LAG or LAG
// sub-interface), or LAG keys while LAG policers are aggregated.
#include <string>

#include "Qos/Policing/IntfPolicerKeyForm.h"
#include "model/InterfacePolicing/Enums.h"
#include "model/Qos/IntfPairKey.h"
#include "model/Qos/PolicingEntities.h"
#include "platform/Pelko/Ptr.h"

namespace Qos::Agent::IntfPolicerKeys {

using Dir = InterfacePolicing::PolicerDir;

using Form = IntfPolicerKeyForm;

Form formOf(Qos::IntfPairKey const& key);

// The key under which the configuration holds a key's policer: the key
// itself without a LAG half, else (empty, LAG half).
Qos::IntfPairKey configKeyOf(Qos::IntfPairKey const& key);

// The interface that carries `intf`: a sub-interface's parent, else itself
// (the port of a port sub-interface, the LAG of a LAG sub-interface).
Plexa::IntfId ownerOf(Plexa::IntfId const& intf);

// "( member, LAG )" with the halves' full names, for the texts that name a
// key that fits no form.
std::string fullNames(Qos::IntfPairKey const& key);

// Directions 0, 1 and 2; any other value selects no collection.
bool handled(Dir dir);

// The entry of a direction under a key; null when absent or for a
// direction that selects nothing.
Pelko::Ptr<Qos::IntfPolicerInfoConfig const> entryOf(Qos::PolicingConfig const& config, Dir dir,
                                                     Qos::IntfPairKey const& key);
Pelko::Ptr<Qos::IntfPolicerInfoStatus const> entryOf(Qos::PolicingStatus const& status, Dir dir,
                                                     Qos::IntfPairKey const& key);

// fn(key, entry) for every entry of a direction, in the collection's order;
// fn may remove the current entry.
template <class PC, class Fn>
void forEachOf(PC const& pc, Dir dir, Fn&& fn) {
   pc.intfPolicerForEach(dir, fn);
}

// fn(key) for every status key of a direction in a reverse-map entry (a
// profile's or an instance's users); nothing for none.
template <class Users, class Fn>
void forEachUser(Pelko::Ptr<Users> const& users, Dir dir, Fn&& fn) {
   if (users) users->intfMapForEach(dir, fn);
}

// The policer of a type an entry names; the empty name for none.
InterfacePolicing::PolicerName policerNameOf(Qos::IntfPolicerInfo const& entry,
                                             InterfacePolicing::PolicerType type);

// The three directions, in order.
inline constexpr Dir dirs[] = {Dir::policerDirInput_, Dir::policerDirOutput_, Dir::policerDirCpu_};

}  // namespace Qos::Agent::IntfPolicerKeys
