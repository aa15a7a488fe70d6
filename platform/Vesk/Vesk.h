#pragma once
// Usage statistics: named 64-bit counters that a statistics writer hands
// out by number. Writers are found by name and number and live for the
// process, so every user of one writer counts into the same counters.
#include <cstddef>
#include <map>
#include <memory>
#include <utility>

#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/String.h"
#include "platform/Pelko/Types.h"

namespace Vesk {

class Counter {
public:
   explicit Counter(Pelko::String name) : name_(std::move(name)) {}
   Pelko::String const& name() const { return name_; }
   Pelko::U64 value() const { return value_; }
   void inc(Pelko::U64 by = 1) { value_ += by; }
   void reset() { value_ = 0; }

private:
   Pelko::String name_;
   Pelko::U64 value_ = 0;
};

namespace Detail {

class Writer : public Pelko::Node {
public:
   Writer(Pelko::String name, unsigned id) : name_(std::move(name)), id_(id) {}
   Pelko::String const& name() const { return name_; }
   unsigned id() const { return id_; }

   // The counter of that number, made with that name on first use; a later
   // call with another name keeps the first one.
   Counter& counter(unsigned number, Pelko::String const& name);
   // Null when the number has no counter yet.
   Counter const* counterOf(unsigned number) const;

private:
   Pelko::String name_;
   unsigned id_;
   std::map<unsigned, std::unique_ptr<Counter>> counters_;
};

// The name of this process's statistics.
Pelko::String defaultVeskNameHelper();
// The writer of that name and number, made on first use.
Pelko::Ptr<Writer> writerStandard(Pelko::String const& name, unsigned id);

}  // namespace Detail

}  // namespace Vesk
