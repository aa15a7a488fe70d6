/*
 * Reads and writes the punctuation around a value's attributes; the attribute texts are the
 * caller's part. Both directions follow one order: the Pre call once, a Sep call before each later
 * attribute, the Post call last.
 */
#include "platform/Kiv/ValueText.h"

#include "platform/Kiv/Excerpt.h"
#include "platform/Kiv/KeyText.h"
#include "platform/Pelko/Exception.h"

namespace Kiv {

void needPre(CharRange& in, std::string_view typeName, std::string_view firstAttr) {
   in.expect(typeName);
   in.expect("(");
   in.expect(firstAttr);
   in.expect("=");
}

void needSep(CharRange& in, std::string_view attr) {
   in.expect(",");
   in.expect(attr);
   in.expect("=");
}

void DesAttrPost(CharRange& in) {
   in.expect(")");
}

void CharRangeCheckAllDataConsumed(CharRange const& in) {
   in.expectEnd();
}

// The bare throw needs an exception in flight, or the program terminates. Nested calls each add a
// prefix, giving "outer: inner: message".
void rethrowFromDeserializeAttr(std::string_view attr) {
   try {
      throw;
   } catch (Pelko::RangeException const& e) {
      throw Pelko::RangeException(std::string(attr) + ": " + e.what());
   }
}

Pelko::U64 takeU64(CharRange& in) {
   std::string_view const rest = in.rest();
   std::size_t digits = 0;
   while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
   if (digits == 0) throw KeyTextError("expected a number at " + quoted(rest));
   Pelko::U64 v = 0;
   for (char const c : in.take(digits)) {
      auto const d = static_cast<Pelko::U64>(c - '0');
      // Tests before multiplying, as unsigned arithmetic would wrap silently. With v at
      // 1844674407370955161 a digit 5 still fits, and a 6 throws.
      if (v > (~Pelko::U64(0) - d) / 10) throw Pelko::RangeException("a number beyond 64 bits");
      v = v * 10 + d;
   }
   return v;
}

void writePre(std::string& out, std::string_view typeName, std::string_view firstAttr) {
   out += typeName;
   out += '(';
   out += firstAttr;
   out += '=';
}

void writeSep(std::string& out, std::string_view attr) {
   out += ',';
   out += attr;
   out += '=';
}

void writePost(std::string& out) {
   out += ')';
}

}  // namespace Kiv
