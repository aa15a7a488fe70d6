/*
 * Writes a port and its scheduling group as one text key and reads it back. The hash, the key text
 * and the printed form all cover both fields.
 */
#include "model/Qos/IntfSchedulingGroup.h"

#include <fmt/format.h>

#include <ostream>

#include "platform/Kiv/Excerpt.h"
#include "platform/Kiv/KeyText.h"

namespace Qos::SubIntf {

std::size_t IntfSchedulingGroup::hash() const noexcept {
   return hashOf(intfId, group);
}

std::string kivKeyToText(IntfSchedulingGroup const& k) {
   return Kiv::keyToText(k.intfId) + ":" + k.group;
}

// Splits at the first colon, so a group may itself contain colons: "Ethernet1:a:b" gives port
// Ethernet1 and group "a:b". Text without a colon throws before k is touched, while "Ethernet1:"
// is accepted with an empty group.
void kivKeyFromText(std::string const& text, IntfSchedulingGroup& k) {
   auto colon = text.find(':');
   if (colon == std::string::npos)
      throw Kiv::KeyTextError(
          fmt::format("Qos::SubIntf::IntfSchedulingGroup: not a key: {}", Kiv::quoted(text)));
   k.intfId = Kiv::keyFromText<Plexa::IntfId>(text.substr(0, colon));
   k.group = text.substr(colon + 1);
}

std::string toString(IntfSchedulingGroup const& k) {
   return kivKeyToText(k);
}
QOS_DEFINE_OSTREAM(IntfSchedulingGroup)

}  // namespace Qos::SubIntf
