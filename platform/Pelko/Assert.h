#pragma once
// Fatal and soft assertions (platform/Pelko/Assertion.h) and their
// replaceable handlers.
#include <functional>

#include "platform/Pelko/Assertion.h"

namespace Pelko {

using AssertHandler = std::function<void(AssertionFailure const&)>;

// Installs the handler for fatal assertions and returns the previous one.
// A handler that returns is followed by abort().
AssertHandler fatalAssertHandlerIs(AssertHandler handler);
// Installs the handler for soft assertions (default: print and continue).
AssertHandler softAssertHandlerIs(AssertHandler handler);

// A handler for tests: throws FatalAssertion instead of aborting.
void throwingFatalAssertHandler(AssertionFailure const& f);

}  // namespace Pelko
