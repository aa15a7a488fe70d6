#pragma once
// The platform's error types. Each kind is its own type so that callers and
// tests can tell them apart; each carries its exact text.
#include <stdexcept>
#include <string>

namespace Pelko {

class Exception : public std::runtime_error {
public:
   using std::runtime_error::runtime_error;
};

// A bounded value outside its range, e.g.
// "Qos::Dscp::value < Qos::Dscp::min or > Qos::Dscp::invalid not allowed".
class RangeException : public Exception {
public:
   using Exception::Exception;
};

// A bounded string made from a longer one.
class NameLengthException : public Exception {
public:
   NameLengthException() : Exception("Kiv::String::bytes > maxLength() not allowed") {}
};

// An index beyond a fixed table.
class IndexException : public Exception {
public:
   IndexException(long index, long size);
};

// A factory or mutator handed a null entity.
class NullPointerException : public Exception {
public:
   using Exception::Exception;
};

// A keyed child made again under its key with other arguments.
class ReinstantiationException : public Exception {
public:
   using Exception::Exception;
};

// A shared-memory table whose bytes break its own rules (a torn read that
// does not settle, a record that does not decode, a header that does not
// match its mapping).
class CorruptionDetectedException : public Exception {
public:
   using Exception::Exception;
};

// The text of a bounded type's range error, naming the type three times.
std::string rangeText(char const* typeName);

[[noreturn]] void throwRange(char const* typeName);

}  // namespace Pelko
