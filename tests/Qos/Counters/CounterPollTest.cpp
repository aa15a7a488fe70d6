// The poller's frame: the start-up pass, the poll timer on the agent's
// clock, the command line's clear requests and how they are routed, the
// inputs it may lack, switching and tear-down.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Counters/CounterTestSupport.h"
#include "tests/Qos/Counters/WriteCount.h"
#include "tests/support/HoldsLines.h"

namespace {

using namespace QosTest;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// The hardware counts 10, 20 and 30 over three ticks while hwInitialized is false, and none of it
// is folded. The first poll after initialisation takes the whole 30 in one step, so growth during
// the wait is late but not lost.
TEST_F(CounterTest, UntilTheHardwareIsInitialisedTicksOnlyReArm) {
   hwStatus->hwInitializedIs(false);
   pmap(qos, "pm");
   auto const c = cls(qos, "pm", "c1");
   auto const hw = hwClass(*aclSlice("s0"), qos, "pm", "c1");
   start();
   EXPECT_TRUE(poller->initialized());
   for (int i = 1; i <= 3; ++i) {
      hw->outCountIs(10 * i);
      // Checked before each poll, so from the second pass on it shows that the tick before it
      // re-armed the timer although it folded nothing.
      EXPECT_EQ(poller->timer()->timeMin(), now() + 10);
      poll();
      EXPECT_EQ(qosCounterConfig->pmapCounterUpdateRequestTime(), 0) << "nothing requested";
      EXPECT_EQ(qosCounterConfig->intfPolicingCounterUpdateRequestTime(), 0);
      EXPECT_EQ(c->outCount(), 0u) << "nothing folded";
   }
   hwStatus->hwInitializedIs(true);
   poll();
   EXPECT_EQ(c->outCount(), 30u);
}

TEST_F(CounterTest, StartUpFoldsWithTheStartUpRulesThenPollsAtOnce) {
   pmap(qos, "pm");
   // The capture has to exist before start(), because the lines looked for are traced while the
   // poller starts.
   Trace::CaptureSink capture("QosSm/8-9");
   start();
   // Read after start(), so request times equal to t show that the first poll did not wait out a
   // period.
   auto const t = now();
   EXPECT_EQ(qosCounterConfig->pmapCounterUpdateRequestTime(), t);
   EXPECT_EQ(qosCounterConfig->intfPolicingCounterUpdateRequestTime(), t);
   EXPECT_EQ(qosCounterConfig->intfOutputPolicingCounterUpdateRequestTime(), t);
   EXPECT_EQ(qosCounterConfig->intfControlPlanePolicingCounterUpdateRequestTime(), t);
   // The ignoreVersion value tells the two folds apart: true for the start-up pass, false for the
   // poll that handleTimer runs. Both update the bytes.
   EXPECT_THAT(
       capture.texts("QosSm"),
       holdsLines({"void Qos::Agent::CounterPollSm::handleInitialized(): ",
                   testing::EndsWith("mapType: mapQos_ updateBytes: true ignoreVersion: true"),
                   "CounterPollSm::handleTimer",
                   StartsWith("CounterPollSm::handleTimer pmapCounterUpdateRequestTime "),
                   testing::EndsWith("mapType: mapQos_ updateBytes: true ignoreVersion: false")}));
}

// The clock is read after the poll: the next comes a period after its end.
TEST_F(CounterTest, PollsComeAPeriodApartOnTheAgentsClock) {
   start();
   auto const t0 = now();
   std::vector<Pelko::Duration> requests;
   for (int i = 0; i < 3; ++i) {
      poll();
      requests.push_back(qosCounterConfig->pmapCounterUpdateRequestTime());
   }
   EXPECT_EQ(requests, (std::vector<Pelko::Duration>{t0 + 10, t0 + 20, t0 + 30}));
   // Four of the ten seconds of a period pass, so the request time has to stay at the third
   // poll's.
   advance(4);
   EXPECT_EQ(qosCounterConfig->pmapCounterUpdateRequestTime(), t0 + 30) << "between polls";
}

// Each request is made with all three map types counting, so a clear that reaches too far fails as
// surely as one that does nothing. The running total of 7 also proves the order: had the clear
// come before the fold, those 7 would not have been in it.
TEST_F(CounterTest, CommandLineClearsPollFirstAndClearTheirMapTypeOnly) {
   struct Case {
      char const* request;
      std::function<void(Qos::CounterConfig&, Pelko::Duration)> write;
      Qos::MapType cleared;
   };
   std::vector<Case> const cases{
       {"clearCoppCounters", [](auto& c, auto t) { c.clearCoppCountersIs(t); }, copp},
       {"clearPolicyQosCounters", [](auto& c, auto t) { c.clearPolicyQosCountersIs(t); }, qos},
       {"clearPdpCounters", [](auto& c, auto t) { c.clearPdpCountersIs(t); }, pdp}};
   for (auto const& row : cases) {
      // A new world for each row, so that no count or clear of the row before it is carried over.
      CounterWorld w;
      std::vector<Pelko::Ptr<Qos::ClassMapHwStatus>> hw;
      for (auto const type : {copp, qos, pdp}) {
         w.pmap(type, "pm");
         w.cls(type, "pm", "c1");
         hw.push_back(w.hwClass(*w.aclSlice("s0"), type, "pm", "c1"));
      }
      w.start();
      // The counts grow only after start(), so the start-up pass and the first poll have seen zero
      // and the 7 can come only from the poll that the clear makes.
      for (auto const& h : hw) h->outCountIs(7);
      // Three seconds are less than a period, so the timer's own poll is not yet due when the
      // request is written.
      w.advance(3);
      // The value is not read: any write is a request.
      row.write(*w.cliCounterConfig, 0);
      EXPECT_EQ(w.qosCounterConfig->pmapCounterUpdateRequestTime(), w.now()) << row.request;
      // The clear's poll re-arms the timer from its own time: three seconds after the start, the
      // next poll is due at 13, not at the 10 first planned.
      EXPECT_EQ(w.poller->timer()->timeMin(), w.now() + 10) << row.request;
      for (auto const type : {copp, qos, pdp}) {
         EXPECT_EQ(w.cls(type, "pm", "c1")->outCount(), type == row.cleared ? 0u : 7u)
             << row.request << " " << type;
         EXPECT_EQ(w.running(type, "pm", "c1")->outCount(), 7u) << "no clear resets it";
      }
   }
}

// Only what moved is written: a poll in which no hardware count grew writes
// nothing into the status or the baseline (the request times it sends the
// hardware agents are its only writes).
TEST_F(CounterTest, APollInWhichNothingMovedWritesNothing) {
   // Both settings run on the same mix of sources: two ACL slices with aggregate and per-interface
   // counts, policers inside the classes, a control-plane class in a plain slice and an interface
   // policer.
   for (bool const perIntf : {false, true}) {
      CounterWorld w;
      w.status->perIntfCounterIs(perIntf);
      for (auto const type : {copp, qos, pdp}) {
         w.pmap(type, "pm");
         for (auto const* name : {"c1", "c2"}) {
            w.cls(type, "pm", name);
            for (auto const* slice : {"s0", "s1"}) {
               auto const hw = w.hwClass(*w.aclSlice(slice), type, "pm", name);
               countsIs(*hw, {.outCount = 5, .dropBytes = 7});
               countsIs(*hw->counterIntfStatusIs("Ethernet1"), {.outCount = 3});
               hw->policerHwStatusIs("p1")->pktInCountIs(2);
            }
         }
      }
      w.hwClass(*w.slice("fap0"), copp, "pm", "c1")->outCountIs(4);
      w.status->policingStatus()->intfPolicerIs({"Ethernet1", {}});
      w.policingSlice("s0")
          ->intfPolicerHwStatusIs({"Ethernet1", {}})
          ->counterIs("counter")
          ->pktInCountIs(6);
      // The start-up and one more poll fold everything set above. The writes are counted only from
      // then on, otherwise the first fold of those values would be counted too.
      w.start();
      w.poll();
      // The status and the shadow alone are watched. The counter configuration is left out because
      // its request times move at every poll.
      WriteCount const count({w.status.ptr(), w.shadow.ptr()});
      w.poll();
      EXPECT_EQ(count.writes(), 0u) << (perIntf ? "per interface" : "aggregate");
   }
}

TEST_F(CounterTest, OtherAttributesOfTheCommandLinesCounterConfigurationAreIgnored) {
   start();
   poll();
   auto const t = now();
   // The two seconds set now() apart from t, so a poll set off by the writes below would show as t
   // + 2.
   advance(2);
   cliCounterConfig->pmapCounterUpdateRequestTimeIs(1);
   cliCounterConfig->intfPolicingCounterUpdateRequestTimeIs(1);
   cliCounterConfig->intfOutputPolicingCounterUpdateRequestTimeIs(1);
   EXPECT_EQ(qosCounterConfig->pmapCounterUpdateRequestTime(), t) << "no poll";
}

// A clear of a map type whose status does not exist polls and re-arms; it
// is no impossible state to stop the agent for.
TEST_F(CounterTest, ClearOfAMapTypeWithoutStatusPollsAndReArms) {
   // Captured at level 2, where the not-ready line appears. The world has no status for pdp
   // because no policy-map of that type was made.
   Trace::CaptureSink capture("QosSm/2");
   start();
   advance(1);
   cliCounterConfig->clearPdpCountersIs(now());
   // The request time is now(), so the poll has run although the clear itself then finds no status
   // to work on.
   EXPECT_EQ(qosCounterConfig->pmapCounterUpdateRequestTime(), now());
   EXPECT_EQ(poller->timer()->timeMin(), now() + 10);
   EXPECT_THAT(capture.texts("QosSm"),
               holdsLines({"CounterPollSm::handleClearCounters not ready: no mapPdp_ status"}));
}

TEST_F(CounterTest, AClearOfAMapTypeWithoutPolicyMapsPollsAndClearsNothing) {
   // The map type exists here but holds no policy-map, unlike the test above where the type itself
   // is absent.
   status->pmapTypeIs(qos);
   Trace::CaptureSink capture("QosSm/8");
   start();
   advance(5);
   cliCounterConfig->clearPolicyQosCountersIs(now());
   EXPECT_EQ(poller->timer()->timeMin(), now() + 10);
   // The space before the colon matters: the lines of the fold begin their field with "mapType:"
   // and are not the ones ruled out here.
   EXPECT_THAT(capture.texts("QosSm"), Not(testing::Contains(StartsWith("mapType : "))));
}

// Without one of the entities it reads, a poll, a clear, a commit's calls
// and a slice's arrival are traced as not ready and do nothing else.
TEST(CounterPollAbsentInputs, WhatNeedsAnAbsentInputIsSkipped) {
   // The rows share one sequence of calls, which also has to come through each absence without a
   // crash, since the handlers are called directly and not only by the timer.
   struct Case {
      char const* absent;
      std::function<void(CounterWorld&)> drop;
   };
   std::vector<Case> const cases{
       {"hardware status", [](CounterWorld& w) { w.hwStatus = nullptr; }},
       {"ACL hardware status", [](CounterWorld& w) { w.aclHwStatus = nullptr; }},
       {"qos/config", [](CounterWorld& w) { w.config = nullptr; }},
       {"qos/status", [](CounterWorld& w) { w.status = nullptr; }},
       {"qos/shadow", [](CounterWorld& w) { w.shadow = nullptr; }},
       {"qos/counterConfig/qos", [](CounterWorld& w) { w.qosCounterConfig = nullptr; }},
       {"the command line's counter configuration",
        [](CounterWorld& w) { w.cliCounterConfig = nullptr; }},
       {"the QoS ACL configuration", [](CounterWorld& w) { w.qosAclConfig = nullptr; }},
       {"the slice directories", [](CounterWorld& w) {
           w.sliceDir = nullptr;
           w.aclSliceDir = nullptr;
           w.policingDir = nullptr;
        }}};
   for (auto const& row : cases) {
      Trace::CaptureSink capture("QosSm/2");
      CounterWorld w;
      for (auto const type : {copp, qos, pdp}) {
         w.pmap(type, "pm");
         w.cls(type, "pm", "c1");
         w.hwClass(*w.aclSlice("s0"), type, "pm", "c1")->outCountIs(3);
      }
      w.hwClass(*w.slice("s0"), copp, "pm", "c1")->outCountIs(3);
      w.qosAclConfig->cmapTypeIs(copp)
          ->cmapIs("c1", copp)
          ->cpTypeIs(Qos::ClassMapCpType::cpTypeDynamic_);
      // The entity is dropped once the counters are built but before start(), so the world is
      // whole except for that one input.
      row.drop(w);
      w.start();
      w.poll();
      w.poller->handleClearCounters(qos);
      w.poller->clears().clearCounters(copp, "pm");
      w.poller->clears().updateHwShadow(qos, "pm");
      w.poller->clears().resetPolicyQosCounters();
      w.poller->shadowSlices().handleSlice("s1");
      w.poller->handleClearIntfPolicingCounters(InterfacePolicing::PolicerDir::policerDirInput_);
      auto const lines = capture.texts("QosSm");
      bool const traced = std::any_of(lines.begin(), lines.end(),
                                      [](auto const& l) { return l.find("not ready") != l.npos; });
      // The expectation is read from the label: rows whose text holds "directories" or "command
      // line" must trace nothing, the others at least one line. Rewording a label can therefore
      // change what its row expects.
      bool const needed = std::string(row.absent).find("directories") == std::string::npos &&
                          std::string(row.absent).find("command line") == std::string::npos;
      EXPECT_EQ(traced, needed) << row.absent << testing::PrintToString(lines);
   }
}

TEST_F(CounterTest, AZombieTakesNoClearRequestButFollowsThePolicingConfiguration) {
   pmap(qos, "pm");
   auto const c = cls(qos, "pm", "c1");
   auto const hw = hwClass(*aclSlice("s0"), qos, "pm", "c1");
   start();
   hw->outCountIs(5);
   poll();
   // Only some reactions stop: the clear below leaves the 5 standing, while the policing
   // configuration made afterwards is still picked up, down to its interface policer.
   poller->kivDoZombieReactors(true);
   cliCounterConfig->clearPolicyQosCountersIs(now());
   EXPECT_EQ(c->outCount(), 5u);
   auto const policing = config->policingConfigIs();
   policing->intfPolicerIs({"Ethernet1", {}});
   EXPECT_EQ(poller->policingConfig(), policing);
   EXPECT_TRUE(poller->intfPolicerReactors().intfPolicerInfoConfigHas(
       InterfacePolicing::PolicerDir::policerDirInput_, {"Ethernet1", {}}));
   // The count is still 5 at this point, so the zero below comes from the second request, made
   // once the poller is no zombie.
   poller->kivDoZombieReactors(false);
   cliCounterConfig->clearPolicyQosCountersIs(now());
   EXPECT_EQ(c->outCount(), 0u);
}

TEST_F(CounterTest, SwitchedOffItNeitherPollsNorClears) {
   pmap(qos, "pm");
   auto const c = cls(qos, "pm", "c1");
   auto const hw = hwClass(*aclSlice("s0"), qos, "pm", "c1");
   start();
   poller->hasNotificationActiveIs(false);
   hw->outCountIs(5);
   // Three periods pass without a fold, and the poll that fell due is held back rather than
   // dropped.
   advance(30);
   EXPECT_EQ(c->outCount(), 0u);
   // Requested while switched off, this clear is not made up for later: had it been remembered,
   // the final count would be 0 and not 5.
   cliCounterConfig->clearPolicyQosCountersIs(now());
   poller->hasNotificationActiveIs(true);
   // Advancing by zero runs what is already due without moving the clock.
   advance(0);
   EXPECT_EQ(c->outCount(), 5u) << "the poll that was due comes once it is back on";
}

TEST_F(CounterTest, ItsTimerAndSubscriptionsGoWithIt) {
   pmap(qos, "pm");
   status->pmapType(qos)->pmap("pm")->cmapCountersIs({"c1", in});
   // Taken before start(), so the check after stop() compares with the subscribers that were there
   // without the poller.
   std::size_t const before = status->publisher().subscribers();
   start();
   EXPECT_GT(status->publisher().subscribers(), before);
   EXPECT_EQ(Kiv::EventLoop::instance().timers(), 1u);
   // This reference keeps the timer alive past stop(), so that its cleared owner can still be
   // looked at.
   auto const timer = poller->timer();
   stop();
   EXPECT_EQ(Kiv::EventLoop::instance().timers(), 0u);
   EXPECT_EQ(status->publisher().subscribers(), before);
   EXPECT_EQ(aclSliceDir->publisher().subscribers(), 0u);
   EXPECT_FALSE(timer->owner());
}

TEST_F(CounterTest, TimerIsDroppedReboundAndTakenOut) {
   start();
   auto const timer = poller->timer();
   auto const other = Pelko::make<Kiv::Clock>();
   // Three seconds are not a period, so a request time of now() after the next line can come only
   // from binding the other clock.
   advance(3);
   poller->timerIs(other);
   EXPECT_EQ(poller->timer(), timer) << "the same timer, on the other clock";
   EXPECT_EQ(qosCounterConfig->pmapCounterUpdateRequestTime(), now()) << "binding polls";
   // What comes back is the clock the timer was bound to, not the timer. The timer lives on only
   // through the reference held above, as a zombie without an owner.
   EXPECT_EQ(poller->timerDel(), other);
   EXPECT_FALSE(poller->timer());
   EXPECT_TRUE(timer->zombie());
   EXPECT_FALSE(timer->owner());
   // Setting no clock after the removal must not make a new timer.
   poller->timerIs(nullptr);
   EXPECT_FALSE(poller->timer());
}

}  // namespace
