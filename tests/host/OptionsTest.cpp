// The command line: what each option sets, defaults, and the faults that
// stop the host with the usage text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/InputError.h"
#include "host/Options.h"

namespace {

using Host::parseOptions;
using Args = std::vector<std::string>;

// Parses once with the single required option to see the defaults, then once with the options
// filled in. The second call mixes the "--name value" and "--name=value" forms and repeats --dump
// and --trace, whose values must collect in the order given. Cell 65535 is the highest accepted;
// 65536 is among the faults below.
TEST(Options, DefaultsAndEveryOption) {
   auto o = parseOptions({"--state", "s.json"});
   EXPECT_EQ(o.state, "s.json");
   EXPECT_EQ(o.dumps, Args{"qos/status"});
   EXPECT_EQ(o.agentName, "Qos");
   EXPECT_EQ(o.rootPath, "");
   EXPECT_EQ(o.cellId, 0);
   EXPECT_FALSE(o.runFor);
   EXPECT_EQ(o.agentLib, "");

   o = parseOptions({"--state=s.json", "--dump",    "a",           "--dump=b",
                     "--changes",      "c",         "--run-for",   "2.5",
                     "--agent-name",   "Q2",        "--root-path", "r/Q",
                     "--cell-id",      "65535",     "--toggles",   "t.json",
                     "--trace",        "QosSm/0-3", "--trace",     "*/9",
                     "--agent-lib",    "/x/lib.so"});
   EXPECT_EQ(o.dumps, (Args{"a", "b"})) << "given dumps replace the default";
   EXPECT_EQ(o.changes, "c");
   EXPECT_EQ(o.runFor, 2.5);
   EXPECT_EQ(o.agentName, "Q2");
   EXPECT_EQ(o.rootPath, "r/Q");
   EXPECT_EQ(o.cellId, 65535);
   EXPECT_EQ(o.toggles, "t.json");
   EXPECT_EQ(o.traces, (Args{"QosSm/0-3", "*/9"}));
   EXPECT_EQ(o.agentLib, "/x/lib.so");
   // No --state is given here, so asking for help lifts the requirement that an empty command line
   // runs into.
   EXPECT_TRUE(parseOptions({"--help"}).help);
}

TEST(Options, FaultsNameTheArgument) {
   struct Bad {
      Args args;
      char const* message;
   };
   // The rows about a value also pass --state, so that the missing state cannot be the fault
   // reported. "-1" and "-2" must be taken as the option's value and fail its range, not be read
   // as unknown options. "1e7" parses as 10000000, which is above the limit of 1000000, while "1s"
   // fails for the letter after the number.
   Bad const bad[] = {
       {{}, "--state FILE is required"},
       {{"--dump", "qos"}, "--state FILE is required"},
       {{"--state", "s", "--bogus"}, "unknown option \"--bogus\""},
       {{"--state", "s", "extra"}, "unknown option \"extra\""},
       {{"--state"}, "--state needs a value"},
       {{"--state", "s", "--cell-id", "65536"},
        "--cell-id: expected a number from 0 to 65535, got \"65536\""},
       {{"--state", "s", "--cell-id", "-1"},
        "--cell-id: expected a number from 0 to 65535, got \"-1\""},
       {{"--state", "s", "--run-for", "1s"},
        "--run-for: expected a number of seconds from 0 to 1000000, got \"1s\""},
       {{"--state", "s", "--run-for", "-2"},
        "--run-for: expected a number of seconds from 0 to 1000000, got \"-2\""},
       {{"--state", "s", "--run-for", "1e7"},
        "--run-for: expected a number of seconds from 0 to 1000000, got \"1e7\""},
       {{"--state", "s", "--agent-name", ""}, "--agent-name: the name must not be empty"},
   };
   for (auto const& b : bad) {
      try {
         parseOptions(b.args);
         ADD_FAILURE() << "no fault for " << b.message;
      } catch (Host::UsageError const& e) {
         EXPECT_STREQ(e.what(), b.message);
      }
   }
}

}  // namespace
