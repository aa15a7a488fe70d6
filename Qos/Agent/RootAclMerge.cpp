// The root's merge of the QoS ACL inputs.
#include "Qos/Agent/Root.h"

#include "Qos/Agent/QosAclConfigMergeSm.h"
#include "model/Qos/InputEntities.h"
#include "model/Qos/PolicyMapEntities.h"

namespace Qos::Agent {

Pelko::Ptr<QosAclConfigMergeSm> const& Root::qosAclConfigMergeSmIs() {
   // The three inputs are fixed when the root is constructed, so a machine already in the slot
   // cannot have been made with others and is kept without comparing.
   qosAclConfigMergeSm_.is(keepAny, [&] {
      return QosAclConfigMergeSm::QosAclConfigMergeSmIs(in_.inputAclConfigDir,
                                                        in_.inputCliAclConfig, in_.qosAclConfig);
   });
   return qosAclConfigMergeSm_.get();
}

Pelko::Ptr<QosAclConfigMergeSm> Root::qosAclConfigMergeSmDel() {
   return qosAclConfigMergeSm_.del();
}

}  // namespace Qos::Agent
