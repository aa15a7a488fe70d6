#pragma once
// Merges the QoS ACL inputs ("qos/acl/input/zelSdkConfig", a directory of
// Qos::Input::AclConfig, and the command line's "qos/acl/input/cli") into the
// agent-local Qos::QosAclConfig, which always holds the class-map and
// policy-map types of the three map types. The merge rule is the one of
// Kiv::ConfigMergeSm: the command line wins every conflict. Class-maps and
// policy-maps are copied at their `version`, named policers at `version` and
// `paramChangeVersion`, each written after the entry's data.
#include "platform/Kiv/ConfigMergeSm.h"
#include "platform/Kiv/Dir.h"
#include "platform/Pelko/Ptr.h"

namespace Qos {
class QosAclConfig;
}
namespace Qos::Input {
class AclConfig;
}

namespace Qos::Agent {

class QosAclConfigMergeSm : public Kiv::ConfigMergeSm {
public:
   // Constructs the machine (which follows its inputs and makes the first
   // copy) and switches it on.
   static Pelko::Ptr<QosAclConfigMergeSm> QosAclConfigMergeSmIs(
       Pelko::Ptr<Kiv::Dir const> const& inputAclConfigDir,
       Pelko::Ptr<Qos::Input::AclConfig const> const& inputCliAclConfig,
       Pelko::Ptr<Qos::QosAclConfig> const& qosAclConfig);

   QosAclConfigMergeSm(Pelko::Ptr<Kiv::Dir const> const& inputAclConfigDir,
                       Pelko::Ptr<Qos::Input::AclConfig const> const& inputCliAclConfig,
                       Pelko::Ptr<Qos::QosAclConfig> const& qosAclConfig);

   Pelko::Ptr<Kiv::Dir const> const& inputAclConfigDir() const { return inputDirEntity(); }
   Pelko::Ptr<Qos::Input::AclConfig const> const& inputCliAclConfig() const {
      return inputCliAclConfig_;
   }
   Pelko::Ptr<Qos::QosAclConfig> const& qosAclConfig() const { return qosAclConfig_; }

protected:
   bool isInput(Kiv::Entity const& entry) const override;
   Pelko::Ptr<Kiv::Entity const> emptyOutput() const override;

private:
   static Kiv::MergeShape shape();
   // A configuration holding the class-map and policy-map types of the
   // three map types, and nothing else.
   static Pelko::Ptr<Qos::QosAclConfig const> withEveryMapType();

   Pelko::Ptr<Qos::Input::AclConfig const> inputCliAclConfig_;
   Pelko::Ptr<Qos::QosAclConfig> qosAclConfig_;
   Pelko::Ptr<Qos::QosAclConfig const> const emptyOutput_;
};

}  // namespace Qos::Agent
