/*
 * Writes the CoS/DEI and traffic-class/drop-precedence pairs as two numbers joined by a colon, and
 * reads both kinds through one template that takes its limits from the field types.
 */
#include "model/Qos/Pairs.h"
#include "model/Qos/PairsJson.h"

#include <fmt/format.h>

#include <ostream>

#include "model/Qos/ReadSupport.h"
#include "model/Qos/TypesJson.h"
#include "platform/Kiv/KeyText.h"

namespace Qos {

namespace {

// The upper limit passed is the type's invalid value, not its max, so that the key text of an
// unset pair is within range: 8:2 for CosDeiPair, 16:4 for TcDpPair. The first field must be taken
// before b is read, since b is made from what remains in `rest`.
template <class A, class B>
void pairFromKeyText(std::string const& text, char const* typeName, A& a, B& b) {
   std::string_view rest = text;
   a = A(keyTextInteger(keyTextField(rest, typeName, text), A::typeName(), A::min, A::invalid));
   b = B(keyTextInteger(std::string(rest), B::typeName(), B::min, B::invalid));
}

}  // namespace

std::string toString(CosDeiPair const& v) {
   return kivKeyToText(v);
}
QOS_DEFINE_OSTREAM(CosDeiPair)

std::string kivKeyToText(CosDeiPair const& k) {
   return fmt::format("{}:{}", k.cos, k.dei);
}

void kivKeyFromText(std::string const& text, CosDeiPair& k) {
   pairFromKeyText(text, "Qos::CosDeiPair", k.cos, k.dei);
}

std::string toString(TcDpPair const& v) {
   return kivKeyToText(v);
}
QOS_DEFINE_OSTREAM(TcDpPair)

std::string kivKeyToText(TcDpPair const& k) {
   return fmt::format("{}:{}", k.tc, k.dp);
}

void kivKeyFromText(std::string const& text, TcDpPair& k) {
   pairFromKeyText(text, "Qos::TcDpPair", k.tc, k.dp);
}

}  // namespace Qos
