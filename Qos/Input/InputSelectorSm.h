#pragma once
// The input selector: turns the QoS inputs of "qos/input/config" into the
// resolved QoS configuration. It keeps one per-input machine for each input
// of the directory; those machines only notice changes, and every change
// ends in one of the selections, which reads all inputs again and rewrites
// the part of the resolved configuration concerned.
#include <iosfwd>
#include <string>

#include "Qos/Input/InputConfigSm.h"
#include "Qos/Input/InputMerges.h"
#include "Qos/Input/InputSet.h"
#include "Qos/Input/IntfConfigPruning.h"
#include "Qos/Input/IntfSelection.h"
#include "Qos/Input/PolicingSync.h"
#include "Qos/Input/ServicePolicyBacklogSm.h"
#include "Qos/Input/ServicePolicySelection.h"
#include "Qos/Sm/InputRows.h"
#include "Qos/Sm/QosExport.h"
#include "Qos/Sm/SmCollections.h"
#include "Qos/Sm/SmInput.h"
#include "Qos/Sm/SmLifecycle.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/CounterEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "model/Qos/InputEntities.h"
#include "platform/Kiv/Dir.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Runa/TaskScheduler.h"

namespace Qos::Agent {

class InputSelectorSm : public SmLifecycle<InputSelectorSm> {
public:
   using ServicePolicyBacklogSm = Qos::Agent::ServicePolicyBacklogSm;

   // Constructs the selector (which makes the machine of every input and
   // runs the start-up replay) and switches it on. Any input may be absent:
   // an absent directory holds no input, an absent output is not written.
   static Pelko::Ptr<InputSelectorSm> InputSelectorSmIs(
       Pelko::Ptr<Kiv::Dir const> const& inputDir, Pelko::Ptr<Qos::Config> const& config,
       Pelko::Ptr<Qos::Input::Config const> const& cliConfig,
       Pelko::Ptr<Qos::HwConfig const> const& hwConfig,
       Pelko::Ptr<Qos::CounterConfig> const& qosCounterConfig,
       Pelko::Ptr<Qos::HwStatus const> const& hwStatus,
       Runa::TaskScheduler* servicePolicyScheduler);

   InputSelectorSm(Pelko::Ptr<Kiv::Dir const> const& inputDir,
                   Pelko::Ptr<Qos::Config> const& config,
                   Pelko::Ptr<Qos::Input::Config const> const& cliConfig,
                   Pelko::Ptr<Qos::HwConfig const> const& hwConfig,
                   Pelko::Ptr<Qos::CounterConfig> const& qosCounterConfig,
                   Pelko::Ptr<Qos::HwStatus const> const& hwStatus,
                   Runa::TaskScheduler* servicePolicyScheduler);
   ~InputSelectorSm() override;

   Pelko::Ptr<Kiv::Dir const> const& inputDir() const { return inputDir_.get(); }
   Pelko::Ptr<Qos::Config> const& config() const { return config_.get(); }
   Pelko::Ptr<Qos::Input::Config const> const& cliConfig() const { return cliConfig_; }
   Pelko::Ptr<Qos::HwConfig const> const& hwConfig() const { return hwConfig_.get(); }
   Pelko::Ptr<Qos::CounterConfig> const& qosCounterConfig() const { return qosCounterConfig_; }
   Pelko::Ptr<Qos::HwStatus const> const& hwStatus() const { return hwStatus_.get(); }
   Runa::TaskScheduler* servicePolicyScheduler() const { return servicePolicyScheduler_; }
   bool initialized() const { return initialized_; }
   bool inputDirSubscribed() const { return inputDir_.subscribed(); }

   // Switching on and off reaches the per-input machines and the backlog
   // task; the zombie mark is the selector's alone.
   void onNotificationActive(bool active);

   // The start-up replay, once; a second run is a fatal assertion.
   void handleInitialized();
   // handleInput(name) for every entry of the directory, in its order.
   void handleInput();
   // Makes, keeps or retires the machine of the input under the name. An
   // entry that is not a Qos::Input::Config is no input; an input replaced
   // by another entity under the same name retires its machine for a new
   // one.
   void handleInput(std::string const& name);

   // The per-input machines, by input name.
   Pelko::Ptr<InputConfigSm> inputConfigSm(std::string const& name) const {
      return inputConfigSm_.find(name);
   }
   std::size_t inputConfigSmSize() const { return inputConfigSm_.size(); }
   // Takes the machine out and hands it over; nothing else.
   Pelko::Ptr<InputConfigSm> inputConfigSmDel(std::string const& name) {
      return inputConfigSm_.del(name);
   }
   void inputConfigSmDelAll() { inputConfigSm_.delAll(); }

   // The backlog task that chooses service policies, made once by the first
   // handleInput(). The factory answers the task held for the same owner
   // unchanged, whatever its scheduler, priority and name.
   Pelko::Ptr<ServicePolicyBacklogSm> const& servicePolicyBacklogSm() const {
      return servicePolicyBacklogSm_;
   }
   Pelko::Ptr<ServicePolicyBacklogSm> servicePolicyBacklogSmIs(
       Pelko::Ptr<Runa::TaskScheduler> const& taskScheduler, Runa::TaskPriority taskPriority,
       Pelko::String const& taskName, InputSelectorSm* inputSelectorSm);
   // Takes the task out, switched off and without its owner; null when
   // there was none.
   Pelko::Ptr<ServicePolicyBacklogSm> servicePolicyBacklogSmDel();

   InputSet const& inputs() const { return inputs_; }
   IntfConfigPruning& pruning() { return pruning_; }
   IntfSelection& intfSelection() { return intfSelection_; }
   ServicePolicySelection& servicePolicySelection() { return servicePolicySelection_; }
   PolicingSync& policingSync() { return policingSync_; }
   // Set when the selector starts to go, before its input machines do.
   bool tearingDown() const { return tearingDown_; }
   InputMerges& merges() { return merges_; }

   // How the changes of each input reach the selector (defined with their
   // hooks in the selector's unit). The tx-queue merges depend on the
   // hardware's readiness and AQM capabilities, the global cos-to-traffic-
   // class map on its default map: a change of either chooses again, as a
   // start on it would.
   template <class Input>
   struct Route {
      static void deliver(InputSelectorSm& sm, Pelko::FieldId attr, void const* key);
   };

private:
   SmInput<Kiv::Dir const> inputDir_;
   SmInput<Qos::Config> config_;
   Pelko::Ptr<Qos::Input::Config const> cliConfig_;
   SmInput<Qos::HwConfig const> hwConfig_;
   Pelko::Ptr<Qos::CounterConfig> qosCounterConfig_;
   SmInput<Qos::HwStatus const> hwStatus_;
   Runa::TaskScheduler* servicePolicyScheduler_;
   Pelko::Ptr<ServicePolicyBacklogSm> servicePolicyBacklogSm_;
   KeyedChildren<std::string, InputConfigSm> inputConfigSm_;
   bool initialized_ = false;
   bool tearingDown_ = false;

   InputSet inputs_{inputDir_.get()};
   IntfConfigPruning pruning_{inputs_, config_.get()};
   IntfSelection intfSelection_{inputs_, config_.get(), cliConfig_, pruning_};
   ServicePolicySelection servicePolicySelection_{*this};
   PolicingSync policingSync_{config_.get(), cliConfig_, tearingDown_};
   InputMerges merges_{inputs_, config_.get(), cliConfig_, hwStatus_.get(), pruning_};

public:
   using Rows = InputRows<InputRowVia<&InputSelectorSm::inputDir_, Route<Kiv::Dir>>,
                          InputRowVia<&InputSelectorSm::config_, Route<Qos::Config>>,
                          InputRowVia<&InputSelectorSm::hwConfig_, Route<Qos::HwConfig>>,
                          InputRowVia<&InputSelectorSm::hwStatus_, Route<Qos::HwStatus>>>;
};

std::ostream& operator<<(std::ostream& os, InputSelectorSm const* sm);
std::ostream& operator<<(std::ostream& os, InputConfigSm const* sm);

QOS_EXPORT Pelko::Ptr<InputSelectorSm> inputSelectorSmFactory(
    Pelko::Ptr<Kiv::Dir const> const& inputDir, Pelko::Ptr<Qos::Config> const& config,
    Pelko::Ptr<Qos::Input::Config const> const& cliConfig,
    Pelko::Ptr<Qos::HwConfig const> const& hwConfig,
    Pelko::Ptr<Qos::CounterConfig> const& qosCounterConfig,
    Pelko::Ptr<Qos::HwStatus const> const& hwStatus, Runa::TaskScheduler* servicePolicyScheduler);

}  // namespace Qos::Agent
