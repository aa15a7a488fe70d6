// The ring-buffer records that the configuration state machine's handlers
// leave beside their entry lines: the handler's signature, and the
// argument where the handler has one.
#include <set>
#include <string>

#include "platform/Trace/CaptureSink.h"
#include "platform/Zephlog/Reader.h"
#include "platform/Zephlog/Zephlog.h"
#include "tests/Qos/Config/ConfigSmTest.h"
#include "tests/support/QosTestSupport.h"

namespace ConfigSmTest {
namespace {

// Drives the state machine through its input entities and reads back the text records its handlers
// left in a ring-buffer file in a temporary directory. Some inputs are set before the machine is
// built, so the start-up replay handles them; others change afterwards and are handled when the
// loop runs. The records are gathered into a set, so the test asks whether each one is present,
// not how often or in what order.
class ConfigSmRecordsTest : public Fixture {};

TEST_F(ConfigSmRecordsTest, HandlersRecordTheirSignatures) {
   QosTest::TempDir dir;
   Zephlog::SizeSpec sizes;
   sizes.fill(64);
   ASSERT_TRUE(
       Zephlog::initialize("ConfigSmTest.zl", sizes, dir.path().c_str(), 0, 24, 0, true, 512));
   Trace::CaptureSink const lines("QosSm/8");
   hwConfig->clearHwStatusErrorRequestTimeIs(3.5);
   config->configVersionUpdateTimeIs(2.5);
   // Created before the build, so the later compensation change lands on an interface
   // configuration that exists at start-up. Its record shows the interface in short form, Et1.
   auto const intf = config->intfConfigIs(Plexa::IntfId("Ethernet1"));
   build();
   config->pfcGlobalEnabledIs(true);
   intf->schedulerCompensationIs(Qos::SchedulerCompensation(4));
   hwStatus->hwInitializedIs(true);
   run();
   std::set<std::string> texts;
   // The path is taken from the current buffer, so the file is read before shutdown.
   Zephlog::Reader const file(Zephlog::current()->path());
   for (auto const& r : file.records()) texts.insert(r.text);
   Zephlog::shutdown();
   for (char const* record : {
            "void Qos::Agent::ConfigSm::handleInitialized()",
            "void Qos::Agent::ConfigSm::initIntfConfig()",
            "void Qos::Agent::ConfigSm::handleEcnDelayThreshold()",
            "void Qos::Agent::ConfigSm::handleHwStatusInitialized()",
            "void Qos::Agent::ConfigSm::handleClearHwStatusErrorRequestTime() 3.5",
            "void Qos::Agent::ConfigSm::handleConfigVersionUpdateTime() 2.5",
            "void Qos::Agent::ConfigSm::handlePfcGlobalEnabled()",
            "void Qos::Agent::ConfigSm::handleSchedulerCompensation(Plexa::IntfId) Et1",
        })
      EXPECT_TRUE(texts.count(record)) << record;
}

}  // namespace
}  // namespace ConfigSmTest
