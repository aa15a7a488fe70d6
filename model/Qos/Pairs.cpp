#include "model/Qos/Pairs.h"

#include <fmt/format.h>

#include <ostream>

#include "model/Qos/ReadSupport.h"
#include "platform/Kiv/KeyText.h"

namespace Qos {

namespace {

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

void to_json(nlohmann::json& j, CosDeiPair const& v) {
   j = {{"cos", v.cos}, {"dei", v.dei}};
}

void from_json(nlohmann::json const& j, CosDeiPair& v) {
   CosDeiPair r;
   JsonFields(j, "Qos::CosDeiPair").field("cos", r.cos).field("dei", r.dei).done();
   v = r;
}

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

void to_json(nlohmann::json& j, TcDpPair const& v) {
   j = {{"tc", v.tc}, {"dp", v.dp}};
}

void from_json(nlohmann::json const& j, TcDpPair& v) {
   TcDpPair r;
   JsonFields(j, "Qos::TcDpPair").field("tc", r.tc).field("dp", r.dp).done();
   v = r;
}

std::string kivKeyToText(TcDpPair const& k) {
   return fmt::format("{}:{}", k.tc, k.dp);
}

void kivKeyFromText(std::string const& text, TcDpPair& k) {
   pairFromKeyText(text, "Qos::TcDpPair", k.tc, k.dp);
}

}  // namespace Qos
