/*
 * Keeps one child machine per configured named policer and leaves the copying of values to those
 * machines. Start-up and later notifications both go through handleNamedPolicerConfig(), which
 * looks the name up afresh and decides from the entry found whether to make, keep, replace or
 * retire the machine. The identity of the configuration entry, not its values, decides whether a
 * held machine still fits. Status entries that no machine stands for are removed at start-up only.
 */
#include "Qos/Policing/NamedPolicerConfigSm.h"

#include <utility>
#include <vector>

#include "platform/Pelko/Assert.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

Trace::Facility& tracer() {
   static Trace::Facility& f = Trace::facility("QosSm");
   return f;
}

constexpr ChildAttr namedPolicerSmAttr{"namedPolicerSm", "Qos::Agent::NamedPolicerConfigSm"};
// The factory's argument, as its null-argument error names it.
constexpr ChildAttr namedPolicerConfigArg{"namedPolicerConfig", "Qos::Agent::NamedPolicerConfigSm"};

}  // namespace

Pelko::Ptr<NamedPolicerConfigSm> namedPolicerConfigSmFactory(
    Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig,
    Pelko::Ptr<Qos::Status> const& status) {
   return NamedPolicerConfigSm::NamedPolicerConfigSmIs(qosAclConfig, status);
}

NamedPolicerConfigSm::NamedPolicerConfigSm(Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig,
                                           Pelko::Ptr<Qos::Status> status)
    : qosAclConfig_(qosAclConfig), status_(std::move(status)) {
   startUp([&] { handleInitialized(); });
}

NamedPolicerConfigSm::~NamedPolicerConfigSm() {
   tearDown([&] { namedPolicerSmDelAll(); });
}

void NamedPolicerConfigSm::handleInitialized() {
   TRACE_AT(tracer(), 8, "void Qos::Agent::NamedPolicerConfigSm::handleInitialized()");
   PELKO_ASSERT(!initialized());
   initialized_ = true;
   if (qosAclConfig())
      qosAclConfig()->namedPolicerForEach([&](Pelko::String const& name, auto const&) {
         // Read before handleNamedPolicerConfig(), because the machine made there creates the
         // status entry as it starts; read afterwards, a new policer would look old and miss its
         // first version. Without a status every name counts as new, and the version call then
         // finds no entry and does nothing.
         bool const isNew = !status_ || !status_->namedPolicer(name);
         TRACE_AT(tracer(), 8, "Policer {} in config. New: {}", name, isNew);
         handleNamedPolicerConfig(name);
         if (!isNew) return;
         auto const sm = namedPolicerSm(name);
         PELKO_ASSERT_MSG(sm, "nPolicerSm");
         sm->handleNamedPolicerConfigVersion();
      });
   if (status_)
      status_->namedPolicerForEach([&](Pelko::String const& name, auto const&) {
         if (qosAclConfig() && qosAclConfig()->namedPolicer(name)) return;
         TRACE_AT(tracer(), 8, "Policer {} deleted from config.", name);
         status_->namedPolicerDel(name);
      });
   // Runs for new policers too, but their values were just copied, so the comparison finds no
   // difference and raises no second counter.
   namedPolicerSm_.forEach(
       [](Pelko::String const&, NamedPolicerSm& sm) { sm.updateNamedPolicerStatusOnRestart(); });
}

// An entry replaced under its name (not removed first) has its own
// machine; the status entry stays and follows the new entry's values and
// identity.
void NamedPolicerConfigSm::handleNamedPolicerConfig(Pelko::String const& policerName) {
   TRACE_AT(tracer(), 8,
            "void Qos::Agent::NamedPolicerConfigSm::handleNamedPolicerConfig(const String&){}",
            policerName);
   auto const entry = qosAclConfig() ? qosAclConfig()->namedPolicer(policerName) : nullptr;
   if (entry) {
      auto const held = namedPolicerSm(policerName);
      // Same name, other entry object: the old machine is retired without doPrepareToDie(), which
      // would delete the status entry its successor takes over. It has to be retired first, since
      // namedPolicerSmIs() treats a held machine with another entry as an error.
      if (held && held->namedPolicerConfig() != entry) {
         namedPolicerSm_.retire(policerName, noHook,
                                [](NamedPolicerSm& sm) { sm.configSmIs(nullptr); });
         namedPolicerSmIs(entry, status_)->handleNamedPolicerConfigReplaced();
         return;
      }
      namedPolicerSmIs(entry, status_);
      return;
   }
   // The status entry is withdrawn while the machine is still held and can give its name. A
   // configuration that is absent altogether leads here as well, just like a single removed entry.
   if (auto const held = namedPolicerSm(policerName)) held->doPrepareToDie();
   namedPolicerSm_.retire(policerName, noHook, [](NamedPolicerSm& sm) { sm.configSmIs(nullptr); });
}

Pelko::Ptr<NamedPolicerSm> NamedPolicerConfigSm::namedPolicerSmIs(
    Pelko::Ptr<Qos::NamedPolicerConfig const> const& namedPolicerConfig,
    Pelko::Ptr<Qos::Status> const& status) {
   nonNullArg(namedPolicerConfig, namedPolicerConfigArg);
   return namedPolicerSm_.is(
       namedPolicerConfig->policerName(),
       [&](NamedPolicerSm const& sm) {
          return sm.namedPolicerConfig() == namedPolicerConfig && sm.status() == status;
       },
       [&] { return NamedPolicerSm::NamedPolicerSmIs(namedPolicerConfig, status, this); },
       namedPolicerSmAttr);
}

Pelko::Ptr<NamedPolicerSm> NamedPolicerConfigSm::namedPolicerSmDel(Pelko::String const& name) {
   return namedPolicerSm_.del(name);
}

void NamedPolicerConfigSm::namedPolicerSmDelAll() {
   namedPolicerSm_.delAll();
}

}  // namespace Qos::Agent
