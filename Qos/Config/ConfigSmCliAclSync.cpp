// The configuration state machine's QoS ACL flag sync child.
#include "Qos/Config/ConfigCollaborators.h"

namespace Qos::Agent {

namespace {

constexpr ChildAttr cliAclConfigSyncSmAttr{"cliAclConfigSyncSm", "Qos::Agent::ConfigSm"};

}  // namespace

Pelko::Ptr<CliAclConfigSyncSm> ConfigSm::cliAclConfigSyncSmIs(
    Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig,
    Pelko::Ptr<Qos::Status> const& status) {
   // The child reads and writes both without testing them.
   nonNullArg(qosAclConfig, cliAclConfigSyncSmAttr);
   nonNullArg(status, cliAclConfigSyncSmAttr);
   return parts_->cliAclConfigSyncSm.is(
       [&](CliAclConfigSyncSm const& c) {
          return c.qosAclConfig() == qosAclConfig && c.status() == status;
       },
       [&] { return CliAclConfigSyncSm::CliAclConfigSyncSmIs(qosAclConfig, status); });
}

Pelko::Ptr<CliAclConfigSyncSm> ConfigSm::cliAclConfigSyncSmDel() {
   return parts_->cliAclConfigSyncSm.del();
}

Pelko::Ptr<CliAclConfigSyncSm> const& ConfigSm::cliAclConfigSyncSm() const {
   return parts_->cliAclConfigSyncSm.get();
}

}  // namespace Qos::Agent
