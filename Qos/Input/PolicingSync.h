#pragma once
// Keeps the policing configuration of the resolved configuration equal to
// the command line's: policing is not chosen by priority, so only the
// command-line input supplies records. Every input's machine reports the
// events of its own policing records (a commit marker written, a record
// gone), and each report makes the routine concerned look at the command
// line's record of that key again. Records are written data first and
// their `uniqueId` last, so that readers of the output react to complete
// records.
#include <cstdint>
#include <optional>

#include "model/InterfacePolicing/PolicingEntriesEntities.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/InputEntities.h"
#include "model/Qos/PolicingEntities.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/WorkCount.h"

namespace Qos::Agent {

class PolicingSync {
public:
   // tearingDown: set by the selector when it starts to go; from then on no
   // record is deleted, so that the output stays for the next start.
   PolicingSync(Pelko::Ptr<Qos::Config> const& config,
                Pelko::Ptr<Qos::Input::Config const> const& cliConfig, bool const& tearingDown)
       : config_(config), cliConfig_(cliConfig), tearingDown_(tearingDown) {}

   // Makes the output policing configuration and reconciles every family
   // with the command line's; without a command-line policing configuration
   // the output is emptied.
   void doInterfacePolicingQosConfigSync();

   // One family each: copy one record from the command line (a record it
   // lacks is deleted instead), delete one record, reconcile all of them.
   // A deletion reported while the command line still configures the key
   // leaves the output record alone.
   void handlePolicerProfileConfigChange(InterfacePolicing::PolicerName const& name);
   void handlePolicerProfileDeletion(InterfacePolicing::PolicerName const& name);
   void doPolicerProfileQosConfigSync();

   void handlePolicerInstanceChange(InterfacePolicing::PolicerName const& name);
   void handlePolicerInstanceDeletion(InterfacePolicing::PolicerName const& name);
   void doPolicerInstanceQosConfigSync();

   // Reached only while the priority-group toggle is on; the sync tests it.
   void handlePriorityGroupInstanceChange(InterfacePolicing::PolicerName const& name);
   void handlePriorityGroupInstanceDeletion(InterfacePolicing::PolicerName const& name);
   void doPriorityGroupInstanceQosConfigSync();

   // Interface policers of one direction: a copy replaces the output entry
   // (the old one leaves first), so its clear time starts at the default.
   void doFindBestIntfPolicerConfig(Qos::IntfPairKey const& key, InterfacePolicing::PolicerDir dir);
   void handleIntfPolicerDeletion(Qos::IntfPairKey const& key, InterfacePolicing::PolicerDir dir);
   void handleIntfPolicerCountersClear(Qos::IntfPairKey const& key,
                                       InterfacePolicing::PolicerDir dir);
   void doIntfPolicerQosConfigSync();
   void doIntfPolicerOutputQosConfigSync();
   void doIntfPolicerCpuQosConfigSync();

   // Packet-size adjustment profiles carry no commit marker: every change
   // of the value is copied.
   void handlePolicerPktSizeAdjChange(InterfacePolicing::PolicerPktSizeAdjProfileName const& name);
   void handlePolicerPktSizeAdjProfile(InterfacePolicing::PolicerPktSizeAdjProfileName const& name);
   void doPolicerPktSizeAdjProfileQosConfigSync();

   // An input's record was met with its `uniqueId` already written: the
   // command line's record of the key is copied when the output lacks it
   // or holds another `uniqueId`.
   template <class F>
   void reconcile(typename F::Key const& key);

   // The command line's policing configuration; null without one.
   Pelko::Ptr<Qos::PolicingConfig const> cliPolicing() const;
   // The output's; null before the first sync or without an output.
   Pelko::Ptr<Qos::PolicingConfig> outPolicing() const;

   // The records the reconciling walks of every family look at.
   static Pelko::WorkCount& recordsVisited();

private:
   // Everything the walks of the families read, as far as it can change:
   // the two configurations (held, so that another one cannot take the
   // place of a gone one unseen) with the count of every write below each,
   // the toggle the families read and whether the selector is going.
   struct Inputs {
      Pelko::Ptr<Qos::PolicingConfig const> cli;
      std::uint64_t cliWrites = 0;
      Pelko::Ptr<Qos::PolicingConfig const> out;
      std::uint64_t outWrites = 0;
      bool priorityGroups = false;
      bool tearingDown = false;
      bool operator==(Inputs const&) const = default;
   };
   Inputs inputsNow() const;
   // The walks of every family; false when one of them had to act.
   bool syncFamilies();
   // What the walks write when they find nothing to do.
   void traceSettledFamilies() const;

   template <class F>
   void change(typename F::Key const& key);
   template <class F>
   void deletion(typename F::Key const& key);
   template <class F>
   void syncAll();
   template <class F>
   void clearAll(Qos::PolicingConfig& out);

   Pelko::Ptr<Qos::Config> const& config_;
   Pelko::Ptr<Qos::Input::Config const> const& cliConfig_;
   bool const& tearingDown_;
   // What the walks read when they last found nothing to do: while it all
   // stays the same, they would find nothing again, so they are left out.
   std::optional<Inputs> settled_;
   // Changes and deletions the walks made or asked for.
   std::uint64_t acted_ = 0;
};

// The toggle "jvdPriorityGroupPolicer": priority-group instances and the
// maximum rates of profiles are copied only while it is on.
bool priorityGroupPolicerOn();

}  // namespace Qos::Agent
