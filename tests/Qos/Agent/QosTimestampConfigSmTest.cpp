// The time-stamping feature request follows the ECN delay threshold.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Qos/Agent/QosTimestampConfigSm.h"
#include "model/Qos/StatusEntities.h"
#include "platform/PtpTimeSync/PtpTimeSyncEntities.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/support/HoldsLines.h"

namespace {

using Qos::Agent::QosTimestampConfigSm;
using testing::AllOf;
using testing::HasSubstr;
using testing::StartsWith;

struct TimestampTest : testing::Test {
   Pelko::Ptr<Qos::Status> status = Qos::Status::StatusIs("status");
   Pelko::Ptr<PtpTimeSync::TimestampFeatureConfig> feature =
       PtpTimeSync::TimestampFeatureConfig::TimestampFeatureConfigIs("Qos");
   // Comes last because it is built from the two entities above. It subscribes to the status at
   // once, so every test starts with one subscriber.
   Pelko::Ptr<QosTimestampConfigSm> sm =
       Qos::Agent::qosTimestampConfigSmFactory(feature, Pelko::Ptr<Qos::Status const>(status));

   // How often the decision was asked since the capture began.
   static std::size_t evaluations(Trace::CaptureSink const& capture) {
      std::size_t n = 0;
      // Only the exact text counts, each match adding one; the threshold line that an evaluation
      // also traces at another level is left out.
      for (auto const& t : capture.texts("QosTimestampConfigSm"))
         n += t == "QosTimestampConfigSm::isFeatureEnabled";
      return n;
   }
};

struct ThresholdCase {
   Qos::EcnDelayThreshold threshold;
   bool wanted;
};

class TimestampAnswerTest : public TimestampTest,
                            public testing::WithParamInterface<ThresholdCase> {};

TEST_P(TimestampAnswerTest, FeatureIsWantedExactlyWhileAThresholdIsSet) {
   // Switches the feature on first, so the case that expects false proves a request is withdrawn
   // and not merely that it was never made.
   status->ecnDelayThresholdIs(Qos::EcnDelayThreshold{9, 9});
   status->ecnDelayThresholdIs(GetParam().threshold);
   EXPECT_EQ(sm->isFeatureEnabled(), GetParam().wanted);
   EXPECT_EQ(feature->featureEnabled(), GetParam().wanted);
}

// Only the pair {1, 100000001} counts as no threshold. Changing either half is enough to want the
// feature: {1, 5} differs in the second, {2, 100000001} in the first.
INSTANTIATE_TEST_SUITE_P(Thresholds, TimestampAnswerTest,
                         testing::Values(ThresholdCase{{1, 100000001}, false},
                                         ThresholdCase{{1, 5}, true},
                                         ThresholdCase{{2, 100000001}, true}));

TEST_F(TimestampTest, StartsInitializedAndSubscribedOnce) {
   EXPECT_TRUE(sm->initialized());
   EXPECT_TRUE(sm->notificationActive());
   EXPECT_FALSE(feature->featureEnabled());
   // Already active since construction, so this repeat must not subscribe a second time; switching
   // off twice below is equally harmless.
   sm->hasNotificationActiveIs(true);
   EXPECT_EQ(status->publisher().subscribers(), 1u);
   sm->hasNotificationActiveIs(false);
   sm->hasNotificationActiveIs(false);
   EXPECT_EQ(status->publisher().subscribers(), 0u);
   status->ecnDelayThresholdIs(Qos::EcnDelayThreshold{1, 5});
   EXPECT_FALSE(feature->featureEnabled()) << "switched off, nothing arrives";
}

TEST_F(TimestampTest, EvaluationTracesAndShowsTheThreshold) {
   Trace::CaptureSink capture("QosTimestampConfigSm/5,8");
   status->ecnDelayThresholdIs(Qos::EcnDelayThreshold{1, 5});
   auto const texts = capture.texts("QosTimestampConfigSm");
   // One change gives one evaluation, which traces two lines: the call itself and the threshold it
   // read.
   EXPECT_EQ(texts.size(), 2u);
   EXPECT_THAT(texts,
               QosTest::holdsLines({"QosTimestampConfigSm::isFeatureEnabled",
                                    AllOf(StartsWith("EcnDelayThreshold = "), HasSubstr("5"))}));
}

TEST_F(TimestampTest, OtherStatusAttributesTriggerNoEvaluation) {
   Trace::CaptureSink capture("QosTimestampConfigSm/8");
   status->perIntfCounterIs(true);
   status->pfcTaggedUseTrustIs(true);
   status->reservedControlPgIs(true);
   EXPECT_EQ(evaluations(capture), 0u);
   // The control for the zero above: the same capture does record an evaluation once the threshold
   // itself changes.
   status->ecnDelayThresholdIs(Qos::EcnDelayThreshold{1, 5});
   EXPECT_EQ(evaluations(capture), 1u);
}

TEST_F(TimestampTest, ZombieSkipsTheEvaluation) {
   Trace::CaptureSink capture("QosTimestampConfigSm/8");
   // While the flag is set the machine stays subscribed but ignores what arrives, so the change
   // below reaches neither the decision nor the feature.
   sm->kivDoZombieReactors(true);
   status->ecnDelayThresholdIs(Qos::EcnDelayThreshold{1, 5});
   EXPECT_EQ(evaluations(capture), 0u);
   EXPECT_FALSE(feature->featureEnabled());
   sm->kivDoZombieReactors(false);
   // Uses 6 instead of the 5 already stored, so the status really changes and there is something
   // to react to.
   status->ecnDelayThresholdIs(Qos::EcnDelayThreshold{1, 6});
   EXPECT_TRUE(feature->featureEnabled());
}

TEST_F(TimestampTest, HandleDeletedWithdrawsTheRequestForGood) {
   status->ecnDelayThresholdIs(Qos::EcnDelayThreshold{1, 5});
   ASSERT_TRUE(feature->featureEnabled());
   Trace::CaptureSink capture("QosTimestampConfigSm/8");
   sm->handleDeleted();
   // The handler's own line comes first, ahead of anything traced while the request is withdrawn.
   EXPECT_EQ(capture.texts("QosTimestampConfigSm").front(), "QosTimestampConfigSm::handleDeleted");
   EXPECT_FALSE(sm->initialized());
   // The status still holds {1, 5}, which would normally mean yes; once the machine is no longer
   // initialized the answer is no whatever the threshold says. The later change to {1, 6} cannot
   // bring the request back either.
   EXPECT_FALSE(sm->isFeatureEnabled());
   EXPECT_FALSE(feature->featureEnabled());
   status->ecnDelayThresholdIs(Qos::EcnDelayThreshold{1, 6});
   EXPECT_FALSE(feature->featureEnabled());
}

TEST_F(TimestampTest, DestructionWithdrawsTheRequestAndUnsubscribes) {
   status->ecnDelayThresholdIs(Qos::EcnDelayThreshold{1, 5});
   ASSERT_TRUE(feature->featureEnabled());
   // Releases the machine while the threshold is still set, so the feature can only go off because
   // tear-down withdraws it.
   sm.reset();
   EXPECT_FALSE(feature->featureEnabled());
   EXPECT_EQ(status->publisher().subscribers(), 0u);
}

TEST_F(TimestampTest, AThresholdPresentAtStartIsRequestedAtOnce) {
   status->ecnDelayThresholdIs(Qos::EcnDelayThreshold{1, 5});
   auto other = PtpTimeSync::TimestampFeatureConfig::TimestampFeatureConfigIs("other");
   // Built after the threshold was written, so no notification will tell it; it has to evaluate
   // during construction. It gets a feature entity of its own because the fixture's machine has
   // already switched the shared one on.
   auto second = QosTimestampConfigSm::QosTimestampConfigSmIs(other, status);
   EXPECT_TRUE(other->featureEnabled());
}

}  // namespace
