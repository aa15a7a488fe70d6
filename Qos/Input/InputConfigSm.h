#pragma once
// The machine that follows one QoS input for the input selector. It decides
// nothing: every change of the input ends in a forwarder, named like the
// selector routine it starts, which traces and calls that routine; the
// routine then reads all inputs again.
#include <string>

#include "Qos/Input/IntfConfigPruning.h"
#include "Qos/Input/IntfSelections.h"
#include "Qos/Input/PolicingReactors.h"
#include "Qos/Sm/InputRows.h"
#include "Qos/Sm/SmCollections.h"
#include "Qos/Sm/SmInput.h"
#include "Qos/Sm/SmLifecycle.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/InputEntities.h"
#include "model/Qos/PolicingEntities.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Plexa/IntfId.h"

namespace Qos::Agent {

class InputSelectorSm;

class InputConfigSm : public SmLifecycle<InputConfigSm> {
public:
   // Constructs the machine (which replays its input) and switches it on.
   static Pelko::Ptr<InputConfigSm> InputConfigSmIs(
       InputSelectorSm* inputSelectorSm, Pelko::Ptr<Qos::Input::Config const> const& inputConfig);

   InputConfigSm(InputSelectorSm* inputSelectorSm,
                 Pelko::Ptr<Qos::Input::Config const> const& inputConfig);
   ~InputConfigSm() override;

   InputSelectorSm* inputSelectorSm() const { return inputSelectorSm_; }
   Pelko::Ptr<Qos::Input::Config const> const& inputConfig() const { return inputConfig_.get(); }
   // The input's name; empty without an input.
   std::string name() const;
   // "InputConfigSm( <name> )::", the start of every line it traces.
   std::string const& printedForm() const { return printedForm_; }
   bool initialized() const { return initialized_; }
   bool subscribed() const { return inputConfig_.subscribed(); }

   // Switching and the zombie mark reach every nested reactor.
   void onNotificationActive(bool active);
   void onZombie(bool zombie);

   // The start-up step of the replay; a second run is a fatal assertion.
   void handleInitialized();
   // The input is leaving: the selections it took part in run again.
   void doPrepareToDie();
   // The input's entry for the interface is leaving: the interface is
   // pruned and every selection of it runs again.
   void doPrepareToDie(Plexa::IntfId intf);
   // The input's per-interface priority changed: every selection of each
   // interface it configures runs again.
   void handleIntfConfigPriority();

   // The reactor of one entry of the input's servicePolicyConfig
   // (ServicePolicyConfigReactor.cpp). Made, it runs the control-plane
   // mirror and queues requests for the interfaces every input lists under
   // its key; each membership change queues one; its departure (zombie
   // mark) reaches the selector's deletion handler.
   class NestedSm_ServicePolicyConfig : public NestedSm<InputConfigSm, Qos::ServicePolicyConfig> {
   public:
      NestedSm_ServicePolicyConfig(Pelko::Ptr<Qos::ServicePolicyConfig const> const& entry,
                                   InputConfigSm* parent);

      // The followed entry's key; the default key without one.
      Qos::ServicePolicyKey key() const;

      void onAttribute(Pelko::FieldId attr, void const* key) override;
      void kiv_handleServicePolicyConfig_clearCountersTime();

   protected:
      // Bound to another entry object under the key: the clear time is
      // copied, and the interfaces of both objects are chosen again.
      void onNotifier() override;
      void onZombie(bool zombie) override;
   };

   Pelko::Ptr<NestedSm_ServicePolicyConfig> servicePolicyConfigIs(
       Pelko::Ptr<Qos::ServicePolicyConfig const> const& entry);
   // Removes the reactor of the key (the deletion handler runs) and answers
   // the entry it followed; null when there was none.
   Pelko::Ptr<Qos::ServicePolicyConfig const> servicePolicyConfigDel(
       Qos::ServicePolicyKey const& key);
   void servicePolicyConfigDelAll();
   NestedSm_ServicePolicyConfig* servicePolicyConfigSm(Qos::ServicePolicyKey const& key) const {
      return servicePolicyConfig_.find(key);
   }

   // Forwarders of the selector's service-policy routines.
   void doFindBestCoppServicePolicyConfig();
   void doUpdateServicePolicyClearCountersTime(Qos::ServicePolicyKey const& key,
                                               Pelko::Duration clearCountersTime);
   void doFindBestServicePolicyConfig(Qos::ServicePolicyKey const& key);
   void doFindBestServicePolicyConfig(Plexa::IntfId intfId, Qos::ServicePolicyKey const& key);
   void handleServicePolicyDeletion(Qos::ServicePolicyKey const& key);

   // The reactor of one entry of the input's intfConfig
   // (IntfConfigReactor.cpp).
   class NestedSm_IntfConfig : public NestedSm<InputConfigSm, Qos::IntfConfig> {
   public:
      // Runs every selection of the entry's interface.
      NestedSm_IntfConfig(Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
                          InputConfigSm* parent);

      ~NestedSm_IntfConfig() override;

      // The followed entry's interface; the empty interface without one.
      Plexa::IntfId intfId() const;
      // The selector's pruning, whose runs the reactors of the entry open;
      // null once the reactor has no owner or the owner no selector.
      IntfConfigPruning* pruning() const;

      // Each attribute a selection follows reaches the per-input machine's
      // forwarder of that selection with the entry's interface.
      void onAttribute(Pelko::FieldId attr, void const* key) override;

      // The reactors of the entry's tx queues, scheduler groups and PFC port
      // configuration (TxQueueConfigReactor.h, SchedulerGroupConfigReactor.h,
      // PfcPortConfigReactor.h). They run the merges of the interface when
      // their entity changes; the interface reactor runs them when children
      // come and go.
      class NestedSm_TxQueueConfig;
      class NestedSm_SchedulerGroupConfig;
      class KivPfcPortConfig;
      Pelko::Ptr<NestedSm_TxQueueConfig> txQueueConfigIs(
          Pelko::Ptr<Qos::TxQueueConfig const> const& cfg);
      Pelko::Ptr<Qos::TxQueueConfig const> txQueueConfigDel(Qos::TxQueue const& txQueue);
      void txQueueConfigDelAll();
      NestedSm_TxQueueConfig* txQueueConfigSm(Qos::TxQueue const& txQueue) const;
      Pelko::Ptr<NestedSm_SchedulerGroupConfig> schedulerGroupConfigIs(
          Pelko::Ptr<Qos::SchedulerGroupConfig const> const& cfg);
      Pelko::Ptr<Qos::SchedulerGroupConfig const> schedulerGroupConfigDel(std::string const& name);
      void schedulerGroupConfigDelAll();
      // Follows the entry's PFC port configuration (null: none); true when
      // the followed one changed.
      bool pfcPortConfigIs(Pelko::Ptr<Pfc::PortConfig const> const& cfg);
      Pelko::Ptr<Pfc::PortConfig const> pfcPortConfigDel();
      KivPfcPortConfig* pfcPortConfigSm() const { return pfcPortConfig_.ptr(); }

      // A followed attribute of the PFC port configuration changed: the
      // interface's PFC port configuration is chosen again.
      void handlePfcPortConfigChange();

      // The entry's tx-queue or scheduler-group collection changed under
      // the key; whether the entry's PFC port configuration is another one.
      void handleTxQueueConfig(Qos::TxQueue const& txQueue);
      void handleSchedulerGroupConfig(std::string const& name);
      void handlePfcPortConfig();

   protected:
      // Bound to another entry object of the interface: every selection of
      // the interface runs again.
      void onNotifier() override;
      // Switches the reactors of the entry's children too.
      void onNotificationActive(bool active) override;
      // The interface clean-up runs in both directions of the switch.
      void onZombie(bool zombie) override;

   private:
      void replay();
      void childrenFollow();

      NestedColl<Qos::TxQueue, NestedSm_TxQueueConfig> txQueueConfig_;
      NestedColl<std::string, NestedSm_SchedulerGroupConfig> schedulerGroupConfig_;
      Pelko::Ptr<KivPfcPortConfig> pfcPortConfig_;
   };

   // Makes the reactor of the entry or re-points the existing one.
   Pelko::Ptr<NestedSm_IntfConfig> intfConfigIs(Pelko::Ptr<Qos::IntfConfig const> const& cfg);
   // Removes the reactor of the interface (its clean-up runs) and answers
   // the entry it followed; null when there was none.
   Pelko::Ptr<Qos::IntfConfig const> intfConfigDel(Plexa::IntfId const& intf);
   void intfConfigDelAll();
   NestedSm_IntfConfig* intfConfigSm(Plexa::IntfId const& intf) const {
      return intfConfig_.find(intf);
   }
   std::size_t intfConfigSmSize() const { return intfConfig_.size(); }

   // The reactor of one entry of the input's ecnIntfCounterConfig
   // (EcnIntfCounterConfigReactor.h).
   class NestedSm_EcnIntfCounterConfig;
   Pelko::Ptr<NestedSm_EcnIntfCounterConfig> ecnIntfCounterConfigIs(
       Pelko::Ptr<Qos::EcnIntfCounterConfig const> const& cfg);
   Pelko::Ptr<Qos::EcnIntfCounterConfig const> ecnIntfCounterConfigDel(Plexa::IntfId const& intf);
   void ecnIntfCounterConfigDelAll();
   NestedSm_EcnIntfCounterConfig* ecnIntfCounterConfigSm(Plexa::IntfId const& intf) const;

   // The forwarders of every selection and merge of the interface, in the
   // interface reactor's order, as one run.
   void selectAll(Plexa::IntfId intf);
   // The selector's pruning, whose runs the machine's reactions open; null
   // without a selector.
   IntfConfigPruning* pruning() const;

   // The forwarders of the merges (InputConfigSmForwarders.cpp).
   void doFindBestIntfTxQueueConfig(Plexa::IntfId intf);
   void doFindBestIntfTxQueueConfig();
   void doFindBestIntfSchedulerGroupConfig(Plexa::IntfId intf);
   void doFindBestIntfSchedulerGroupConfig();
   void doFindBestPfcPortConfig(Plexa::IntfId intf);
   void doFindBestPfcPortConfig();
   void doFindBestEcnIntfQueueCounterConfig(Plexa::IntfId intf);
   void doFindBestEcnIntfQueueCounterConfig();
   void doFindBestCosToTcMap();

   // The per-interface selections (IntfSelections.h), and the forwarder of
   // each: it traces its line in the machine's printed form and runs the
   // selector's routine of the same name.
   enum class Selection {
#define QOS_INPUT_SELECTION_ID(attribute, Hook, routine, trace, level) attribute,
      QOS_INPUT_INTF_SELECTIONS(QOS_INPUT_SELECTION_ID)
#undef QOS_INPUT_SELECTION_ID
   };
   void select(Selection selection, Plexa::IntfId intf);

   // The input's policing configuration and its reactors.
   PolicingReactors& policing() {
      return policing_;
   }
   PolicingReactors const& policing() const {
      return policing_;
   }
   // The policing input follows `policing` (null: none) from here on; false
   // when it follows that one already. The reactors are policing()'s.
   bool policingFollowedIs(Pelko::Ptr<Qos::PolicingConfig const> const& policing) {
      return inputIs(policingConfig_, policing);
   }
   Pelko::Ptr<Qos::PolicingConfig const> const& policingConfig() const {
      return policingConfig_.get();
   }

   // How the changes of each input reach the machine (InputConfigSm.cpp):
   // the collections and the policing configuration are followed whatever
   // the mark, the priorities and the global map not by a zombie.
   template <class Input>
   struct Route {
      static void deliver(InputConfigSm& sm, Pelko::FieldId attr, void const* key);
   };

private:
   void handleIntfConfig(Plexa::IntfId const& intf);
   void handleServicePolicyConfig(Qos::ServicePolicyKey const& key);
   void handleEcnIntfCounterConfig(Plexa::IntfId const& intf);

   InputSelectorSm* inputSelectorSm_;
   SmInput<Qos::Input::Config const> inputConfig_;
   std::string printedForm_;
   NestedColl<Plexa::IntfId, NestedSm_IntfConfig> intfConfig_;
   NestedColl<Qos::ServicePolicyKey, NestedSm_ServicePolicyConfig> servicePolicyConfig_;
   SmInput<Qos::PolicingConfig const> policingConfig_;
   PolicingReactors policing_{*this};
   NestedColl<Plexa::IntfId, NestedSm_EcnIntfCounterConfig> ecnIntfCounterConfig_;
   bool initialized_ = false;

public:
   using Rows = InputRows<InputRowVia<&InputConfigSm::inputConfig_, Route<Qos::Input::Config>>,
                          InputRowVia<&InputConfigSm::policingConfig_, Route<Qos::PolicingConfig>>>;
};

}  // namespace Qos::Agent
