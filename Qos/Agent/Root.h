#pragma once
// The root object: holds every entity the top-level state machines need and
// those machines, made by its factory operations and removed by its
// removers. It does no reactive work itself.
//
// The root names its entities and machines only through pointers, so that
// a unit that includes it pays for the headers of what it uses itself.

#include "Qos/Counters/PolicyMapCounters.h"
#include "Qos/Sm/ChildSlot.h"
#include "Qos/Sm/QosExport.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/String.h"

namespace Kiv {
class Dir;
}
namespace Vantor {
class EntityManager;
}
namespace Runa {
class TaskScheduler;
}
namespace Zun {
class SmControl;
}
namespace Acl {
class Config;
}
namespace Bridging {
class Config;
}
namespace HwEpoch {
class Status;
}
namespace Interface {
class AllEthPhyIntfStatusDir;
class EthLagIntfStatusDir;
class GlobalIntfConfig;
class SubIntfStatusDir;
}  // namespace Interface
namespace Lag::Input {
class Config;
}
namespace Pfc {
class Config;
}
namespace PtpTimeSync {
class TimestampFeatureConfig;
}
namespace QosLib {
class QosMapAssociationConfig;
}
namespace Qos {
class AclHwStatus;
class Config;
class CounterConfig;
class HwConfig;
class HwCounter;
class HwStatus;
class IntfToLagMap;
class IntfToSubIntfNumMapping;
class LagPortToLagSubIntfNumMap;
class QosAclConfig;
class Shadow;
class Status;
class TmMapping;
}  // namespace Qos
namespace Qos::Input {
class AclConfig;
class Config;
}  // namespace Qos::Input

namespace Qos::Agent {

class CliInputToQosConfigSyncSm;
class ConfigSm;
class CoppCounterTobrinTables;
class CounterPollSm;
class InputSelectorSm;
class PfcClearSm;
class PfcStatusSm;
class QosAclConfigMergeSm;
class QosMapStatusSm;
class QosTimestampConfigSm;
class TobrinTableSm;

// The root's entity attributes in declaration order: P(name, holder) is one
// of its inputs (RootInputs), S(name, holder) is set after construction. The
// scheduler is the agent's, owned by the platform, which keeps it alive
// longer than the agent; the root holds it as it gets it.
#define QOS_ROOT_ATTRIBUTES(P, S)                                           \
   P(inputDir, Pelko::Ptr<Kiv::Dir const>)                                  \
   P(config, Pelko::Ptr<Qos::Config>)                                       \
   P(cliConfig, Pelko::Ptr<Qos::Input::Config const>)                       \
   P(profileConfig, Pelko::Ptr<Qos::Input::Config const>)                   \
   P(pfcConfig, Pelko::Ptr<Pfc::Config>)                                    \
   P(inputAclConfigDir, Pelko::Ptr<Kiv::Dir const>)                         \
   P(inputCliAclConfig, Pelko::Ptr<Qos::Input::AclConfig const>)            \
   P(qosAclConfig, Pelko::Ptr<Qos::QosAclConfig>)                           \
   P(hwConfig, Pelko::Ptr<Qos::HwConfig const>)                             \
   P(hwCoppCounterWriterConfigDir, Pelko::Ptr<Kiv::Dir const>)              \
   P(qosCounterConfig, Pelko::Ptr<Qos::CounterConfig>)                      \
   P(cliCounterConfig, Pelko::Ptr<Qos::CounterConfig const>)                \
   P(qosTmMapping, Pelko::Ptr<Qos::TmMapping const>)                        \
   P(status, Pelko::Ptr<Qos::Status>)                                       \
   P(hwStatus, Pelko::Ptr<Qos::HwStatus const>)                             \
   P(sliceHwStatusDir, Pelko::Ptr<Kiv::Dir const>)                          \
   P(hwCounter, Pelko::Ptr<Qos::HwCounter const>)                           \
   P(aclHwStatus, Pelko::Ptr<Qos::AclHwStatus const>)                       \
   P(aclSliceHwStatusDir, Pelko::Ptr<Kiv::Dir const>)                       \
   P(shadow, Pelko::Ptr<Qos::Shadow>)                                       \
   P(lagInputConfig, Pelko::Ptr<Lag::Input::Config const>)                  \
   P(lagStatusDir, Pelko::Ptr<Interface::EthLagIntfStatusDir const>)        \
   P(aclConfig, Pelko::Ptr<Acl::Config const>)                              \
   P(bridgingConfig, Pelko::Ptr<Bridging::Config const>)                    \
   P(hwEpochStatus, Pelko::Ptr<HwEpoch::Status const>)                      \
   S(intfToLagMap, Pelko::Ptr<Qos::IntfToLagMap>)                           \
   S(lagPortToLagSubIntfNumMap, Pelko::Ptr<Qos::LagPortToLagSubIntfNumMap>) \
   S(intfToSubIntfNumMap, Pelko::Ptr<Qos::IntfToSubIntfNumMapping>)         \
   S(cosToTcMapConfig, Pelko::Ptr<QosLib::QosMapAssociationConfig>)         \
   S(dscpToTcMapConfig, Pelko::Ptr<QosLib::QosMapAssociationConfig>)        \
   S(expToTcMapConfig, Pelko::Ptr<QosLib::QosMapAssociationConfig>)         \
   P(servicePolicyScheduler, Runa::TaskScheduler*)                          \
   P(intfPolicingHwStatusDir, Pelko::Ptr<Kiv::Dir const>)                   \
   P(ethPhyIntfStatusDir, Pelko::Ptr<Interface::AllEthPhyIntfStatusDir>)    \
   S(subIntfStatusDir, Pelko::Ptr<Interface::SubIntfStatusDir const>)       \
   P(globalIntfConfig, Pelko::Ptr<Interface::GlobalIntfConfig const>)       \
   P(timestampConfig, Pelko::Ptr<PtpTimeSync::TimestampFeatureConfig>)

#define QOS_ROOT_NONE(name, holder)

// What the root is made with besides its name, built with designated
// initialisers.
struct RootInputs {
#define QOS_ROOT_FIELD(name, holder) holder name{};
   QOS_ROOT_ATTRIBUTES(QOS_ROOT_FIELD, QOS_ROOT_NONE)
#undef QOS_ROOT_FIELD
};

class Root : public Pelko::Node {
public:
   using Inputs = RootInputs;

   static Pelko::Ptr<Root> RootIs(Pelko::String const& name, Inputs const& inputs);

   // Stores the name and the inputs; nothing else.
   Root(Pelko::String const& name, Inputs const& inputs);
   ~Root() override;

   Pelko::String const& name() const { return name_; }
   Inputs const& inputs() const { return in_; }

#define QOS_ROOT_GET(name, holder) \
   holder const& name() const {    \
      return in_.name;             \
   }
#define QOS_ROOT_SET(name, holder) \
   holder const& name() const {    \
      return name##_;              \
   }                               \
   void name##Is(holder const& value);
   QOS_ROOT_ATTRIBUTES(QOS_ROOT_GET, QOS_ROOT_SET)
#undef QOS_ROOT_GET
#undef QOS_ROOT_SET

   // Whether the root was made with this name and these inputs (each the
   // same pointer).
   bool madeWith(Pelko::String const& name, Inputs const& inputs) const;

   // How the machines of other subsystems reach the counter poller: bound
   // to the poller the root holds, none while it holds none.
   PolicyMapCountersHandle const& policyMapCounters() const {
      return policyMapCounters_;
   }

   // Children, in declaration order. Each comes with its factory and
   // remover and takes its place in the destructor's order.
   Pelko::Ptr<CoppCounterTobrinTables> const& coppCounterTobrinTables() const {
      return coppCounterTobrinTables_.get();
   }
   Pelko::Ptr<TobrinTableSm> const& tobrinTableSm() const {
      return tobrinTableSm_.get();
   }
   Pelko::Ptr<InputSelectorSm> const& inputSelectorSm() const {
      return inputSelectorSm_.get();
   }
   Pelko::Ptr<CliInputToQosConfigSyncSm> const& cliInputToQosConfigSyncSm() const {
      return cliInputToQosConfigSyncSm_.get();
   }
   Pelko::Ptr<QosAclConfigMergeSm> const& qosAclConfigMergeSm() const {
      return qosAclConfigMergeSm_.get();
   }
   Pelko::Ptr<ConfigSm> const& configSm() const {
      return configSm_.get();
   }
   Pelko::Ptr<PfcClearSm> const& pfcClearSm() const {
      return pfcClearSm_.get();
   }
   Pelko::Ptr<PfcStatusSm> const& pfcStatusSm() const {
      return pfcStatusSm_.get();
   }
   Pelko::Ptr<QosMapStatusSm> const& qosMapStatusSm() const {
      return qosMapStatusSm_.get();
   }
   Pelko::Ptr<CounterPollSm> const& counterPollSm() const {
      return counterPollSm_.get();
   }
   Pelko::Ptr<QosTimestampConfigSm> const& qosTimestampConfigSm() const {
      return qosTimestampConfigSm_.get();
   }

   // Factories: an existing child is kept; otherwise the child is made from
   // the root's attributes and switched on. Each gives the child the slot
   // now holds, so that a caller that keeps nothing needs no header of it.
   Pelko::Ptr<CoppCounterTobrinTables> const& coppCounterTobrinTablesIs();
   // Kept only when it was made with this entity manager; a new one replays
   // the directory of CoPP counter writers into the holder.
   Pelko::Ptr<TobrinTableSm> const& tobrinTableSmIs(
       Pelko::Ptr<Vantor::EntityManager> const& entityManager);
   Pelko::Ptr<InputSelectorSm> const& inputSelectorSmIs();
   Pelko::Ptr<CliInputToQosConfigSyncSm> const& cliInputToQosConfigSyncSmIs();
   Pelko::Ptr<QosAclConfigMergeSm> const& qosAclConfigMergeSmIs();
   // Kept only when it was made with the same root pointer.
   Pelko::Ptr<ConfigSm> const& configSmIs(Root* root);
   Pelko::Ptr<PfcClearSm> const& pfcClearSmIs();
   Pelko::Ptr<PfcStatusSm> const& pfcStatusSmIs();
   // An existing machine takes the control block and restarts nothing.
   Pelko::Ptr<QosMapStatusSm> const& qosMapStatusSmIs(Zun::SmControl const& control);
   // Made from the root's counter configurations, configuration, status,
   // hardware status and slice directories, baseline and QoS ACL
   // configuration; kept without comparing once there is one.
   Pelko::Ptr<CounterPollSm> const& counterPollSmIs();
   Pelko::Ptr<QosTimestampConfigSm> const& qosTimestampConfigSmIs();

   // Removers: take the child out, switch it off and return it (null when
   // there is none).
   Pelko::Ptr<CoppCounterTobrinTables> coppCounterTobrinTablesDel();
   Pelko::Ptr<TobrinTableSm> tobrinTableSmDel();
   Pelko::Ptr<InputSelectorSm> inputSelectorSmDel();
   Pelko::Ptr<CliInputToQosConfigSyncSm> cliInputToQosConfigSyncSmDel();
   Pelko::Ptr<QosAclConfigMergeSm> qosAclConfigMergeSmDel();
   Pelko::Ptr<ConfigSm> configSmDel();
   Pelko::Ptr<PfcClearSm> pfcClearSmDel();
   Pelko::Ptr<PfcStatusSm> pfcStatusSmDel();
   Pelko::Ptr<QosMapStatusSm> qosMapStatusSmDel();
   Pelko::Ptr<CounterPollSm> counterPollSmDel();
   Pelko::Ptr<QosTimestampConfigSm> qosTimestampConfigSmDel();

   // The agent's clean-up before the process stops: the main machines go,
   // the time-stamping machine withdraws its request.
   void doCleanup();

private:
   Pelko::String name_;
   Inputs in_;
#define QOS_ROOT_MEMBER(name, holder) holder name##_{};
   QOS_ROOT_ATTRIBUTES(QOS_ROOT_NONE, QOS_ROOT_MEMBER)
#undef QOS_ROOT_MEMBER

   ChildSlot<CoppCounterTobrinTables> coppCounterTobrinTables_;
   ChildSlot<TobrinTableSm> tobrinTableSm_;
   ChildSlot<InputSelectorSm> inputSelectorSm_;
   ChildSlot<CliInputToQosConfigSyncSm> cliInputToQosConfigSyncSm_;
   ChildSlot<QosAclConfigMergeSm> qosAclConfigMergeSm_;
   ChildSlot<ConfigSm> configSm_;
   ChildSlot<PfcClearSm> pfcClearSm_;
   ChildSlot<PfcStatusSm> pfcStatusSm_;
   ChildSlot<QosMapStatusSm> qosMapStatusSm_;
   ChildSlot<CounterPollSm> counterPollSm_;
   ChildSlot<QosTimestampConfigSm> qosTimestampConfigSm_;
   PolicyMapCountersHandle policyMapCounters_;
};

QOS_EXPORT Pelko::Ptr<Root> rootFactory(Pelko::String const& name, Root::Inputs const& inputs);

}  // namespace Qos::Agent
