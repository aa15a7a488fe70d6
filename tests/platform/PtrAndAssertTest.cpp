// Counted pointers, node lifetime, and the assertion and error hooks.
#include <gtest/gtest.h>

#include "platform/Pelko/Assert.h"
#include "platform/Pelko/Exception.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/String.h"

namespace {

// Exercises counted pointers, the assertion macros with their handlers, and the exact texts of the
// error types. Counted keeps a static tally of live objects, so a test can see when the last
// pointer lets go. A failed fatal check arrives as a FatalAssertion in a catch block, and the
// FAIL() behind it is reached only when nothing was thrown.
struct Counted : Pelko::Node {
   static inline int alive = 0;
   Counted() { ++alive; }
   ~Counted() override { --alive; }
};
struct Derived : Counted {};

TEST(Ptr, CountsReferencesAndReleasesWithTheLast) {
   {
      auto p = Pelko::make<Counted>();
      Pelko::Ptr<Counted> q = p;
      EXPECT_EQ(p->references(), 2u);
      EXPECT_EQ(Counted::alive, 1);
   }
   EXPECT_EQ(Counted::alive, 0);
}

TEST(Ptr, ConvertsToConstAndBaseAndComparesByIdentity) {
   auto d = Pelko::make<Derived>();
   Pelko::Ptr<Counted const> c = d;
   Pelko::Ptr<Derived const> cd = d;
   EXPECT_TRUE(c == d);
   EXPECT_TRUE(cd == c);
   // Two nodes of one type and equal content still compare unequal, because the pointers are
   // compared by node and not by value.
   EXPECT_FALSE(Pelko::make<Derived>() == d);
   Pelko::Ptr<Counted> none;
   EXPECT_TRUE(none == nullptr);
   EXPECT_FALSE(none);
   EXPECT_EQ(Pelko::dynamicCast<Derived>(Pelko::Ptr<Counted>(d.ptr())), d);
}

TEST(Assert, FatalAssertionReachesTheHandlerWithUnitLineAndExpression) {
   // The test main installs a throwing handler.
   try {
      PELKO_ASSERT(1 + 1 == 3);
      FAIL();
   } catch (Pelko::FatalAssertion const& e) {
      EXPECT_EQ(e.failure.unit, "PtrAndAssertTest.cpp");
      EXPECT_GT(e.failure.line, 0);
      EXPECT_EQ(e.failure.expression, "1 + 1 == 3");
      EXPECT_TRUE(e.failure.message.empty());
   }
   // An explained check carries its message beside the expression.
   int evaluated = 0;
   // The condition holds, so ++evaluated must not run; the next check needs evaluated to be still
   // 0 in order to fail.
   PELKO_ASSERT_EXPLAINED(1 + 1 == 2, std::to_string(++evaluated));
   EXPECT_EQ(evaluated, 0) << "the message is made only on failure";
   try {
      PELKO_ASSERT_EXPLAINED(evaluated > 0, "no count for " + std::to_string(7));
      FAIL();
   } catch (Pelko::FatalAssertion const& e) {
      EXPECT_EQ(e.failure.expression, "evaluated > 0");
      EXPECT_EQ(e.failure.message, "no count for 7");
      EXPECT_NE(std::string(e.what()).find("evaluated > 0: no count for 7"), std::string::npos);
   }
}

TEST(Assert, SoftAssertionReportsAndContinues) {
   std::vector<std::string> seen;
   // The handler returns instead of throwing, so the test goes on past the failed check. It
   // captures seen by reference, so the old handler has to be back before seen goes out of scope.
   auto old = Pelko::softAssertHandlerIs(
       [&](Pelko::AssertionFailure const& f) { seen.push_back(f.expression); });
   PELKO_SOFT_ASSERT(false && "soft");
   Pelko::softAssertHandlerIs(old);
   ASSERT_EQ(seen.size(), 1u);
   EXPECT_EQ(seen[0], "false && \"soft\"");
}

TEST(Errors, CarryTheirExactTexts) {
   EXPECT_STREQ(Pelko::IndexException(65, 65).what(),
                "cannot access index 65 of an array with size 65");
   EXPECT_STREQ(Pelko::NameLengthException().what(),
                "Kiv::String::bytes > maxLength() not allowed");
   EXPECT_EQ(Pelko::rangeText("Qos::Percent"),
             "Qos::Percent::value < Qos::Percent::min or > Qos::Percent::invalid not allowed");
}

TEST(BoundedString, AcceptsItsMaximumAndRefusesMore) {
   struct Tag {};
   using Name = Pelko::BoundedString<Tag, 64>;
   // The limit is inclusive: 64 characters pass and 65 throw.
   EXPECT_EQ(Name(std::string(64, 'x')).value().size(), 64u);
   EXPECT_THROW(Name(std::string(65, 'x')), Pelko::NameLengthException);
}

}  // namespace

namespace {

TEST(Assert, AnExceptionEscapingAHandlerEndsThroughTheFatalHook) {
   try {
      // What a catch block throws is not caught by its own try, so the FatalAssertion raised
      // inside the inner handler needs this outer try to catch it.
      try {
         throw Pelko::RangeException("out of range");
      } catch (std::exception const& e) {
         Pelko::uncaughtInHandler(__FILE__, __LINE__, e);
      }
      FAIL();
   } catch (Pelko::FatalAssertion const& f) {
      EXPECT_EQ(f.failure.expression, "uncaught exception: out of range");
   }
}

}  // namespace
