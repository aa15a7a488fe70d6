// How the counter poller's inputs reach it: each input's generated hooks,
// calling the collaborator that handles the change.
#include "Qos/Counters/CounterPollSmCollaborators.h"

namespace Qos::Agent {

using Dir = InterfacePolicing::PolicerDir;

// Every hook passes a fixed map type or direction on to one of the poller's two clear handlers: a
// map type clears class counters through handleClearCounters, a direction clears policer counters
// through handleClearIntfPolicingCounters.
struct CounterPollSm::CliHooks {
   CounterPollSm& sm;
   void onClearCoppCounters() { sm.handleClearCounters(Qos::MapType::mapControlPlane_); }
   void onClearPolicyQosCounters() { sm.handleClearCounters(Qos::MapType::mapQos_); }
   void onClearPdpCounters() { sm.handleClearCounters(Qos::MapType::mapPdp_); }
   void onClearIntfPolicingCounters() { sm.handleClearIntfPolicingCounters(Dir::policerDirInput_); }
   void onClearIntfOutputPolicingCounters() {
      sm.handleClearIntfPolicingCounters(Dir::policerDirOutput_);
   }
   void onClearIntfControlPlanePolicingCounters() {
      sm.handleClearIntfPolicingCounters(Dir::policerDirCpu_);
   }
};

// Reads policingConfig afresh from the current config at each change and hands it to the poller.
// Without a config the poller is given null, so it does not keep hold of the previous one.
struct CounterPollSm::ConfigHooks {
   CounterPollSm& sm;
   void onPolicingConfig() {
      auto const& config = sm.in_.config;
      sm.policingConfigIs(config ? config->policingConfig() : nullptr);
   }
};

struct CounterPollSm::StatusHooks {
   CounterPollSm& sm;
   void onPerIntfCounter() { sm.parts_->clears.resetPolicyQosCounters(); }
};

// A directory entry added or removed.
struct CounterPollSm::SliceDirHooks {
   // Serves three directories, and passes on only the entry's name. Neither the directory nor
   // whether the entry came or went reaches handleSlice, which has to work from the name alone.
   CounterPollSm& sm;
   void onEntry(std::string const& name) { sm.parts_->shadowSlices.handleSlice(name); }
};

// The three policer collections share one path, entry(), and differ only in the direction they add
// to the key.
struct CounterPollSm::PolicingConfigHooks {
   CounterPollSm& sm;
   void onIntfPolicer(Qos::IntfPairKey const& key) { entry(Dir::policerDirInput_, key); }
   void onIntfPolicerOutput(Qos::IntfPairKey const& key) { entry(Dir::policerDirOutput_, key); }
   void onIntfPolicerCpu(Qos::IntfPairKey const& key) { entry(Dir::policerDirCpu_, key); }
   void entry(Dir dir, Qos::IntfPairKey const& key) {
      // Without a policing config the change is dropped, since the reactors need a config to refer
      // to. The poller's zombie state goes along with the entry.
      if (auto const& config = sm.policingConfig())
         sm.parts_->reactors.handleEntry(*config, dir, key, sm.zombie());
   }
};

// Defined here because it needs the hook structs complete, and they are complete only in this
// unit.
template <class Typed>
void CounterPollSm::Route<Typed>::deliver(CounterPollSm& sm, Pelko::FieldId attr, void const* key) {
   Typed::deliver(sm, attr, key);
}

// These explicit instantiations emit deliver for each input row. Other units cannot instantiate it
// themselves, so a new input needs its own line here.
template struct CounterPollSm::Route<
    InputRow<&CounterPollSm::cliCounterConfig_, CounterPollSm::CliHooks>>;
template struct CounterPollSm::Route<
    InputRow<&CounterPollSm::config_, CounterPollSm::ConfigHooks, Delivery::always>>;
template struct CounterPollSm::Route<InputRow<&CounterPollSm::status_, CounterPollSm::StatusHooks>>;
template struct CounterPollSm::Route<
    InputRow<&CounterPollSm::sliceHwStatusDir_, CounterPollSm::SliceDirHooks>>;
template struct CounterPollSm::Route<
    InputRow<&CounterPollSm::aclSliceHwStatusDir_, CounterPollSm::SliceDirHooks>>;
template struct CounterPollSm::Route<
    InputRow<&CounterPollSm::intfPolicingHwStatusDir_, CounterPollSm::SliceDirHooks>>;
template struct CounterPollSm::Route<InputRow<
    &CounterPollSm::policingConfig_, CounterPollSm::PolicingConfigHooks, Delivery::always>>;

}  // namespace Qos::Agent
