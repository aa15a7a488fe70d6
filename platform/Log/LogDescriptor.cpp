/*
 * Keeps the process-wide list of log descriptors as bare pointers, which LogRegistration objects
 * add when constructed and remove when destroyed.
 */
#include "platform/Log/LogDescriptor.h"

#include <algorithm>
#include <cstring>

namespace Kiv {

std::uint32_t const logDescriptorOne = 1;

namespace {

std::vector<LogDescriptor const*>& registry() {
   static std::vector<LogDescriptor const*> r;
   return r;
}

}  // namespace

LogRegistration::LogRegistration(LogDescriptor const& descriptor) : descriptor_(&descriptor) {
   registry().push_back(descriptor_);
}

LogRegistration::~LogRegistration() {
   auto& r = registry();
   r.erase(std::remove(r.begin(), r.end(), descriptor_), r.end());
}

std::vector<LogDescriptor const*> logDescriptors() {
   return registry();
}

// Compares the text of the names, not their addresses; with duplicates the earliest registered
// wins.
LogDescriptor const* logDescriptor(std::string_view name) {
   for (auto* d : registry())
      if (d->name == name) return d;
   return nullptr;
}

}  // namespace Kiv
