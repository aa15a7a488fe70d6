// The finders' answer as a value: its truth, equality and a text form that
// reads back, with malformed text refused naming the attribute at fault.
#include <gtest/gtest.h>

#include <string>

#include "Qos/ClassMap/ServicePolicyFound.h"
#include "platform/Pelko/Exception.h"

namespace {

using Qos::Agent::ServicePolicyFound;

// The name contains a colon and spaces, the very characters that separate the parts of the text
// form, so reading it back works only if the name is taken whole.
Qos::ServicePolicyKey const qosIn{Qos::MapType::mapQos_, Qos::Direction::directionInput_,
                                  "pm: with spaces"};

TEST(ServicePolicyFound, TruthEqualityAndTextRoundTrip) {
   ServicePolicyFound const none;
   ServicePolicyFound const found{true, qosIn};
   EXPECT_FALSE(none);
   EXPECT_TRUE(found);
   // The flag alone decides truth: a filled key does not make it true, and on the next line an
   // empty key does not make it false.
   EXPECT_FALSE((ServicePolicyFound{false, qosIn})) << "true only when found";
   EXPECT_TRUE((ServicePolicyFound{true, {}}));
   EXPECT_TRUE(found.isEq(ServicePolicyFound{true, qosIn}));
   EXPECT_FALSE(found.isEq(ServicePolicyFound{false, qosIn}));
   // An empty policy name still leaves its colon at the end.
   EXPECT_EQ(toString(none), "found:false spKey:0:0:");
   // Covers both extremes of the name, empty and full of separators.
   for (auto const& v : {none, found})
      EXPECT_EQ(ServicePolicyFound::fromText(toString(v)), v) << toString(v);
}

TEST(ServicePolicyFound, MalformedTextNamesTheAttribute) {
   // The attribute is the part of the exception's message that must name the field at fault.
   struct Case {
      char const* text;
      char const* attr;
   } const cases[] = {
       {"found:maybe spKey:1:0:pm", "::found"},
       {"spKey:1:0:pm", "::found"},
       {"found:true", "::found"},
       {"found:true spKey:x:0:pm", "::spKey"},
       {"found:true spKey:pm", "::spKey"},
       {"found:true key:1:0:pm", "::spKey"},
   };
   // A missing part counts as malformed too: "found:true" with nothing after it is reported
   // against found, while "spKey:pm", short of its numbers, is reported against spKey.
   for (auto const& c : cases) {
      try {
         ServicePolicyFound::fromText(c.text);
         ADD_FAILURE() << c.text << " was read";
      } catch (Pelko::RangeException const& e) {
         // Looks for a substring, so the rest of the message may change freely.
         EXPECT_NE(std::string(e.what()).find(c.attr), std::string::npos)
             << c.text << ": " << e.what();
      }
   }
}

}  // namespace
