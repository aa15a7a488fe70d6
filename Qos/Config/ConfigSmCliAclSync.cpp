// The configuration state machine's QoS ACL flag sync child.
#include "Qos/Config/ConfigSm.h"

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
   return cliAclConfigSyncSm_.is(
       [&](CliAclConfigSyncSm const& c) {
          return c.qosAclConfig() == qosAclConfig && c.status() == status;
       },
       [&] { return CliAclConfigSyncSm::CliAclConfigSyncSmIs(qosAclConfig, status); });
}

}  // namespace Qos::Agent
