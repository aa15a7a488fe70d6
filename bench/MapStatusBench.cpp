// The map status machine at growing numbers of interfaces: its start-up
// scan and reconciliation per interface, and the cost of one interface
// moving to another map, neither of which may grow with the switch.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Qos/MapStatus/QosMapStatusSm.h"
#include "platform/Kiv/EventLoop.h"

namespace {

using Qos::Agent::QosMapStatusSm;
using Assoc = QosLib::QosMapAssociationConfig;

// n interfaces spread over eight maps of each kind; the outputs hold what
// an earlier run left: every interface, and one stale interface per map.
struct Inputs {
   explicit Inputs(int n) {
      for (int i = 1; i <= n; ++i) {
         Plexa::IntfId const id("Ethernet" + std::to_string(i));
         ids.push_back(id);
         auto const st = status->intfStatusIs(id);
         std::string const k = std::to_string(i % 8);
         st->cosToTcProfileNameIs(Qos::CosToTcProfileName("cos" + k));
         st->dscpToTcMapNameIs(Qos::DscpToTcMapName("dscp" + k));
         st->expToTcProfileNameIs(Qos::ExpToTcProfileName("exp" + k));
         held(cos, "cos" + k, QosLib::QosMapType::cosToTc, id.stringValue());
         held(dscp, "dscp" + k, QosLib::QosMapType::dscpToTc, id.stringValue());
         held(exp, "exp" + k, QosLib::QosMapType::expToTc, id.stringValue());
      }
      for (int k = 0; k < 8; ++k) {
         held(cos, "cos" + std::to_string(k), QosLib::QosMapType::cosToTc, "Ethernet99999");
         held(dscp, "dscp" + std::to_string(k), QosLib::QosMapType::dscpToTc, "Ethernet99999");
      }
   }
   static void held(Pelko::Ptr<Assoc> const& out, std::string const& map, QosLib::QosMapType type,
                    std::string const& id) {
      out->qosMapToIdIs(QosLib::QosMap(map, type))->idIs(id);
   }
   Pelko::Ptr<QosMapStatusSm> build() const {
      auto sm = QosMapStatusSm::QosMapStatusSmIs(status, cos, dscp, exp,
                                                 Zun::SmControl(nullptr, nullptr, {}, 3, 0));
      Kiv::EventLoop::instance().runUntilIdle();
      return sm;
   }

   Pelko::Ptr<Qos::Status> status = Qos::Status::StatusIs("status");
   Pelko::Ptr<Assoc> cos = Assoc::QosMapAssociationConfigIs("cos");
   Pelko::Ptr<Assoc> dscp = Assoc::QosMapAssociationConfigIs("dscp");
   Pelko::Ptr<Assoc> exp = Assoc::QosMapAssociationConfigIs("exp");
   std::vector<Plexa::IntfId> ids;
};

void BM_MapStatusStartUp(benchmark::State& state) {
   auto const n = static_cast<int>(state.range(0));
   for (auto _ : state) {
      state.PauseTiming();
      Kiv::EventLoop::instance().reset();
      auto inputs = std::make_unique<Inputs>(n);
      state.ResumeTiming();
      auto sm = inputs->build();
      state.PauseTiming();
      if (!sm->ready()) state.SkipWithError("the machine did not get ready");
      sm.reset();
      inputs.reset();
      state.ResumeTiming();
   }
   state.counters["perIntf"] = benchmark::Counter(
       n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MapStatusStartUp)->Arg(64)->Arg(4096)->Unit(benchmark::kMillisecond);

// One interface moves its dscp map to another map and back, each of them
// used by an eighth of the interfaces.
void BM_MapStatusOneMapChange(benchmark::State& state) {
   Kiv::EventLoop::instance().reset();
   Inputs inputs(static_cast<int>(state.range(0)));
   auto sm = inputs.build();
   auto const st = inputs.status->intfStatus(inputs.ids.front());
   Qos::DscpToTcMapName const home = st->dscpToTcMapName();
   Qos::DscpToTcMapName const away("dscp0");
   bool moved = false;
   for (auto _ : state) {
      moved = !moved;
      st->dscpToTcMapNameIs(moved ? away : home);
   }
   if (!sm->ready()) state.SkipWithError("the machine did not get ready");
   sm.reset();
}
BENCHMARK(BM_MapStatusOneMapChange)->Arg(64)->Arg(4096);

// The same, one interface after the other, so that each event finds the
// state of its interface cold.
void BM_MapStatusMapChangeRoundRobin(benchmark::State& state) {
   Kiv::EventLoop::instance().reset();
   Inputs inputs(static_cast<int>(state.range(0)));
   auto sm = inputs.build();
   std::vector<Pelko::Ptr<Qos::IntfStatus>> statuses;
   std::vector<Qos::DscpToTcMapName> maps;
   for (auto const& id : inputs.ids) statuses.push_back(inputs.status->intfStatus(id));
   for (int k = 0; k < 8; ++k) maps.emplace_back("dscp" + std::to_string(k));
   std::size_t next = 0;
   std::size_t shift = 1;
   for (auto _ : state) {
      statuses[next]->dscpToTcMapNameIs(maps[(next + 1 + shift) % 8]);
      if (++next == statuses.size()) {
         next = 0;
         ++shift;
      }
   }
   if (!sm->ready()) state.SkipWithError("the machine did not get ready");
   sm.reset();
}
BENCHMARK(BM_MapStatusMapChangeRoundRobin)->Arg(64)->Arg(4096);
}  // namespace
