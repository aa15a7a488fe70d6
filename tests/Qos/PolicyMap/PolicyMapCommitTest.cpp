// The commit of a policy-map status: what it writes, in which order, and
// what it asks of its owner; the version queue off its path.
#include "tests/Qos/PolicyMap/PolicyMapTestSupport.h"

namespace PolicyMapTest {
namespace {

// Every write of the status and every call of the owner, in one sequence.
class CommitLog : public Pelko::Node {
public:
   // Records into the call list of the host, not into one of its own: that is what puts status
   // writes and owner calls into one order. The host is held by reference and must outlive the
   // log.
   CommitLog(Pelko::Ptr<Qos::PolicyMapStatus> const& status, FakeHost& host)
       : status_(status), host_(host), sub_(this, &record) {
      status_->publisher().subscriberAdd(&sub_, false);
   }
   std::vector<std::string> steps() const { return host_.calls; }

private:
   // The notification names only the attribute, so the value is read back from the status at that
   // moment. This is how cfgChange shows as true and later as false; attributes not named here
   // leave no step.
   static void record(Pelko::Publisher const*, Pelko::Subscriber* sub, Pelko::FieldId attr,
                      void const*, void const*) {
      auto* log = static_cast<CommitLog*>(sub->owner());
      auto const& s = *log->status_;
      using A = Qos::PolicyMapStatus::Attr;
      if (attr == A::version) log->host_.calls.push_back(fmt::format("version {}", s.version()));
      if (attr == A::cfgChange)
         log->host_.calls.push_back(fmt::format("cfgChange {}", s.cfgChange()));
      if (attr == A::shared) log->host_.calls.push_back(fmt::format("shared {}", s.shared()));
      if (attr == A::uniqueId) log->host_.calls.push_back(fmt::format("uniqueId {}", s.uniqueId()));
   }
   Pelko::Ptr<Qos::PolicyMapStatus> status_;
   FakeHost& host_;
   Pelko::Subscriber sub_;
};

class PolicyMapCommitTest : public Fixture {};

TEST_F(PolicyMapCommitTest, CommitWritesVersionFirstAndIdentityLast) {
   struct Case {
      Qos::MapType type;
      bool clears;
   };
   for (Case c :
        {Case{Qos::mapControlPlane_, false}, Case{Qos::mapQos_, true}, Case{Qos::mapPdp_, true}}) {
      auto config = configIs(c.type, "p");
      // The machines are built once, with the control-plane configuration in place; the QoS and
      // PDP policy-maps are added while they run.
      if (typeSms.empty()) build();
      config->sharedIs(true);
      config->uniqueIdIs(2.5);
      CommitLog log(statusOf(c.type, "p"), host);
      // A second commit of the same data writes every signal again.
      for (Pelko::U32 version : {1u, 2u}) {
         // Drops the steps of the round before, so each commit is compared with a full sequence of
         // its own.
         host.calls.clear();
         commit(*config);
         std::vector<std::string> expected{
             fmt::format("version {}", version),          "cfgChange true",  "shared true",
             fmt::format("servicePolicies {} p", c.type), "cfgChange false", "uniqueId 2.5"};
         // Control-plane commits skip this step: they have 7 steps, QoS and PDP commits 8, with
         // the clearing between the identity and the hardware shadow.
         if (c.clears) expected.push_back(fmt::format("clearCounters {} p", c.type));
         expected.push_back(fmt::format("updateHwShadow {} p", c.type));
         EXPECT_EQ(log.steps(), expected) << "map type " << fmt::format("{}", c.type);
      }
   }
}

TEST_F(PolicyMapCommitTest, OnlyTheVersionMarkerCommits) {
   auto config = configIs(Qos::mapQos_, "q");
   build();
   config->sharedIs(true);
   config->uniqueIdIs(3.0);
   // The data written above has no effect until the marker moves: the version is still 0 and
   // shared still false. The two commits then count 1 and 2, though nothing changed between them.
   EXPECT_EQ(versionOf(Qos::mapQos_, "q"), 0u);
   EXPECT_FALSE(statusOf(Qos::mapQos_, "q")->shared());
   commit(*config);
   commit(*config);
   EXPECT_EQ(versionOf(Qos::mapQos_, "q"), 2u);
   EXPECT_TRUE(statusOf(Qos::mapQos_, "q")->shared());
}

TEST_F(PolicyMapCommitTest, ZombieCommitsNothing) {
   auto config = configIs(Qos::mapQos_, "q");
   build();
   // Turned into a zombie after the build, the machine still exists when the marker is written,
   // but must leave the version at 0.
   sm(Qos::mapQos_, "q")->kivDoZombieReactors(true);
   commit(*config);
   EXPECT_EQ(versionOf(Qos::mapQos_, "q"), 0u);
}

// Off the queue's path every commit publishes one more than the status.
TEST_F(PolicyMapCommitTest, OffTheQueuePathEveryCommitPublishes) {
   struct Case {
      char const* what;
      Qos::MapType type;
      bool servicePolicy;
      bool capability;
   };
   // Each case misses one condition of the queue's path: the QoS map type, an input service policy
   // or the hardware capability.
   Case const cases[] = {
       {"control plane", Qos::mapControlPlane_, true, true},
       {"PDP", Qos::mapPdp_, true, true},
       {"QoS without an input service policy", Qos::mapQos_, false, true},
       {"QoS without the capability", Qos::mapQos_, true, false},
   };
   for (Case const& c : cases) {
      // Lets go of the machines of the case before, so that build() starts new ones on this case's
      // inputs. The policy-map is named after the case, so its version counts from 0.
      typeSms.clear();
      auto config = configIs(c.type, c.what);
      aclHwStatus->pmapVersionQueueSupportedIs(c.capability);
      if (c.servicePolicy) {
         host.servicePolicies.insert({c.type, Qos::Direction::directionInput_, c.what});
         // With a QoS service policy of the same name present too, only the map type can keep the
         // control-plane and PDP cases off the queue.
         host.servicePolicies.insert({Qos::mapQos_, Qos::Direction::directionInput_, c.what});
      }
      ack(c.what, 0);
      // The hardware stands at version 0 with an entry that is not valid, and never catches up
      // during the commits; the status must still reach 3 with nothing pending.
      hwEntryIs(c.what)->validIs(false);
      build();
      for (int i = 0; i < 3; ++i) commit(*config);
      EXPECT_EQ(versionOf(c.type, c.what), 3u) << c.what;
      EXPECT_FALSE(sm(c.type, c.what)->commit().hasPendingVersion()) << c.what;
   }
}

}  // namespace
}  // namespace PolicyMapTest
