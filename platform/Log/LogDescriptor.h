#pragma once
// Descriptors of structured log messages. Each is a static record kept in the
// section ".quodan_logmsg", where tools that read the binary find them, and
// listed in a registry while its program or library is loaded.
#include <cstdint>
#include <string_view>
#include <vector>

namespace Kiv {

struct LogDescriptor {
   char const* name;
   char const* format;  // printf style: %d, %u, %g, %s ...
   char const* recommendedAction;
   std::uint32_t const* one;  // the record layout's version marker, always logDescriptorOne
   std::uint32_t severity;
   std::uint32_t reserved;
};

// The value 1 that every descriptor points at.
extern std::uint32_t const logDescriptorOne;

// Lists a descriptor in the registry for its own lifetime.
class LogRegistration {
public:
   explicit LogRegistration(LogDescriptor const& descriptor);
   ~LogRegistration();
   LogRegistration(LogRegistration const&) = delete;
   LogRegistration& operator=(LogRegistration const&) = delete;

private:
   LogDescriptor const* descriptor_;
};

// Registered descriptors in registration order.
std::vector<LogDescriptor const*> logDescriptors();
LogDescriptor const* logDescriptor(std::string_view name);

}  // namespace Kiv

// Defines the descriptor `var` in the section and registers it. Use at
// namespace scope in a source file; `extern Kiv::LogDescriptor var;` declares it.
#define KIV_LOG_DESCRIPTOR(var, name, format, action, severity)               \
   __attribute__((section(".quodan_logmsg"), used)) ::Kiv::LogDescriptor var{ \
       name, format, action, &::Kiv::logDescriptorOne, severity, 0};          \
   static ::Kiv::LogRegistration const var##Registration_ {                   \
      var                                                                     \
   }
