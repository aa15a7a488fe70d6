// The LAG input indexed by LAG.
#include "Qos/Config/LagInputIndex.h"

#include "model/Qos/IntfClassification.h"

namespace Qos::Agent {

namespace {

Plexa::IntfId lagOf(Lag::EthPhyIntfLagConfig const* entry) {
   auto const lag = entry ? entry->lag() : nullptr;
   return lag ? lag->intfId() : Plexa::IntfId();
}

}  // namespace

LagInputIndex::~LagInputIndex() {
   clear();
}

void LagInputIndex::clear() {
   for (auto& [_, p] : ports_) p->sub.unsubscribe();
   ports_.clear();
   members_.clear();
   peers_ = 0;
}

void LagInputIndex::inputIs(Pelko::Ptr<Lag::Input::Config const> const& input) {
   clear();
   input_ = input;
   if (!input_) return;
   input_->phyIntfForEach([&](Plexa::IntfId const& port, auto const&) { portChanged(port); });
}

void LagInputIndex::portChanged(Plexa::IntfId const& port) {
   if (!input_) return;
   auto const entry = input_->phyIntf(port);
   auto it = ports_.find(port);
   if (!entry) {
      if (it == ports_.end()) return;
      lagIs(*it->second, Plexa::IntfId());
      it->second->sub.unsubscribe();
      ports_.erase(it);
      if (Qos::isPeerEthernet(port)) --peers_;
      return;
   }
   if (it == ports_.end()) {
      auto p = std::make_unique<Port>();
      p->index = this;
      p->intf = port;
      p->sub.dispatchIs(&entryDispatch);
      it = ports_.emplace(port, std::move(p)).first;
      if (Qos::isPeerEthernet(port)) ++peers_;
   }
   Port& p = *it->second;
   if (p.entry != entry) {
      p.entry = entry;
      entry->publisher().subscriberAdd(&p.sub, false);
   }
   lagIs(p, lagOf(entry.ptr()));
}

void LagInputIndex::lagIs(Port& p, Plexa::IntfId const& lag) {
   if (p.lag == lag) return;
   if (!p.lag.empty()) {
      auto const m = members_.find(p.lag);
      m->second.erase(p.intf);
      if (m->second.empty()) members_.erase(m);
   }
   p.lag = lag;
   if (!lag.empty()) members_[lag].insert(p.intf);
}

void LagInputIndex::entryDispatch(Pelko::Publisher const*, Pelko::Subscriber* subscriber,
                                  Pelko::FieldId attr, void const*, void const*) {
   if (attr != Lag::EthPhyIntfLagConfig::Attr::lag) return;
   auto& p = *static_cast<Port*>(subscriber->owner());
   p.index->lagIs(p, lagOf(p.entry.ptr()));
}

std::vector<Plexa::IntfId> LagInputIndex::ports(Plexa::IntfId const& lag) const {
   auto const m = members_.find(lag);
   if (m == members_.end()) return {};
   return {m->second.begin(), m->second.end()};
}

}  // namespace Qos::Agent
