// A policy-map follows the status of every class-map its class actions
// use: a version of it commits the policy-map, and its counter entries and
// enabled flag stand exactly while it is followed.
#include "Qos/PolicyMap/PolicyMapClassMaps.h"
#include "Qos/PolicyMap/PolicyMapClassSm.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/PolicyMap/PolicyMapClassTestSupport.h"

namespace PolicyMapTest {
namespace {

using Qos::Direction;

// Drives a policy-map machine with class actions on one side and class-map statuses on the other,
// and checks what it publishes for each class. A class is followed when both sides name it,
// whichever comes first. A new version of a followed status, its replacement or its removal
// commits the policy-map, while its arrival or the loss of the class action does not. Removal
// takes effect in two stages, so those tests call run() before they look at the result. Class
// actions written before build() are met at start-up, later ones as changes.
class PolicyMapClassMapTrackingTest : public Fixture {
protected:
   // The entry of each map type has to stand before cmapStatusIs(), which goes through
   // cmapType(type) to reach it.
   PolicyMapClassMapTrackingTest() {
      for (auto type : mapTypes) status->cmapTypeIs(type);
   }
   Pelko::Ptr<Qos::ClassMapStatus> cmapStatusIs(Qos::MapType type, std::string const& name) {
      return status->cmapType(type)->cmapIs(name, type);
   }
   // Followed, with its counters and flag, or none of them.
   void expectFollowed(Qos::MapType type, std::string const& pmap, std::string const& cmap,
                       bool followed) {
      auto s = statusOf(type, pmap);
      EXPECT_EQ(sm(type, pmap)->classMaps().pmapClassSm(cmap) != nullptr, followed) << cmap;
      EXPECT_EQ(s->cmapEnabled(cmap) != nullptr, followed) << cmap;
      EXPECT_EQ(s->cmapCounters(Qos::CounterKey{cmap, Direction::directionInput_}) != nullptr,
                followed);
      // Control-plane policy-maps get input counters only: a followed class there expects the
      // input entry and no output entry, while the other map types expect both.
      EXPECT_EQ(s->cmapCounters(Qos::CounterKey{cmap, Direction::directionOutput_}) != nullptr,
                followed && type != Qos::mapControlPlane_);
   }
};

TEST_F(PolicyMapClassMapTrackingTest, FollowedWhileBothTheClassActionAndTheStatusStand) {
   for (auto type : mapTypes) {
      auto config = configIs(type, "p");
      config->classActionIs("c1");
      cmapStatusIs(type, "c1");
      // A status with no class action that names it, so it must stay unfollowed after build().
      cmapStatusIs(type, "unused");
   }
   build();
   for (auto type : mapTypes) {
      SCOPED_TRACE(fmt::format("{}", type));
      auto config = qosAclConfig->pmapType(type)->pmap("p");
      VersionLog log(statusOf(type, "p"));
      expectFollowed(type, "p", "c1", true);
      expectFollowed(type, "p", "unused", false);

      // The reverse of c1, which had both sides before the start: here the class action stands
      // alone first, and the status that comes later completes the pair.
      config->classActionIs("c2");
      expectFollowed(type, "p", "c2", false);
      cmapStatusIs(type, "c2");
      expectFollowed(type, "p", "c2", true);
      EXPECT_TRUE(log.versions().empty()) << "a status that comes does not commit";

      // The status of c2 still stands, so the loss of the class action alone ends the following.
      // The check comes with no run() between, so the entries must go at once.
      config->classActionDel("c2");
      expectFollowed(type, "p", "c2", false);
      EXPECT_TRUE(log.versions().empty()) << "nor does a class action that goes";
   }
}

TEST_F(PolicyMapClassMapTrackingTest, EveryVersionOfAFollowedStatusCommits) {
   auto config = configIs(Qos::mapQos_, "p");
   config->classActionIs("c1");
   auto c1 = cmapStatusIs(Qos::mapQos_, "c1");
   auto other = cmapStatusIs(Qos::mapQos_, "other");
   build();
   VersionLog log(statusOf(Qos::mapQos_, "p"));
   c1->versionIs(1);
   c1->versionIs(2);
   // No class action uses this one, so its version must add nothing: three versions are written
   // and the log holds two commits, 1 and 2.
   other->versionIs(1);
   EXPECT_EQ(log.versions(), (std::vector<Pelko::U32>{1, 2}));
}

TEST_F(PolicyMapClassMapTrackingTest, AStatusThatGoesCommitsBeforeItsEntriesGo) {
   auto config = configIs(Qos::mapQos_, "p");
   config->classActionIs("c1");
   cmapStatusIs(Qos::mapQos_, "c1");
   build();
   auto s = statusOf(Qos::mapQos_, "p");
   // Starts false, so it turns true only if a version is published while the enabled flag of c1 is
   // still in the status.
   bool enabledAtCommit = false;
   VersionLog log(s);
   struct Probe : Pelko::Node {
      Pelko::Ptr<Qos::PolicyMapStatus> s;
      bool* seen;
      Pelko::Subscriber sub{this, &on};
      static void on(Pelko::Publisher const*, Pelko::Subscriber* sub, Pelko::FieldId attr,
                     void const*, void const*) {
         auto* p = static_cast<Probe*>(sub->owner());
         if (attr == Qos::PolicyMapStatus::Attr::version) *p->seen = p->s->cmapEnabled("c1");
      }
   };
   auto probe = Pelko::make<Probe>();
   probe->s = s;
   probe->seen = &enabledAtCommit;
   s->publisher().subscriberAdd(&probe->sub, false);
   status->cmapType(Qos::mapQos_)->cmapDel("c1");
   // The removal is finished in the event loop; the commit and the loss of the entries are checked
   // after it.
   run();
   EXPECT_EQ(log.versions(), std::vector<Pelko::U32>{1});
   EXPECT_TRUE(enabledAtCommit);
   expectFollowed(Qos::mapQos_, "p", "c1", false);
   // The probe writes through a plain pointer to a local of this test, so it leaves the publisher
   // before that local goes.
   probe->sub.unsubscribe();
}

// The statuses one change removes leave together once it is complete: one
// commit, at which every one of them is still in the status; one that came
// back in the same change stays followed, on its new status.
TEST_F(PolicyMapClassMapTrackingTest, TheStatusesOneChangeRemovesCommitOnce) {
   auto config = configIs(Qos::mapQos_, "p");
   std::vector<std::string> const names{"c1", "c2", "c3", "back"};
   for (auto const& name : names) {
      config->classActionIs(name);
      cmapStatusIs(Qos::mapQos_, name);
   }
   build();
   auto s = statusOf(Qos::mapQos_, "p");
   VersionLog log(s);
   // Takes the number of enabled flags at each commit, which shows both how many commits there
   // were and whether an entry had already gone.
   std::vector<std::size_t> enabledAtCommits;
   struct Probe : Pelko::Node {
      Pelko::Ptr<Qos::PolicyMapStatus> s;
      std::vector<std::size_t>* seen;
      Pelko::Subscriber sub{this, &on};
      static void on(Pelko::Publisher const*, Pelko::Subscriber* sub, Pelko::FieldId attr,
                     void const*, void const*) {
         auto* p = static_cast<Probe*>(sub->owner());
         if (attr == Qos::PolicyMapStatus::Attr::version)
            p->seen->push_back(p->s->cmapEnabledSize());
      }
   };
   auto probe = Pelko::make<Probe>();
   probe->s = s;
   probe->seen = &enabledAtCommits;
   s->publisher().subscriberAdd(&probe->sub, false);
   for (auto const& name : names) status->cmapType(Qos::mapQos_)->cmapDel(name);
   // Comes before run(), so for "back" the removal and the return belong to one change, while c1,
   // c2 and c3 stay removed.
   auto const back = cmapStatusIs(Qos::mapQos_, "back");
   run();
   probe->sub.unsubscribe();
   // Two commits, one for the replaced "back" and one for the three that leave. Both see 4 flags,
   // as c1, c2 and c3 lose theirs only after the commit; a commit for each removal would give more
   // than two values.
   EXPECT_EQ(enabledAtCommits, (std::vector<std::size_t>{4, 4}));
   EXPECT_EQ(log.versions(), (std::vector<Pelko::U32>{1, 2}))
       << "the status that came back commits as a replaced one does, and the leave once";
   for (auto const& name : {"c1", "c2", "c3"}) expectFollowed(Qos::mapQos_, "p", name, false);
   expectFollowed(Qos::mapQos_, "p", "back", true);
   // Being followed is not enough: the follower must hold the new object, not the one removed
   // under the same name.
   EXPECT_EQ(sm(Qos::mapQos_, "p")->classMaps().pmapClassSm("back")->followed(), back);
}

TEST_F(PolicyMapClassMapTrackingTest, AStatusReplacedUnderItsNameIsFollowedAnew) {
   auto config = configIs(Qos::mapQos_, "p");
   config->classActionIs("c1");
   auto old = cmapStatusIs(Qos::mapQos_, "c1");
   build();
   VersionLog log(statusOf(Qos::mapQos_, "p"));
   // Made with another map type: the factory replaces the entry.
   auto typeStatus = status->cmapType(Qos::mapQos_);
   // Removed and made again with no run() between, so the name stands for a new object while the
   // test still holds the old one.
   typeStatus->cmapDel("c1");
   auto replaced = typeStatus->cmapIs("c1", Qos::mapQos_);
   ASSERT_NE(old.ptr(), replaced.ptr());
   // The commits of the replacement itself are taken as the base, so the checks below count only
   // what each later version adds.
   auto const afterReplace = log.versions().size();
   EXPECT_EQ(sm(Qos::mapQos_, "p")->classMaps().pmapClassSm("c1")->followed().ptr(),
             replaced.ptr());
   // Writing to the object that was replaced shows that the follower has let go of it and not
   // merely added the new one.
   old->versionIs(7);
   EXPECT_EQ(log.versions().size(), afterReplace) << "the old object is no longer followed";
   replaced->versionIs(1);
   EXPECT_EQ(log.versions().size(), afterReplace + 1);
   expectFollowed(Qos::mapQos_, "p", "c1", true);
}

// The follower of a class-map status writes its entries as it comes,
// follows versions and goes.
TEST_F(PolicyMapClassMapTrackingTest, FollowersTraceTheirEntries) {
   auto config = configIs(Qos::mapQos_, "p");
   config->classActionIs("c1");
   build();
   // Starts after build(), when c1 has a class action but no status yet, so the first follower
   // line captured is the one for the status that comes next.
   Trace::CaptureSink capture("QosSm/8");
   auto const c1 = cmapStatusIs(Qos::mapQos_, "c1");
   c1->versionIs(2);
   status->cmapType(Qos::mapQos_)->cmapDel("c1");
   run();
   std::vector<std::string> lines;
   for (auto const& t : capture.texts("QosSm"))
      if (t.rfind("PolicyMapClassSm", 0) == 0) lines.push_back(t);
   // Compares the whole list in order, so a follower made twice or a version handled twice would
   // fail as well as a missing line.
   EXPECT_EQ(lines, (std::vector<std::string>{
                        "PolicyMapClassSm( p, c1 )::handleInitialized",
                        "PolicyMapClassSm( p, c1 )::handleClassMapStatusVersion",
                        "PolicyMapClassSm( p, c1 )::doPrepareToDie( true )",
                    }));
}

}  // namespace
}  // namespace PolicyMapTest
