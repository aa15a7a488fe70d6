/*
 * Converts a service policy's key to and from its collection-key text. toString and operator<<
 * reuse the key text, so traces show a key as collections spell it.
 */
#include "model/Qos/ServicePolicyKey.h"
#include "model/Qos/ServicePolicyKeyJson.h"

#include <fmt/format.h>

#include <ostream>

#include "model/Qos/ReadSupport.h"
#include "model/Qos/TypesJson.h"
#include "platform/Kiv/KeyText.h"

namespace Qos {

namespace {
constexpr auto const& typeName = ServicePolicyKey::typeName;
}

ServicePolicyKey ServicePolicyKey::fromText(std::string_view text) {
   std::string_view rest = text;
   ServicePolicyKey k;
   // Each keyTextField call takes one field off the front of rest, so these statements must stay
   // in field order: "1:0:pm:1" gives type 1, direction 0 and pmapName "pm:1".
   k.type = Kiv::keyFromText<MapType>(keyTextField(rest, typeName, text));
   k.direction = Kiv::keyFromText<Direction>(keyTextField(rest, typeName, text));
   k.pmapName = std::string(rest);
   return k;
}

std::string toString(ServicePolicyKey const& v) {
   return kivKeyToText(v);
}
QOS_DEFINE_OSTREAM(ServicePolicyKey)

std::string kivKeyToText(ServicePolicyKey const& k) {
   return fmt::format("{}:{}:{}", static_cast<unsigned>(k.type), static_cast<unsigned>(k.direction),
                      k.pmapName);
}

void kivKeyFromText(std::string const& text, ServicePolicyKey& k) {
   // k is assigned only once the whole text has parsed, so a throw leaves it unchanged.
   k = ServicePolicyKey::fromText(text);
}

}  // namespace Qos
