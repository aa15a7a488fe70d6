// The QoS ACL merge, with n class-maps and n/4 policy-maps in the
// command-line input and a second input holding a quarter of the
// class-maps again: one class-map's match value committed by the command
// line, and every class-map removed in one change. A change must cost what
// it changes, whatever n.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Qos/Agent/QosAclConfigMergeSm.h"
#include "bench/WorkCounts.h"
#include "model/Qos/ClassMapEntities.h"
#include "model/Qos/InputEntities.h"
#include "model/Qos/PolicyMapEntities.h"
#include "platform/Kiv/Dir.h"

namespace {

using Qos::Agent::QosAclConfigMergeSm;

void cmapIs(Qos::Input::AclConfig& input, int i) {
   auto const c = input.cmapTypeIs(Qos::mapQos_)->cmapIs("cm" + std::to_string(i), Qos::mapQos_);
   auto const m = c->matchIs(Qos::ClassMapMatchOption::matchIpAccessGroup_);
   m->strValueIs("acl" + std::to_string(i));
   c->matchIs(Qos::ClassMapMatchOption::matchDscpEcn_)
       ->dscpEcnValueIs()
       ->dscpCollIs({10, 12}, true);
   c->versionIs(1);
}

void pmapIs(Qos::Input::AclConfig& input, int i) {
   auto const p = input.pmapTypeIs(Qos::mapQos_)->pmapIs("pm" + std::to_string(i), Qos::mapQos_);
   for (int k = 0; k < 4; ++k) {
      std::string const cmap = "cm" + std::to_string(4 * i + k);
      p->classActionIs(cmap)->policyActionIs(Qos::ActionType::actionSetDscp_)->valueIs(k);
      p->classPrioIs(static_cast<Pelko::U32>(k + 1))->cmapNameIs(cmap);
   }
   p->versionIs(1);
}

struct Inputs {
   explicit Inputs(int n) {
      for (int i = 0; i < n; ++i) cmapIs(*cli, i);
      for (int i = 0; i < n / 4; ++i) {
         pmapIs(*cli, i);
         cmapIs(*sdk, 4 * i);
      }
      dir->entryIs("sdk", sdk);
   }
   Pelko::Ptr<Kiv::Dir> dir = Kiv::Dir::DirIs("zelSdkConfig");
   Pelko::Ptr<Qos::Input::AclConfig> sdk = Qos::Input::AclConfig::AclConfigIs("sdk");
   Pelko::Ptr<Qos::Input::AclConfig> cli = Qos::Input::AclConfig::AclConfigIs("cli");
   Pelko::Ptr<Qos::QosAclConfig> out = Qos::QosAclConfig::QosAclConfigIs("qosAclConfig");
};

void BM_QosAclMergeCommit(benchmark::State& state) {
   Inputs in(static_cast<int>(state.range(0)));
   auto const sm = QosAclConfigMergeSm::QosAclConfigMergeSmIs(in.dir, in.cli, in.out);
   auto const cmap = in.cli->cmapTypeIs(Qos::mapQos_)->cmap("cm1");
   auto const match = cmap->match(Qos::ClassMapMatchOption::matchIpAccessGroup_);
   int value = 0;
   for (auto _ : state) {
      match->strValueIs("acl" + std::to_string(++value % 2));
      cmap->versionIs(cmap->version() + 1);
   }
   auto const merged =
       Pelko::Ptr<Qos::QosAclConfig const>(in.out)->cmapType(Qos::mapQos_)->cmap("cm1");
   if (!merged || merged->match(Qos::ClassMapMatchOption::matchIpAccessGroup_)->strValue() !=
                      match->strValue())
      state.SkipWithError("the commit did not reach the merged configuration");
}
BENCHMARK(BM_QosAclMergeCommit)->Arg(64)->Arg(1024)->Arg(4096)->Unit(benchmark::kMicrosecond);

// Every class-map of the command line removed in one change, as the host
// applies a change: one removal after the other. It must cost what it
// removes: the time per class-map must not grow with n.
void BM_QosAclMergeRemoveAllClassMaps(benchmark::State& state) {
   int const n = static_cast<int>(state.range(0));
   for (auto _ : state) {
      state.PauseTiming();
      auto in = std::make_unique<Inputs>(n);
      auto const sm = QosAclConfigMergeSm::QosAclConfigMergeSmIs(in->dir, in->cli, in->out);
      auto const type = in->cli->cmapTypeIs(Qos::mapQos_);
      state.ResumeTiming();
      for (int i = 0; i < n; ++i) type->cmapDel("cm" + std::to_string(i));
      state.PauseTiming();
      auto const left =
          Pelko::Ptr<Qos::QosAclConfig const>(in->out)->cmapType(Qos::mapQos_)->cmapSize();
      if (left != std::size_t(n / 4))
         state.SkipWithError("the second input's class-maps must stay");
      in.reset();
      state.ResumeTiming();
   }
   state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_QosAclMergeRemoveAllClassMaps)
    ->Arg(64)
    ->Arg(1000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond);

// Entries one commit merges, and one class-map added and removed.
std::uint64_t mergedByCommits(int n) {
   Inputs in(n);
   auto const sm = QosAclConfigMergeSm::QosAclConfigMergeSmIs(in.dir, in.cli, in.out);
   auto const cmap = in.cli->cmapTypeIs(Qos::mapQos_)->cmap("cm1");
   return Pelko::workOf(Kiv::ConfigMergeSm::entriesMerged(), [&] {
      cmap->versionIs(cmap->version() + 1);
      cmapIs(*in.cli, n);
      in.cli->cmapTypeIs(Qos::mapQos_)->cmapDel("cm" + std::to_string(n));
   });
}

bool const counted =
    QosBench::workCountCheck("QosAclMerge/CommitEntriesMerged", {64, 4096}, mergedByCommits);

}  // namespace
