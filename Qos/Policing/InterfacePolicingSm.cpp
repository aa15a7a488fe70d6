// The interface-policing machine: construction, the start-up replay, the
// routing of configuration changes to the collaborators that make the
// requests, the response side of the exchange and tear-down.
#include "Qos/Policing/InterfacePolicingSm.h"

#include <fmt/format.h>

#include <utility>

#include "Qos/Policing/InterfacePolicingParts.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {
Pelko::WorkCount requestsMadeCount("Qos::Agent::InterfacePolicingSm requests made");
Pelko::WorkCount entriesVisitedCount("Qos::Agent::InterfacePolicingSm entries visited");
}  // namespace

Pelko::WorkCount const& InterfacePolicingSm::requestsMade() {
   return requestsMadeCount;
}

Pelko::WorkCount& InterfacePolicingSm::entriesVisited() {
   return entriesVisitedCount;
}

Trace::Facility& InterfacePolicingSm::tracer() {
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
      parts_(std::make_unique<Parts>(*this)) {
   startUp([&] {
      handleInitialized();
      parts_->follower.attach(config());
      parts_->keys.configIs(config());
   });
}

InterfacePolicingSm::~InterfacePolicingSm() {
   tearDown([&] {
      parts_->follower.detach();
      parts_->keys.configIs(nullptr);
   });
}

void InterfacePolicingSm::configuredKeysOf(
    Plexa::IntfId const& intf, FunctionRef<void(Qos::IntfPairKey const&, Dir)> fn) const {
   parts_->keys.forEachKeyOf(intf, fn);
}

std::string InterfacePolicingSm::printedForm() const {
   return fmt::format("{}", static_cast<void const*>(this));
}

void InterfacePolicingSm::handleInitialized() {
   TRACE_AT(tracer(), 8, "{}handleInitialized( )", printedForm());
   if (!config())
      TRACE_AT(tracer(), 8, "{}handleInitialized no policing configuration: every status withdrawn",
               printedForm());
   doPolicerProfileSync();
   doPolicerInstanceSync();
   doIntfPolicerSync();
   doIntfPolicerOutputSync();
   doIntfPolicerCpuSync();
   doPriorityGroupInstanceSync();
   handlePolicerPktSizeAdjProfile();
}

void InterfacePolicingSm::doPolicerProfileSync() {
   parts_->profiles.sync();
}

void InterfacePolicingSm::doPolicerInstanceSync() {
   parts_->instances.sync();
}

void InterfacePolicingSm::doIntfPolicerSync() {
   parts_->syncs.doIntfPolicerSync();
}

void InterfacePolicingSm::doIntfPolicerOutputSync() {
   parts_->syncs.doIntfPolicerOutputSync();
}

void InterfacePolicingSm::doIntfPolicerCpuSync() {
   parts_->syncs.doIntfPolicerCpuSync();
}

void InterfacePolicingSm::doPriorityGroupInstanceSync() {
   parts_->groups.sync();
}

void InterfacePolicingSm::handlePolicerPktSizeAdjProfile() {
   parts_->pktSizeAdj.handlePolicerPktSizeAdjProfile();
}

void InterfacePolicingSm::addRequest(InterfacePolicing::CodefRequestPtr const& request) {
   if (!codefConfig()) {
      TRACE_AT(tracer(), 8, "{}addRequest no request set: dropped", printedForm());
      return;
   }
   requestsMadeCount.add();
   codefConfig()->requestIs(request);
}

void InterfacePolicingSm::handleIntfPolicerChange(Qos::IntfPairKey const& key, Dir dir) {
   parts_->intfPolicers.handleIntfPolicerChange(key, dir);
}

void InterfacePolicingSm::handleIntfPolicerDeletion(Qos::IntfPairKey const& key, Dir dir) {
   parts_->intfPolicers.handleIntfPolicerDeletion(key, dir);
}

void InterfacePolicingSm::handleIntfPolicingShadowDeletion(Qos::IntfPairKey const& key, Dir dir) {
   parts_->intfPolicers.handleIntfPolicingShadowDeletion(key, dir);
}

void InterfacePolicingSm::handleProfileConfig(InterfacePolicing::PolicerName const& name,
                                              CurrId currId) {
   parts_->profiles.dispatch(name, currId);
}

void InterfacePolicingSm::handlePolicerInstance(InterfacePolicing::PolicerName const& name,
                                                CurrId currId) {
   parts_->instances.dispatch(name, currId);
}

void InterfacePolicingSm::handlePriorityGroupInstance(InterfacePolicing::PolicerName const& name,
                                                      CurrId currId) {
   parts_->groups.dispatch(name, currId);
}

void InterfacePolicingSm::handleIntfPolicer(Qos::IntfPairKey const& key, Dir dir, CurrId currId) {
   if (currId)
      handleIntfPolicerChange(key, dir);
   else
      handleIntfPolicerDeletion(key, dir);
}

void InterfacePolicingSm::handleProfileConfigChange(InterfacePolicing::PolicerName const& name) {
   parts_->profiles.change(name);
}

void InterfacePolicingSm::handlePolicerInstanceChange(InterfacePolicing::PolicerName const& name) {
   parts_->instances.change(name);
}

void InterfacePolicingSm::handlePriorityGroupInstanceChange(
    InterfacePolicing::PolicerName const& name) {
   parts_->groups.change(name);
}

void InterfacePolicingSm::handleProfileDeletion(InterfacePolicing::PolicerName const& name) {
   parts_->profiles.deletion(name);
}

void InterfacePolicingSm::handlePolicerInstanceDeletion(
    InterfacePolicing::PolicerName const& name) {
   parts_->instances.deletion(name);
}

void InterfacePolicingSm::handlePriorityGroupInstanceDeletion(
    InterfacePolicing::PolicerName const& name) {
   parts_->groups.deletion(name);
}

void InterfacePolicingSm::handlePolicerPktSizeAdjChange(
    InterfacePolicing::PolicerPktSizeAdjProfileName const& name) {
   parts_->pktSizeAdj.handlePolicerPktSizeAdjChange(name);
}

void InterfacePolicingSm::handlePolicerPktSizeAdjProfile(
    InterfacePolicing::PolicerPktSizeAdjProfileName const& name) {
   parts_->pktSizeAdj.handlePolicerPktSizeAdjProfile(name);
}

// The response is looked up by the record itself, never by its contents.
void InterfacePolicingSm::handleIntfPolicingCodefStatus(
    InterfacePolicing::CodefRequestPtr const& request) {
   TRACE_AT(tracer(), 8,
            "void Qos::Agent::InterfacePolicingSm::handleIntfPolicingCodefStatus(const Ptr&): ()");
   if (codefStatus() && codefConfig() && codefStatus()->response(request))
      codefConfig()->requestDel(request);
}

void InterfacePolicingSm::onNotificationActive(bool on) {
   if (!on || !codefStatus() || !codefConfig()) return;
   codefConfig()->requestForEach([&](InterfacePolicing::CodefRequestPtr const& request) {
      if (codefStatus()->response(request)) codefConfig()->requestDel(request);
   });
}

}  // namespace Qos::Agent
