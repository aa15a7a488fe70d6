#pragma once
// The key and index of the CoPP counter tables.
#include <compare>
#include <cstddef>
#include <string>
#include <utility>

#include "model/Qos/Enums.h"
#include "model/Qos/ValueSupport.h"
#include "platform/Pelko/String.h"
#include "platform/Pelko/Types.h"
#include "platform/TypeLib/Record.h"

namespace Kiv {
class CharRange;
}

namespace Qos {

// The index of one class's record in a CoPP counter table.
class PolicyClassMapTobrinIndex {
public:
   PolicyClassMapTobrinIndex() = default;
   explicit PolicyClassMapTobrinIndex(Pelko::U64 v) : value_(v) {}
   // Reads the text form, the index in decimal.
   explicit PolicyClassMapTobrinIndex(Kiv::CharRange& in);
   Pelko::U64 value() const { return value_; }
   std::size_t hash() const noexcept { return std::hash<Pelko::U64>()(value_); }
   friend bool operator==(PolicyClassMapTobrinIndex, PolicyClassMapTobrinIndex) = default;
   friend auto operator<=>(PolicyClassMapTobrinIndex, PolicyClassMapTobrinIndex) = default;

private:
   Pelko::U64 value_ = 0;
};
QOS_VALUE_TEXT(PolicyClassMapTobrinIndex)
QOS_KEY_TEXT(PolicyClassMapTobrinIndex)
void kivValueToStrep(std::string& out, PolicyClassMapTobrinIndex const& v);

// One class of one policy-map as the CoPP counter writers name it. Text
// form: the six fields separated by ":", names with "\" before any ":" or
// "\" they hold: "copp-system-policy:0:0:Default:copp-system-bgp:0".
struct PolicyClassMapKey {
   static constexpr char const typeName[] = "Qos::PolicyClassMapKey";

   // Not an aggregate, so that the key text goes through kivKeyFromText.
   PolicyClassMapKey() = default;
   PolicyClassMapKey(Pelko::String pmapName, MapType type, Direction direction,
                     Pelko::String instanceName, Pelko::String cmapName, Direction cmapDirection)
       : pmapName(std::move(pmapName)),
         type(type),
         direction(direction),
         instanceName(std::move(instanceName)),
         cmapName(std::move(cmapName)),
         cmapDirection(cmapDirection) {}

   Pelko::String pmapName;
   MapType type{};
   Direction direction{};
   Pelko::String instanceName;
   Pelko::String cmapName;
   Direction cmapDirection{};

   static constexpr auto fields() {
      return std::tuple{TypeLib::field("pmapName", &PolicyClassMapKey::pmapName),
                        TypeLib::field("type", &PolicyClassMapKey::type),
                        TypeLib::field("direction", &PolicyClassMapKey::direction),
                        TypeLib::field("instanceName", &PolicyClassMapKey::instanceName),
                        TypeLib::field("cmapName", &PolicyClassMapKey::cmapName),
                        TypeLib::field("cmapDirection", &PolicyClassMapKey::cmapDirection)};
   }
   std::size_t hash() const noexcept;
   friend bool operator==(PolicyClassMapKey const&, PolicyClassMapKey const&) = default;
   friend auto operator<=>(PolicyClassMapKey const&, PolicyClassMapKey const&) = default;
};
QOS_VALUE_TEXT(PolicyClassMapKey)
QOS_KEY_TEXT(PolicyClassMapKey)

}  // namespace Qos

QOS_VALUE_HASH(Qos::PolicyClassMapTobrinIndex)
QOS_VALUE_HASH(Qos::PolicyClassMapKey)
QOS_VALUE_FORMATTER(Qos::PolicyClassMapTobrinIndex)
QOS_VALUE_FORMATTER(Qos::PolicyClassMapKey)
