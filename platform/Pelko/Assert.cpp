/*
 * Builds a report from each failed assertion and hands it to one of two process-wide handlers,
 * fatal or soft, which both start out printing to stderr. The fatal path ends in abort unless its
 * handler throws; the soft path returns to the caller once its handler does.
 */
#include "platform/Pelko/Assert.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace Pelko {
namespace {

std::string unitOf(char const* path) {
   std::string p(path);
   auto slash = p.find_last_of('/');
   // Keeps what follows the last slash: "a/b/C.cpp" gives "C.cpp", and a path without a slash
   // stays whole.
   return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string describe(AssertionFailure const& f) {
   std::string text = fmt::format("{}:{}: {}", f.unit, f.line, f.expression);
   if (!f.message.empty()) text += ": " + f.message;
   return text;
}

void printFailure(char const* kind, AssertionFailure const& f) {
   std::fprintf(stderr, "%s\n", fmt::format("{} assertion failed: {}", kind, describe(f)).c_str());
}

AssertHandler& fatalHandler() {
   // A function-local static is made on the first call, so an assertion raised during another
   // file's static initialization still finds its handler.
   static AssertHandler h = [](AssertionFailure const& f) { printFailure("fatal", f); };
   return h;
}

AssertHandler& softHandler() {
   static AssertHandler h = [](AssertionFailure const& f) { printFailure("soft", f); };
   return h;
}

}  // namespace

AssertHandler fatalAssertHandlerIs(AssertHandler handler) {
   auto old = std::move(fatalHandler());
   fatalHandler() = std::move(handler);
   return old;
}

AssertHandler softAssertHandlerIs(AssertHandler handler) {
   auto old = std::move(softHandler());
   softHandler() = std::move(handler);
   return old;
}

void fatalAssert(char const* unit, int line, char const* expression) {
   fatalAssert(unit, line, expression, std::string());
}

void fatalAssert(char const* unit, int line, char const* expression, std::string message) {
   AssertionFailure f{unitOf(unit), line, expression, std::move(message)};
   // Calling an empty std::function would throw std::bad_function_call; with no handler installed
   // the test goes straight to abort.
   if (fatalHandler()) fatalHandler()(f);
   std::abort();
}

void softAssert(char const* unit, int line, char const* expression) {
   AssertionFailure f{unitOf(unit), line, expression, {}};
   if (softHandler()) softHandler()(f);
}

void uncaughtInHandler(char const* unit, int line, std::exception const& e) {
   std::string text = fmt::format("uncaught exception: {}", e.what());
   // The exception's text takes the place of the expression; the report copies it, so a local
   // string is enough.
   fatalAssert(unit, line, text.c_str());
}

FatalAssertion::FatalAssertion(AssertionFailure f)
    : std::runtime_error(describe(f)), failure(std::move(f)) {}

void throwingFatalAssertHandler(AssertionFailure const& f) {
   throw FatalAssertion(f);
}

}  // namespace Pelko
