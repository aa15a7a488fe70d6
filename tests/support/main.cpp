// Test entry point: fatal assertions throw so that tests can observe them.
#include <gtest/gtest.h>

#include "platform/Pelko/Assert.h"

int main(int argc, char** argv) {
   testing::InitGoogleTest(&argc, argv);
   Pelko::fatalAssertHandlerIs(&Pelko::throwingFatalAssertHandler);
   return RUN_ALL_TESTS();
}
