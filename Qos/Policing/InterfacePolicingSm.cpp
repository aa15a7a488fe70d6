// The interface-policing machine: construction, the start-up replay, the
// routing of configuration changes to the collaborators that make the
// requests, the response side of the exchange and tear-down.
#include "Qos/Policing/InterfacePolicingSm.h"

#include <fmt/format.h>

#include <utility>

#include "Qos/Policing/InterfacePolicingSmCollaborators.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {
// Both counts live at file scope, so they add up over every machine in the process and carry on
// when a machine is built again.
Pelko::WorkCount requestsMadeCount("Qos::Agent::InterfacePolicingSm requests made");
Pelko::WorkCount entriesVisitedCount("Qos::Agent::InterfacePolicingSm entries visited");
}  // namespace

Pelko::WorkCount const& InterfacePolicingSm::requestsMade() {
   return requestsMadeCount;
}

Pelko::WorkCount& PolicingRequestSink::entriesVisited() {
   return entriesVisitedCount;
}

Trace::Facility& PolicingRequestSink::tracer() {
   static Trace::Facility& f = Trace::facility("QosSm");
   return f;
}

Pelko::Ptr<InterfacePolicingSm> InterfacePolicingSm::InterfacePolicingSmIs(Inputs const& inputs) {
   return switchedOn(inputs);
}

Pelko::Ptr<InterfacePolicingSm> interfacePolicingSmFactory(
    InterfacePolicingSm::Inputs const& inputs) {
   return InterfacePolicingSm::InterfacePolicingSmIs(inputs);
}

// The replay has covered every entry when the followers are attached.
InterfacePolicingSm::InterfacePolicingSm(Inputs const& inputs)
    : in_(inputs),
      config_(inputs.config),
      codefStatus_(inputs.codefStatus),
      parts_(std::make_unique<Collaborators>(*this)) {
   // The replay works through parts_, whose collaborators are built on in_, so in_ must stay
   // declared ahead of parts_. The key index gets its configuration last, after the replay and the
   // attaching of the follower.
   startUp([&] {
      handleInitialized();
      parts_->follower.attach(config());
      parts_->keys.configIs(config());
   });
}

InterfacePolicingSm::~InterfacePolicingSm() {
   // Detaching comes first, so the follower is off the entries before the key index gives up its
   // configuration. Both steps need parts_, which is still alive in the destructor's body.
   tearDown([&] {
      parts_->follower.detach();
      parts_->keys.configIs(nullptr);
   });
}

InterfacePolicingEvents& InterfacePolicingSm::events() {
   return *parts_;
}

InterfacePolicingEvents const& InterfacePolicingSm::events() const {
   return *parts_;
}

std::string InterfacePolicingSm::printedForm() const {
   return fmt::format("{}", static_cast<void const*>(this));
}

void InterfacePolicingSm::handleInitialized() {
   TRACE_AT(tracer(), 8, "{}handleInitialized( )", printedForm());
   // A missing configuration is traced but does not end the replay: the syncs below must still
   // run, or old status entries would stay applied.
   if (!config())
      TRACE_AT(tracer(), 8, "{}handleInitialized no policing configuration: every status withdrawn",
               printedForm());
   auto& p = *parts_;
   // Profiles and policer instances go ahead of the interface policers that name them, because
   // IntfPolicerStatus::updateIntfPolicerStatus applies nothing while a named profile or instance
   // is absent from the status.
   p.profiles.sync();
   p.instances.sync();
   p.syncs.doIntfPolicerSync();
   p.syncs.doIntfPolicerOutputSync();
   p.syncs.doIntfPolicerCpuSync();
   p.groups.sync();
   p.pktSizeAdj.handlePolicerPktSizeAdjProfile();
}

void InterfacePolicingSm::addRequest(InterfacePolicing::CodefRequestPtr const& request) {
   // A dropped request is neither counted nor kept for later.
   if (!codefConfig()) {
      TRACE_AT(tracer(), 8, "{}addRequest no request set: dropped", printedForm());
      return;
   }
   requestsMadeCount.add();
   codefConfig()->requestIs(request);
}

// The response is looked up by the record itself, never by its contents.
void InterfacePolicingSm::handleIntfPolicingCodefStatus(
    InterfacePolicing::CodefRequestPtr const& request) {
   TRACE_AT(tracer(), 8,
            "void Qos::Agent::InterfacePolicingSm::handleIntfPolicingCodefStatus(const Ptr&): ()");
   // When the response has gone rather than come, the lookup finds nothing and the request stays
   // in the set.
   if (codefStatus() && codefConfig() && codefStatus()->response(request))
      codefConfig()->requestDel(request);
}

void InterfacePolicingSm::onNotificationActive(bool on) {
   if (!on || !codefStatus() || !codefConfig()) return;
   // Requests are removed while the set is being walked, so the walk must tolerate losing its
   // current entry. Unanswered requests stay.
   codefConfig()->requestForEach([&](InterfacePolicing::CodefRequestPtr const& request) {
      if (codefStatus()->response(request)) codefConfig()->requestDel(request);
   });
}

}  // namespace Qos::Agent
