// Test entry point: every test runs inside a fresh test environment, so that
// fatal assertions throw and no test sees what an earlier one left behind.
#include <gtest/gtest.h>

#include <optional>

#include "tests/support/TestEnvironment.h"

namespace {

// gtest reports the start of a test before it makes the fixture and its end
// after it has destroyed it.
class EnvironmentPerTest : public testing::EmptyTestEventListener {
   void OnTestStart(testing::TestInfo const&) override { environment_.emplace(); }
   void OnTestEnd(testing::TestInfo const&) override { environment_.reset(); }

   std::optional<QosTest::TestEnvironment> environment_;
};

}  // namespace

int main(int argc, char** argv) {
   testing::InitGoogleTest(&argc, argv);
   testing::UnitTest::GetInstance()->listeners().Append(new EnvironmentPerTest);
   return RUN_ALL_TESTS();
}
