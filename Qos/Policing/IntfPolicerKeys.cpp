/*
 * Classifies interface-policer keys by which halves are filled and leads from a key to its
 * configuration or status entry. The functions keep no state; the request side and the status side
 * both use them, so a key means the same to each.
 */
#include "Qos/Policing/IntfPolicerKeys.h"

#include "model/Qos/IntfClassification.h"

namespace Qos::Agent::IntfPolicerKeys {

// A filled LAG half that is no LAG makes the key malformed even when the member half is good; so
// do two empty halves.
Form formOf(Qos::IntfPairKey const& key) {
   bool const member = !key.memberIntf.empty();
   bool const lag = !key.lagIntf.empty() && Qos::isLagPort(key.lagIntf);
   if (!key.lagIntf.empty() && !lag) return Form::malformed;
   if (lag) return member ? Form::memberKey : Form::lagKey;
   return member ? Form::portKey : Form::malformed;
}

// For example (port1, lag5) gives (empty, lag5), while (port1, empty) comes back unchanged.
Qos::IntfPairKey configKeyOf(Qos::IntfPairKey const& key) {
   if (key.lagIntf.empty()) return key;
   return Qos::IntfPairKey(Plexa::IntfId(), key.lagIntf);
}

Plexa::IntfId ownerOf(Plexa::IntfId const& intf) {
   return Plexa::SubIntfId::parentIntfId(intf);
}

std::string fullNames(Qos::IntfPairKey const& key) {
   return "( " + key.memberIntf.stringValue() + ", " + key.lagIntf.stringValue() + " )";
}

bool handled(Dir dir) {
   return dir == Dir::policerDirInput_ || dir == Dir::policerDirOutput_ ||
          dir == Dir::policerDirCpu_;
}

InterfacePolicing::PolicerName policerNameOf(Qos::IntfPolicerInfo const& entry,
                                             InterfacePolicing::PolicerType type) {
   InterfacePolicing::PolicerName const* name = entry.policerName(type);
   return name ? *name : InterfacePolicing::PolicerName();
}

Pelko::Ptr<Qos::IntfPolicerInfoConfig const> entryOf(Qos::PolicingConfig const& config, Dir dir,
                                                     Qos::IntfPairKey const& key) {
   return config.intfPolicer(dir, key);
}

Pelko::Ptr<Qos::IntfPolicerInfoStatus const> entryOf(Qos::PolicingStatus const& status, Dir dir,
                                                     Qos::IntfPairKey const& key) {
   return status.intfPolicer(dir, key);
}

}  // namespace Qos::Agent::IntfPolicerKeys
