#pragma once
// Fatal and soft assertions: the macros and the reports they make. A fatal
// assertion reports the unit, line, the violated expression and, where the
// check explains itself, a message to a replaceable handler (platform/Pelko/Assert.h installs
// them); the default handler prints and aborts, tests install one that throws.
#include <stdexcept>
#include <string>

namespace Pelko {

struct AssertionFailure {
   std::string unit;
   int line = 0;
   std::string expression;
   std::string message;  // empty where the expression says it all
};

[[noreturn]] void fatalAssert(char const* unit, int line, char const* expression);
[[noreturn]] void fatalAssert(char const* unit, int line, char const* expression,
                              std::string message);
void softAssert(char const* unit, int line, char const* expression);

// Reports an exception that escaped a handler; ends the process through the
// fatal handler.
[[noreturn]] void uncaughtInHandler(char const* unit, int line, std::exception const& e);

// Runs `work`; an exception that escapes it is reported as escaping at
// `unit`:`line` (uncaughtInHandler), which ends the process.
template <class Work>
void endingOnUncaught(char const* unit, int line, Work&& work) {
   try {
      work();
   } catch (std::exception const& e) {
      uncaughtInHandler(unit, line, e);
   }
}

// Thrown by the test handler so that a fatal assertion can be observed.
class FatalAssertion : public std::runtime_error {
public:
   explicit FatalAssertion(AssertionFailure f);
   AssertionFailure failure;
};

}  // namespace Pelko

#define PELKO_ASSERT(expr) ((expr) ? (void)0 : ::Pelko::fatalAssert(__FILE__, __LINE__, #expr))
#define PELKO_ASSERT_MSG(expr, text) \
   ((expr) ? (void)0 : ::Pelko::fatalAssert(__FILE__, __LINE__, text))
// `message` is evaluated only when the assertion fails.
#define PELKO_ASSERT_EXPLAINED(expr, message) \
   ((expr) ? (void)0 : ::Pelko::fatalAssert(__FILE__, __LINE__, #expr, message))
#define PELKO_SOFT_ASSERT(expr) ((expr) ? (void)0 : ::Pelko::softAssert(__FILE__, __LINE__, #expr))
