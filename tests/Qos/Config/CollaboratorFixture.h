#pragma once
// A collaborator or child of the configuration state machine alone: the
// machine's inputs as entities of the test's own, and fakes of the
// interfaces it calls, which write every call into one log.
#include <gtest/gtest.h>

#include "platform/Kiv/EventLoop.h"
#include "tests/support/ConfigSmInputs.h"
#include "tests/support/OwnerFakes.h"

namespace ConfigSmTest {

class CollaboratorFixture : public testing::Test, public ConfigSmInputs {
protected:
   CollaboratorFixture() { owner.configInputs = in; }

   static void run() { Kiv::EventLoop::instance().runUntilIdle(); }

   // The inputs as they stood when the test began (entities made later
   // are seen through them; one set to another entity is not).
   Qos::Agent::ConfigInputs const in = inputs();
   QosTest::CallLog log;
   QosTest::FakeConfigOwner owner{log};
   QosTest::FakeNumbering numbering{log};
   QosTest::FakeIntfRates rates;
   QosTest::FakeTxQueuePopulation txQueuePopulation{log};
};

}  // namespace ConfigSmTest
