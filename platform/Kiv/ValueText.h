#pragma once
// The text form of a modelled value: its type name, then its attributes in
// declaration order as "<attr>=<text>" inside parentheses, separated by
// ",": "Qos::CoppCounter(key=7,stats=...)". Readers take it from the front
// of a CharRange and throw KeyTextError on text that does not follow it.
#include <string>
#include <string_view>

#include "platform/Kiv/CharRange.h"
#include "platform/Pelko/Types.h"

namespace Kiv {

// Takes "<typeName>(<firstAttr>=".
void needPre(CharRange& in, std::string_view typeName, std::string_view firstAttr);
// Takes ",<attr>=".
void needSep(CharRange& in, std::string_view attr);
// Takes the closing ")".
void DesAttrPost(CharRange& in);
// Throws unless the whole text was taken.
void CharRangeCheckAllDataConsumed(CharRange const& in);

// Inside a catch of Pelko::RangeException: raises it again with the
// attribute's name in front.
[[noreturn]] void rethrowFromDeserializeAttr(std::string_view attr);

// An unsigned decimal number; one beyond 64 bits is a Pelko::RangeException.
Pelko::U64 takeU64(CharRange& in);

// The same form written.
void writePre(std::string& out, std::string_view typeName, std::string_view firstAttr);
void writeSep(std::string& out, std::string_view attr);
void writePost(std::string& out);

// A whole text read as a T (made from a CharRange); text left over after
// the value is refused.
template <class T>
T strepToValue(std::string_view text) {
   CharRange in(text);
   T value(in);
   CharRangeCheckAllDataConsumed(in);
   return value;
}

}  // namespace Kiv
