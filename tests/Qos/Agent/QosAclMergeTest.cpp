// The ACL aggregator and the QoS ACL merge machine copy their inputs into
// their agent-local outputs.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <random>
#include <string>
#include <vector>

#include "Qos/Agent/QosAclConfigMergeSm.h"
#include "model/Qos/ClassMapEntities.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/InputEntities.h"
#include "model/Qos/PolicyMapEntities.h"
#include "platform/Acl/AclConfigAggregatorSm.h"
#include "platform/Acl/AclEntities.h"
#include "platform/Kiv/ReflectionJson.h"
#include "platform/Pelko/WorkCount.h"

namespace {

using Qos::Agent::QosAclConfigMergeSm;

// Records the attribute ids an entity publishes.
struct Recorder : Pelko::Subscriber {
   // Recording starts here, so a test makes its recorder after the set-up writes whose ids it does
   // not want to see.
   explicit Recorder(Kiv::Entity const& e) : Pelko::Subscriber(nullptr, &Recorder::dispatch) {
      e.publisher().subscriberAdd(this, false);
   }
   static void dispatch(Pelko::Publisher const*, Pelko::Subscriber* s, Pelko::FieldId attr,
                        void const*, void const*) {
      // The cast holds because only Recorder's constructor passes this function to the base class.
      static_cast<Recorder*>(s)->ids.push_back(attr);
   }
   // Ids stay in the order of publication with repeats kept, so comparing the whole vector checks
   // order and number as well as content.
   std::vector<Pelko::FieldId> ids;
};

// Only the epoch varies, so one number is enough to tell which input an output ACL came from.
Acl::AclVersion version(Pelko::U32 epoch) {
   return Acl::AclVersion{epoch, 0, 0};
}

// The type and the ACL are made on the way when the input lacks them, so a test can start from an
// empty input.
void aclIs(Acl::Input::Config& input, Acl::AclType type, char const* name, Pelko::U32 epoch) {
   input.configIs(type)->aclIs(name)->currCfgIs(version(epoch));
}

// Gives 0 when the type, the ACL or its current configuration is missing. The inputs therefore use
// epochs from 1 up, and 0 in a check means absent.
Pelko::U32 epochOf(Acl::Config const& out, Acl::AclType type, char const* name) {
   auto t = out.config(type);
   auto acl = t ? t->acl(name) : nullptr;
   return acl && acl->currCfg() ? acl->currCfg()->version().epoch : 0;
}

// Both directory entries hold "shared", with epochs 1 and 3, while "onlyFirst" and "v6" each have
// a single source. The tests tell overriding from plain copying by these numbers.
struct AclAggregatorTest : testing::Test {
   Pelko::Ptr<Kiv::Dir> dir = Kiv::Dir::DirIs("input");
   Pelko::Ptr<Acl::Input::Config> first = Acl::Input::Config::ConfigIs("first");
   Pelko::Ptr<Acl::Input::Config> second = Acl::Input::Config::ConfigIs("second");
   Pelko::Ptr<Acl::Input::Config> cli = Acl::Input::Config::ConfigIs("cli");
   Pelko::Ptr<Acl::Config> out = Acl::Config::ConfigIs("aclConfig");

   // The command-line input is left out of the directory because the machine receives it as an
   // argument of its own.
   AclAggregatorTest() {
      aclIs(*first, Acl::AclType::ip, "shared", 1);
      aclIs(*first, Acl::AclType::ip, "onlyFirst", 2);
      aclIs(*second, Acl::AclType::ip, "shared", 3);
      aclIs(*cli, Acl::AclType::ipv6, "v6", 4);
      dir->entryIs("first", first);
      dir->entryIs("second", second);
   }
   // Each test makes the machine itself, so it decides which input writes belong to the first
   // merge and which arrive as changes.
   Pelko::Ptr<Acl::AclConfigAggregatorSm> make() {
      return Acl::AclConfigAggregatorSm::AclConfigAggregatorSmIs(dir, cli, out);
   }
};

TEST_F(AclAggregatorTest, MergesTheDirectoryInOrderAndTheCommandLineLast) {
   auto sm = make();
   EXPECT_TRUE(sm->notificationActive());
   // The first entry gives epoch 1 and the second gives 3. Merged in that order, the second
   // overwrites the first and 3 remains.
   EXPECT_EQ(epochOf(*out, Acl::AclType::ip, "shared"), 3u) << "the later entry wins";
   EXPECT_EQ(epochOf(*out, Acl::AclType::ip, "onlyFirst"), 2u);
   EXPECT_EQ(epochOf(*out, Acl::AclType::ipv6, "v6"), 4u);

   // Until now the command line had no ACL of this name, so its 9 must displace the directory's 3
   // while the machine is running.
   aclIs(*cli, Acl::AclType::ip, "shared", 9);
   EXPECT_EQ(epochOf(*out, Acl::AclType::ip, "shared"), 9u) << "the command line wins";
}

TEST_F(AclAggregatorTest, FollowsEntriesAclsAndTheirCurrentConfiguration) {
   auto sm = make();
   auto const shared = out->config(Acl::AclType::ip)->acl("shared");
   // Attached after the first merge, so it hears nothing but the updates that follow.
   Recorder onShared(*shared);

   second->configIs(Acl::AclType::ip)->aclIs("shared")->currCfgIs(version(5));
   EXPECT_EQ(epochOf(*out, Acl::AclType::ip, "shared"), 5u);
   // Going from epoch 3 to 5 has to show as a single id. Clearing the old configuration before
   // setting the new one would give more.
   EXPECT_EQ(onShared.ids, std::vector<Pelko::FieldId>{Acl::AclConfig::Attr::currCfg})
       << "a replaced configuration is one change in the output";
   EXPECT_EQ(out->config(Acl::AclType::ip)->acl("shared"), shared) << "updated in place";

   // No input held the mac type until now, so the machine must also notice types that appear later
   // and follow the ACLs in them.
   aclIs(*first, Acl::AclType::mac, "added", 6);
   EXPECT_EQ(epochOf(*out, Acl::AclType::mac, "added"), 6u);

   // No other input holds this ACL, so nothing can take its place and it must leave the output.
   first->configIs(Acl::AclType::ip)->aclDel("onlyFirst");
   EXPECT_FALSE(out->config(Acl::AclType::ip)->acl("onlyFirst"));

   // The output stood at 5 from the second entry. With that entry gone the first one's 1 is what
   // remains, so a removal has to look at the other inputs again.
   dir->entryDel("second");
   EXPECT_EQ(epochOf(*out, Acl::AclType::ip, "shared"), 1u) << "the first entry's ACL shows again";

   // An entity of another type in the directory has to be passed over, leaving the merged result
   // as it was.
   dir->entryIs("notAnInput", Qos::Config::ConfigIs("x"));
   EXPECT_EQ(epochOf(*out, Acl::AclType::ip, "shared"), 1u);
}

TEST_F(AclAggregatorTest, SwitchedOffItCopiesNothingAndCatchesUpWhenOn) {
   auto sm = make();
   // With the machine off it follows nothing, so the write below cannot reach the output; the 0
   // that epochOf then returns means the ACL is absent.
   sm->hasNotificationActiveIs(false);
   EXPECT_EQ(sm->followed(), 0u);
   aclIs(*first, Acl::AclType::ip, "late", 7);
   EXPECT_EQ(epochOf(*out, Acl::AclType::ip, "late"), 0u);
   // Switching on must read the inputs again, since the write of epoch 7 was made while nobody was
   // listening.
   sm->hasNotificationActiveIs(true);
   EXPECT_EQ(epochOf(*out, Acl::AclType::ip, "late"), 7u);
}

TEST_F(AclAggregatorTest, NullInputsGiveAnEmptyOutput) {
   // A null directory and a null command-line input count as inputs without ACLs.
   auto sm = Acl::AclConfigAggregatorSm::AclConfigAggregatorSmIs(nullptr, nullptr, out);
   EXPECT_EQ(out->configSize(), 0u);
   // With a null output there is nowhere to write, yet the machine must still be made and become
   // active.
   auto none = Acl::AclConfigAggregatorSm::AclConfigAggregatorSmIs(dir, cli, nullptr);
   EXPECT_TRUE(none->notificationActive());
}

// QoS ACL inputs.
Pelko::Ptr<Qos::ClassMapConfig> cmapIs(Qos::Input::AclConfig& input, Qos::MapType type,
                                       char const* name) {
   // The type is given twice: once to choose the collection and once for the class map itself.
   return input.cmapTypeIs(type)->cmapIs(name, type);
}

// As in the aggregator's fixture, the sdk input sits in the directory while the command line's is
// handed over separately. Both start empty, so each test states its whole input.
struct QosMergeTest : testing::Test {
   Pelko::Ptr<Kiv::Dir> dir = Kiv::Dir::DirIs("zelSdkConfig");
   Pelko::Ptr<Qos::Input::AclConfig> sdk = Qos::Input::AclConfig::AclConfigIs("sdk");
   Pelko::Ptr<Qos::Input::AclConfig> cli = Qos::Input::AclConfig::AclConfigIs("cli");
   Pelko::Ptr<Qos::QosAclConfig> out = Qos::QosAclConfig::QosAclConfigIs("qosAclConfig");

   QosMergeTest() { dir->entryIs("sdk", sdk); }
   Pelko::Ptr<QosAclConfigMergeSm> make() {
      return QosAclConfigMergeSm::QosAclConfigMergeSmIs(dir, cli, out);
   }
   // Null stands for a missing type as well as a missing class map, so one check covers both. The
   // result is const because only the machine writes the output.
   Pelko::Ptr<Qos::ClassMapConfig const> outCmap(Qos::MapType type, char const* name) const {
      auto t = Pelko::Ptr<Qos::QosAclConfig const>(out)->cmapType(type);
      return t ? t->cmap(name) : nullptr;
   }
};

TEST_F(QosMergeTest, OutputAlwaysHoldsTheThreeMapTypes) {
   // With both inputs null, the types found below can only come from the machine itself.
   auto sm = QosAclConfigMergeSm::QosAclConfigMergeSmIs(nullptr, nullptr, out);
   for (auto type : {Qos::mapControlPlane_, Qos::mapQos_, Qos::mapPdp_}) {
      EXPECT_TRUE(out->cmapType(type)) << static_cast<int>(type);
      EXPECT_TRUE(out->pmapType(type)) << static_cast<int>(type);
   }
   auto full = make();
   cmapIs(*cli, Qos::mapQos_, "c")->versionIs(1);
   // Removing the type from the one input that holds "c" must take the class map away but leave
   // the output's empty type behind.
   cli->cmapTypeDel(Qos::mapQos_);
   EXPECT_TRUE(out->cmapType(Qos::mapQos_));
   EXPECT_FALSE(outCmap(Qos::mapQos_, "c"));
}

TEST_F(QosMergeTest, CopiesClassMapsPolicyMapsPoliciersAndFlagsWithTheCommandLineWinning) {
   auto sdkCmap = cmapIs(*sdk, Qos::mapQos_, "c1");
   // Set on the sdk's entry only. The command line's "c1" leaves its condition alone, so
   // matchConditionAll_ in the output would mean that the two entries had been mixed field by
   // field.
   sdkCmap->matchConditionIs(Qos::ClassMapMatchCondition::matchConditionAll_);
   sdkCmap->versionIs(2);
   cmapIs(*sdk, Qos::mapQos_, "onlySdk")->versionIs(1);
   auto cliCmap = cmapIs(*cli, Qos::mapQos_, "c1");
   cliCmap->versionIs(7);
   auto match = cliCmap->matchIs(Qos::ClassMapMatchOption::matchIpAccessGroup_);
   match->strValueIs("acl1");
   match->cosValueIs("1-3");
   sdk->pmapTypeIs(Qos::mapControlPlane_)->pmapIs("p", Qos::mapControlPlane_)->versionIs(3);
   auto policer = cli->namedPolicerIs("np");
   policer->cirIs(1000);
   // One increment from a new policer gives version 1, the number checked in the output.
   policer->versionInc();
   cli->perIntfCounterIs(true);
   // This flag is set in the sdk input alone and must not reach the output.
   sdk->sviPolicyQosSharingIs(true);

   auto sm = make();
   auto c1 = outCmap(Qos::mapQos_, "c1");
   ASSERT_TRUE(c1);
   EXPECT_EQ(c1->version(), 7u) << "the command line's entry replaces the directory's";
   // This is the untouched condition of the command line's entry: the winning entry is taken
   // whole.
   EXPECT_EQ(c1->matchCondition(), Qos::ClassMapMatchCondition::matchConditionAny_);
   auto outMatch = c1->match(Qos::ClassMapMatchOption::matchIpAccessGroup_);
   ASSERT_TRUE(outMatch);
   EXPECT_EQ(outMatch->strValue(), "acl1");
   ASSERT_TRUE(outMatch->cosValue());
   EXPECT_EQ(outMatch->cosValue()->text(), "1-3");
   EXPECT_TRUE(outCmap(Qos::mapQos_, "onlySdk"));
   auto const pmapType = Pelko::Ptr<Qos::QosAclConfig const>(out)->pmapType(Qos::mapControlPlane_);
   ASSERT_TRUE(pmapType->pmap("p"));
   EXPECT_EQ(pmapType->pmap("p")->version(), 3u);
   auto const outPolicer = Pelko::Ptr<Qos::QosAclConfig const>(out)->namedPolicer("np");
   ASSERT_TRUE(outPolicer);
   EXPECT_EQ(outPolicer->cir(), 1000u);
   EXPECT_EQ(outPolicer->version(), 1u);
   EXPECT_TRUE(out->perIntfCounter());
   EXPECT_FALSE(out->sviPolicyQosSharing()) << "the flags are the command line's";
}

// For a class map the marker is its version. Producers write the data first and the version last,
// and the machine must not show a half-written entry in between.
TEST_F(QosMergeTest, AnEntryIsCopiedAtItsMarkerWithTheDataWrittenFirst) {
   auto cmap = cmapIs(*cli, Qos::mapQos_, "c");
   cmap->versionIs(1);
   auto sm = make();
   auto const outEntry = outCmap(Qos::mapQos_, "c");
   Recorder onEntry(*outEntry);

   cmap->matchConditionIs(Qos::ClassMapMatchCondition::matchConditionAll_);
   cmap->isDisabledIs(true);
   EXPECT_TRUE(onEntry.ids.empty()) << "data without its marker is not copied yet";
   // These two writes make the machine work on something else, and the pending data of "c" must
   // not slip out along with them.
   cmapIs(*cli, Qos::mapQos_, "other")->versionIs(1);
   cli->perIntfCounterIs(true);
   EXPECT_TRUE(onEntry.ids.empty()) << "nor when another entry or a flag is copied";
   cmap->versionIs(2);
   // The input was written as condition, disabled flag, version, while the output publishes the
   // flag first. What matters is that version comes last, so a reader woken by it finds the data
   // already there.
   EXPECT_EQ(onEntry.ids, (std::vector<Pelko::FieldId>{Qos::ClassMapConfig::Attr::isDisabled,
                                                       Qos::ClassMapConfig::Attr::matchCondition,
                                                       Qos::ClassMapConfig::Attr::version}));
   EXPECT_EQ(outEntry->version(), 2u);
   EXPECT_TRUE(outEntry->isDisabled());

   // "pir" is written before "paramChangeVersion" although it sorts after.
   auto policer = sdk->namedPolicerIs("np");
   // This first commit brings the policer into the output, so the recorder can be attached before
   // the change under test.
   policer->versionInc();
   auto const outPolicer = Pelko::Ptr<Qos::QosAclConfig const>(out)->namedPolicer("np");
   ASSERT_TRUE(outPolicer);
   Recorder onPolicer(*outPolicer);
   policer->pirIs(5);
   // A policer has a second marker: this increment commits the new pir without a change of
   // version.
   policer->paramChangeVersionInc();
   EXPECT_EQ(onPolicer.ids,
             (std::vector<Pelko::FieldId>{Qos::NamedPolicerConfig::Attr::pir,
                                          Qos::NamedPolicerConfig::Attr::paramChangeVersion}));
   EXPECT_EQ(outPolicer->pir(), 5u);
}

TEST_F(QosMergeTest, UnchangedInputsRepublishNothing) {
   cmapIs(*cli, Qos::mapQos_, "c")->versionIs(1);
   cli->perIntfCounterIs(true);
   auto sm = make();
   // One recorder each on the output, the type and the entry, so a needless write at any of these
   // levels shows.
   Recorder onOut(*out);
   Recorder onType(*out->cmapType(Qos::mapQos_));
   Recorder onEntry(*outCmap(Qos::mapQos_, "c"));
   cli->perIntfCounterIs(true);
   // Called directly because writing the same flag again may not wake the machine at all.
   sm->handleInputChange();
   EXPECT_TRUE(onOut.ids.empty());
   EXPECT_TRUE(onType.ids.empty());
   EXPECT_TRUE(onEntry.ids.empty());

   // A real change has to be heard; otherwise the empty recorders above might only mean that
   // nothing was listening.
   cli->enablePolicerDropCounterIs(true);
   EXPECT_EQ(onOut.ids,
             std::vector<Pelko::FieldId>{Qos::QosAclConfig::Attr::enablePolicerDropCounter});
}

TEST_F(QosMergeTest, RemovedEntriesAndShrunkenSetsReachTheOutput) {
   auto cmap = cmapIs(*sdk, Qos::mapQos_, "c");
   auto inner = cmap->matchIs(Qos::ClassMapMatchOption::matchL2Params_)->innerVlanValueIs();
   // Two ranges go in, 10 to 20 and the single value 30, so the set can shrink later without
   // becoming empty.
   inner->innerVlanCollIs(Qos::VlanRange{10, 20});
   inner->innerVlanCollIs(Qos::VlanRange{30, 30});
   cmap->versionIs(1);
   auto sm = make();
   // Looks the value up from the output on every call, so no check relies on a nested object
   // obtained before an update.
   auto outInner = [&] {
      return outCmap(Qos::mapQos_, "c")
          ->match(Qos::ClassMapMatchOption::matchL2Params_)
          ->innerVlanValue();
   };
   ASSERT_TRUE(outInner());
   EXPECT_EQ(outInner()->innerVlanCollSize(), 2u);

   // The set goes from two ranges to one. Copying only by adding would leave 10 to 20 in the
   // output.
   inner->innerVlanCollDel(Qos::VlanRange{10, 20});
   cmap->versionIs(2);
   ASSERT_TRUE(outInner());
   EXPECT_EQ(outInner()->innerVlanCollSize(), 1u);
   EXPECT_TRUE(outInner()->innerVlanColl(Qos::VlanRange{30, 30}));

   sdk->cmapTypeIs(Qos::mapQos_)->cmapDel("c");
   EXPECT_FALSE(outCmap(Qos::mapQos_, "c"));
}

// A change reads the entry it changes in each input that holds it, never
// the rest of the configuration.
std::vector<std::uint64_t> entriesMergedPerChange(int cmaps) {
   auto dir = Kiv::Dir::DirIs("zelSdkConfig");
   auto sdk = Qos::Input::AclConfig::AclConfigIs("sdk");
   auto cli = Qos::Input::AclConfig::AclConfigIs("cli");
   auto out = Qos::QosAclConfig::QosAclConfigIs("qosAclConfig");
   dir->entryIs("sdk", sdk);
   for (int i = 0; i < cmaps; ++i) {
      // Both collections grow with the argument, so a machine that reread everything would show it
      // in the counts.
      cmapIs(*cli, Qos::mapQos_, ("c" + std::to_string(i)).c_str())->versionIs(1);
      sdk->pmapTypeIs(Qos::mapQos_)->pmapIs("p" + std::to_string(i), Qos::mapQos_)->versionIs(1);
   }
   // Now "c0" is in both inputs and "c1" in the command line's only, which is what separates the
   // first two counts.
   cmapIs(*sdk, Qos::mapQos_, "c0")->versionIs(1);
   // Made before anything is measured, so the first merge of the whole configuration is not
   // counted.
   auto sm = QosAclConfigMergeSm::QosAclConfigMergeSmIs(dir, cli, out);
   auto const& merged = Kiv::ConfigMergeSm::entriesMerged();
   // Flips the data before raising the version, so each commit carries a real change.
   auto const commit = [](Qos::ClassMapConfig& c) {
      c.isDisabledIs(!c.isDisabled());
      c.versionIs(c.version() + 1);
   };
   auto const type = cli->cmapTypeIs(Qos::mapQos_);
   // A braced list is evaluated from left to right, so "new" is added by the third measurement
   // before the fourth removes it.
   std::vector<std::uint64_t> counts{
       Pelko::workOf(merged, [&] { commit(*type->cmap("c1")); }),
       Pelko::workOf(merged, [&] { commit(*type->cmap("c0")); }),
       Pelko::workOf(merged, [&] { type->cmapIs("new", Qos::mapQos_); }),
       Pelko::workOf(merged, [&] { type->cmapDel("new"); }),
       Pelko::workOf(merged, [&] { sdk->perIntfCounterIs(true); })};
   // The one commit of "c1" turned its flag on, so this shows that the counted work really reached
   // the output.
   EXPECT_TRUE(
       Pelko::Ptr<Qos::QosAclConfig const>(out)->cmapType(Qos::mapQos_)->cmap("c1")->isDisabled());
   return counts;
}

TEST(QosMergeWork, AChangeMergesOnlyWhatItChangesWhateverTheSize) {
   auto const small = entriesMergedPerChange(10);
   // The entry "c1" is read from one input, "c0" from two and "new" from one. A removal with no
   // other holder and a flag read no entry, hence the zeros.
   EXPECT_EQ(small, (std::vector<std::uint64_t>{1, 2, 1, 0, 0}))
       << "commit, commit of an entry both inputs hold, addition, removal, a flag";
   EXPECT_EQ(entriesMergedPerChange(300), small);
}

// Random edits of the inputs, each committed as producers do, leave the
// output equal to what a merge machine started afresh on the final inputs
// writes.
class QosMergeEditor {
public:
   // The command line's input has to come last in the list, because step() moves all the others in
   // and out of the directory.
   QosMergeEditor(Kiv::Dir& dir, std::vector<Pelko::Ptr<Qos::Input::AclConfig>> inputs,
                  unsigned seed)
       : dir_(dir), inputs_(std::move(inputs)), rng_(seed) {}

   // Four names and three types keep the choices few, so inputs often collide on an entry and
   // removals often hit one that exists.
   void step() {
      auto& input = *inputs_[pick(inputs_.size())];
      auto const type = Qos::MapType(pick(3));
      std::string const name = "e" + std::to_string(pick(4));
      switch (pick(9)) {
         case 0:
         case 1: {
            auto c = input.cmapTypeIs(type)->cmapIs(name, type);
            c->matchConditionIs(pick(2) ? Qos::ClassMapMatchCondition::matchConditionAll_
                                        : Qos::ClassMapMatchCondition::matchConditionAny_);
            // The match is always made, then dropped again half the time before the commit, so
            // entries lose matches as well as gain them.
            auto m = c->matchIs(Qos::ClassMapMatchOption::matchIpAccessGroup_);
            m->strValueIs("acl" + std::to_string(pick(3)));
            if (pick(2)) c->matchDel(Qos::ClassMapMatchOption::matchIpAccessGroup_);
            // The marker goes last, as the machine expects; without it the output could rightly
            // lag behind a fresh merge.
            c->versionIs(c->version() + 1);
            break;
         }
         case 2: {
            auto p = input.pmapTypeIs(type)->pmapIs(name, type);
            p->sharedIs(pick(2));
            p->classActionIs("c" + std::to_string(pick(2)));
            p->versionIs(p->version() + 1);
            break;
         }
         case 3: {
            auto np = input.namedPolicerIs(name);
            np->cirIs(pick(1000));
            // Either marker commits the new cir, so both ways are exercised.
            if (pick(2))
               np->versionInc();
            else
               np->paramChangeVersionInc();
            break;
         }
         // Names and types that are not there are tried as well, so removing nothing is also
         // covered.
         case 4:
            if (auto t = input.cmapType(type)) t->cmapDel(name);
            if (auto t = input.pmapType(type)) t->pmapDel(name);
            input.namedPolicerDel(name);
            break;
         case 5:
            if (pick(2))
               input.cmapTypeDel(type);
            else
               input.pmapTypeDel(type);
            break;
         case 6:
            input.perIntfCounterIs(pick(2));
            input.sviPolicyQosSharingIs(pick(2));
            break;
         case 7: {
            // One of the directory's inputs leaves or comes back (last).
            auto const& in = inputs_[pick(inputs_.size() - 1)];
            // An input outside the directory can still be edited by later steps, so it may come
            // back with different content.
            if (dir_.entry(in->name()))
               dir_.entryDel(in->name());
            else
               dir_.entryIs(in->name(), in);
            break;
         }
         default:
            dir_.entryIs("other", Qos::Config::ConfigIs("notAnInput"));
            break;
      }
   }

private:
   // Gives 0 to n - 1, so n must be at least 1: with 0 the subtraction would wrap around.
   unsigned pick(std::size_t n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(rng_); }

   Kiv::Dir& dir_;
   std::vector<Pelko::Ptr<Qos::Input::AclConfig>> inputs_;  // the directory's, then the cli
   // Seeded from outside, so a failing seed and step can be run again with the same edits.
   std::mt19937 rng_;
};

TEST_F(QosMergeTest, RandomCommittedEditsEndWhereAFreshMergeBegins) {
   auto second = Qos::Input::AclConfig::AclConfigIs("second");
   dir->entryIs("second", second);
   // The inputs and the output live on from seed to seed; only the machine and the editor are new.
   // Later seeds thus also test a machine started on an output that is already filled.
   for (unsigned seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      auto sm = make();
      QosMergeEditor editor(*dir, {sdk, second, cli}, seed);
      for (int i = 0; i < 50; ++i) {
         editor.step();
         auto freshOut = Qos::QosAclConfig::QosAclConfigIs("fresh");
         // The fresh machine writes to an output of its own, so it cannot repair the one being
         // tested.
         auto fresh = QosAclConfigMergeSm::QosAclConfigMergeSmIs(dir, cli, freshOut);
         // Compared after each step and not just at the end, so a difference is reported at the
         // edit that caused it.
         ASSERT_EQ(Kiv::entityValueJson(*out), Kiv::entityValueJson(*freshOut))
             << "after step " << i;
      }
   }
}

}  // namespace
