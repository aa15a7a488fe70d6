/*
 * Hashing of QoS map keys and their conversion to and from text.
 */
#include "platform/QosLib/Types.h"

#include "platform/Kiv/KeyText.h"

namespace QosLib {

namespace {

unsigned mix(unsigned seed, std::size_t h) {
   return seed ^ (static_cast<unsigned>(h) + 0x9e3779b9u + (seed << 6) + (seed >> 2));
}

}  // namespace

unsigned QosMap::hash(unsigned seed) const {
   seed = mix(seed, std::hash<std::string>()(name));
   return mix(seed, static_cast<std::size_t>(type));
}

std::string kivKeyToText(QosMap const& m) {
   return kivKeyToText(m.type) + ":" + m.name;
}

void kivKeyFromText(std::string const& s, QosMap& m) {
   // Splitting at the first colon keeps later ones in the name: after the type, ":a:b" yields
   // "a:b". Filling a local leaves m untouched if the type text is refused.
   auto colon = s.find(':');
   if (colon == std::string::npos) throw Kiv::KeyTextError("not a QoS map \"type:name\": " + s);
   QosMap out;
   out.type = TypeLib::enumFromKeyText<QosMapType>(s.substr(0, colon));
   out.name = s.substr(colon + 1);
   m = std::move(out);
}

}  // namespace QosLib
