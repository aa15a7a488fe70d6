/*
 * Converts the value records and the interface-policing requests to and from display text,
 * collection-key text and JSON, and supplies key hashes and the order of requests. The JSON
 * readers of the plain records fill locals through JsonFields and assign the target only after
 * done(), so an error leaves the target as it was. Where a type has key text, its display text is
 * that same text. Requests draw a number from one shared counter as they are built, so reading one
 * back makes a new record with a later place in the order.
 */
#include "model/Qos/Records.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <charconv>
#include <ostream>
#include <vector>

#include "model/Qos/ReadSupport.h"
#include "platform/Kiv/KeyText.h"

namespace Qos {

namespace {

// `s` is the piece to parse, `whole` the full text for the error. An empty piece, a sign, a blank,
// trailing characters, overflow and a value above limit all end in the same KeyTextError.
unsigned parseUnsigned(std::string_view s, unsigned limit, char const* typeName,
                       std::string const& whole) {
   unsigned v = 0;
   auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
   if (s.empty() || ec != std::errc() || p != s.data() + s.size() || v > limit)
      throw Kiv::KeyTextError(fmt::format("{}: not a range: \"{}\"", typeName, whole));
   return v;
}

// Splits at ":" not preceded by "\" and removes the escapes.
std::vector<std::string> splitEscaped(std::string const& text) {
   // Starting with one empty part makes the count one more than the number of separators, so empty
   // names survive: "a::b" gives "a", "" and "b", and empty text gives one empty part.
   std::vector<std::string> parts(1);
   for (std::size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      // The character after a backslash is copied without being looked at, so a\:b:c splits into
      // "a:b" and "c". A backslash that ends the text has nothing to escape and is kept as itself
      // by the last branch.
      if (c == '\\' && i + 1 < text.size()) {
         parts.back() += text[++i];
      } else if (c == ':') {
         parts.emplace_back();
      } else {
         parts.back() += c;
      }
   }
   return parts;
}

// The inverse of splitEscaped for one field. The backslash needs escaping too: a name ending in
// one would otherwise swallow the separator written after it.
std::string escaped(std::string const& s) {
   std::string out;
   for (char c : s) {
      if (c == ':' || c == '\\') out += '\\';
      out += c;
   }
   return out;
}

// Makes an enum a plain number for key text, display text and hashes.
template <class E>
unsigned number(E e) {
   return static_cast<unsigned>(e);
}

template <class E>
E enumFromText(std::string const& s) {
   return Kiv::keyFromText<E>(s);
}

}  // namespace

// ---------------------------------------------------------------------------
namespace RangeSupport {

// Both ends are written even when they are equal, so a single value 5 becomes "5-5".
std::string toText(unsigned minimum, unsigned maximum) {
   return fmt::format("{}-{}", minimum, maximum);
}

void fromText(std::string const& text, unsigned limit, char const* typeName, unsigned& minimum,
              unsigned& maximum) {
   // "10-20" splits at index 2 into "10" and "20". Only the first dash separates: "-5" fails on
   // its empty minimum, and "1-2-3" fails because "2-3" is not a number.
   auto dash = text.find('-');
   std::string_view all(text);
   if (dash == std::string::npos) {
      minimum = maximum = parseUnsigned(all, limit, typeName, text);
      return;
   }
   minimum = parseUnsigned(all.substr(0, dash), limit, typeName, text);
   maximum = parseUnsigned(all.substr(dash + 1), limit, typeName, text);
}

void toJson(nlohmann::json& j, unsigned minimum, unsigned maximum) {
   j = nlohmann::json{{"minimum", minimum}, {"maximum", maximum}};
}

void fromJson(nlohmann::json const& j, unsigned limit, char const* typeName, unsigned& minimum,
              unsigned& maximum) {
   // The text form is accepted in JSON as well, so "10-20" and an object with minimum 10 and
   // maximum 20 read alike.
   if (j.is_string()) {
      fromText(j.get<std::string>(), limit, typeName, minimum, maximum);
      return;
   }
   // The ends are first taken as raw JSON, so that jsonInteger checks them against limit and
   // raises the range error of typeName. Read straight into unsigned, they would be checked only
   // against the range of unsigned. An end left out stays 0.
   nlohmann::json lo = 0, hi = 0;
   JsonFields(j, typeName).field("minimum", lo).field("maximum", hi).done();
   minimum = static_cast<unsigned>(jsonInteger(lo, typeName, 0, limit));
   maximum = static_cast<unsigned>(jsonInteger(hi, typeName, 0, limit));
}

}  // namespace RangeSupport

// ---------------------------------------------------------------------------
std::string toString(CustomQosBufferParams const& v) {
   return fmt::format("reserved {} limit {} alpha {}", v.reserved, v.limit, v.alpha);
}
QOS_DEFINE_OSTREAM(CustomQosBufferParams)

void to_json(nlohmann::json& j, CustomQosBufferParams const& v) {
   j = nlohmann::json{{"reserved", v.reserved}, {"limit", v.limit}, {"alpha", v.alpha}};
}

void from_json(nlohmann::json const& j, CustomQosBufferParams& v) {
   // Reading into a default-built local gives a field missing from j its default rather than
   // whatever v held before.
   CustomQosBufferParams out;
   JsonFields(j, "Qos::CustomQosBufferParams")
       .field("reserved", out.reserved)
       .field("limit", out.limit)
       .field("alpha", out.alpha)
       .done();
   v = out;
}

// ---------------------------------------------------------------------------
std::string toString(HwTxQueue const& v) {
   // An unused slot prints as "none" whatever its other fields hold. The JSON form has no such
   // shortcut and writes hwTxQueueId as 255 along with the other fields.
   if (!v.valid()) return "none";
   return fmt::format("hwTxQueue {} txQueue {} schGroup {}", v.hwTxQueueId, toString(v.txQueue),
                      v.schGroupId);
}
QOS_DEFINE_OSTREAM(HwTxQueue)

void to_json(nlohmann::json& j, HwTxQueue const& v) {
   j = nlohmann::json{
       {"hwTxQueueId", v.hwTxQueueId}, {"txQueue", v.txQueue}, {"schGroupId", v.schGroupId}};
}

void from_json(nlohmann::json const& j, HwTxQueue& v) {
   HwTxQueue out;
   JsonFields(j, "Qos::HwTxQueue")
       .field("hwTxQueueId", out.hwTxQueueId)
       .field("txQueue", out.txQueue)
       .field("schGroupId", out.schGroupId)
       .done();
   v = out;
}

// ---------------------------------------------------------------------------
std::string toString(PolicyClassMapTobrinIndex const& v) {
   return std::to_string(v.value());
}
QOS_DEFINE_OSTREAM(PolicyClassMapTobrinIndex)

void to_json(nlohmann::json& j, PolicyClassMapTobrinIndex const& v) {
   j = v.value();
}

void from_json(nlohmann::json const& j, PolicyClassMapTobrinIndex& v) {
   // nlohmann::json keeps a non-negative number as signed when it was set from a signed C++
   // integer, so both kinds are accepted. jsonInteger would not do here, since its long long
   // bounds shut out the upper half of the 64-bit unsigned range.
   if (!j.is_number_unsigned() && !(j.is_number_integer() && j.get<long long>() >= 0))
      throw Kiv::JsonError("", fmt::format("Qos::PolicyClassMapTobrinIndex: expected an unsigned "
                                           "integer, not {}",
                                           j.dump()));
   v = PolicyClassMapTobrinIndex(j.get<Pelko::U64>());
}

std::string kivKeyToText(PolicyClassMapTobrinIndex const& k) {
   return toString(k);
}

void kivKeyFromText(std::string const& text, PolicyClassMapTobrinIndex& k) {
   // Parsed as unsigned 64-bit for the same reason: 18446744073709551615 is a valid index. One
   // more overflows and gets the same error as text that is no number; "-1" is refused because
   // from_chars takes no sign for an unsigned type.
   Pelko::U64 v = 0;
   auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
   if (text.empty() || ec != std::errc() || p != text.data() + text.size())
      throw Kiv::KeyTextError(
          fmt::format("Qos::PolicyClassMapTobrinIndex: not an index: \"{}\"", text));
   k = PolicyClassMapTobrinIndex(v);
}

// ---------------------------------------------------------------------------
std::size_t PolicyClassMapKey::hash() const noexcept {
   // Covers the same six fields as the defaulted equality, so equal keys hash alike. A field added
   // to the key belongs here, in both key-text functions and in both JSON functions.
   return hashOf(pmapName, number(type), number(direction), instanceName, cmapName,
                 number(cmapDirection));
}

std::string kivKeyToText(PolicyClassMapKey const& k) {
   // Only the names need escaping, as the enums are written as digits. The order of the fields is
   // part of the format, because kivKeyFromText picks them by position.
   return fmt::format("{}:{}:{}:{}:{}:{}", escaped(k.pmapName), number(k.type), number(k.direction),
                      escaped(k.instanceName), escaped(k.cmapName), number(k.cmapDirection));
}

void kivKeyFromText(std::string const& text, PolicyClassMapKey& k) {
   auto parts = splitEscaped(text);
   // An empty name still counts as a part, so a well-formed key has exactly six. A ':' left
   // unescaped in a name makes a seventh and the key is refused.
   if (parts.size() != 6)
      throw Kiv::KeyTextError(fmt::format("Qos::PolicyClassMapKey: not a key: \"{}\"", text));
   k.pmapName = parts[0];
   k.type = enumFromText<MapType>(parts[1]);
   k.direction = enumFromText<Direction>(parts[2]);
   k.instanceName = parts[3];
   k.cmapName = parts[4];
   k.cmapDirection = enumFromText<Direction>(parts[5]);
}

std::string toString(PolicyClassMapKey const& k) {
   return kivKeyToText(k);
}
QOS_DEFINE_OSTREAM(PolicyClassMapKey)

void to_json(nlohmann::json& j, PolicyClassMapKey const& k) {
   j = nlohmann::json{{"pmapName", k.pmapName},   {"type", k.type},
                      {"direction", k.direction}, {"instanceName", k.instanceName},
                      {"cmapName", k.cmapName},   {"cmapDirection", k.cmapDirection}};
}

void from_json(nlohmann::json const& j, PolicyClassMapKey& k) {
   PolicyClassMapKey out;
   JsonFields(j, "Qos::PolicyClassMapKey")
       .field("pmapName", out.pmapName)
       .field("type", out.type)
       .field("direction", out.direction)
       .field("instanceName", out.instanceName)
       .field("cmapName", out.cmapName)
       .field("cmapDirection", out.cmapDirection)
       .done();
   k = out;
}

// ---------------------------------------------------------------------------
std::string toString(PolicerTypeInfo const& v) {
   return fmt::format("type {} name {} priority {}", number(v.policerType()),
                      v.policerName().value(), toString(v.priority()));
}
QOS_DEFINE_OSTREAM(PolicerTypeInfo)

void to_json(nlohmann::json& j, PolicerTypeInfo const& v) {
   j = nlohmann::json{{"policerType", v.policerType()},
                      {"policerName", v.policerName()},
                      {"priority", v.priority()}};
}

void from_json(nlohmann::json const& j, PolicerTypeInfo& v) {
   // PolicerTypeInfo has no setters, so its parts are read into locals and the value is built
   // whole. A field left out keeps the initial value given here.
   InterfacePolicing::PolicerType type{};
   InterfacePolicing::PolicerName name;
   ProfilePriority priority{};
   JsonFields(j, "Qos::PolicerTypeInfo")
       .field("policerType", type)
       .field("policerName", name)
       .field("priority", priority)
       .done();
   v = PolicerTypeInfo(type, name, priority);
}

// ---------------------------------------------------------------------------
namespace SubIntf {

std::size_t IntfSchedulingGroup::hash() const noexcept {
   return hashOf(intfId, group);
}

std::string kivKeyToText(IntfSchedulingGroup const& k) {
   // The group is written without escapes. That works because reading splits at the first ':' and
   // takes all the rest as the group: "Ethernet1:a:b" gives group "a:b". It relies on the
   // interface's own text holding no ':'.
   return Kiv::keyToText(k.intfId) + ":" + k.group;
}

void kivKeyFromText(std::string const& text, IntfSchedulingGroup& k) {
   auto colon = text.find(':');
   if (colon == std::string::npos)
      throw Kiv::KeyTextError(
          fmt::format("Qos::SubIntf::IntfSchedulingGroup: not a key: \"{}\"", text));
   k.intfId = Kiv::keyFromText<Plexa::IntfId>(text.substr(0, colon));
   k.group = text.substr(colon + 1);
}

std::string toString(IntfSchedulingGroup const& k) {
   return kivKeyToText(k);
}
QOS_DEFINE_OSTREAM(IntfSchedulingGroup)

void to_json(nlohmann::json& j, IntfSchedulingGroup const& k) {
   j = nlohmann::json{{"intfId", k.intfId}, {"group", k.group}};
}

void from_json(nlohmann::json const& j, IntfSchedulingGroup& k) {
   IntfSchedulingGroup out;
   JsonFields(j, "Qos::SubIntf::IntfSchedulingGroup")
       .field("intfId", out.intfId)
       .field("group", out.group)
       .done();
   k = out;
}

}  // namespace SubIntf
}  // namespace Qos

// ---------------------------------------------------------------------------
namespace InterfacePolicing {

namespace {
// Starts at 1 because operator<=> uses 0 for a null record, which must sort before every real one.
std::atomic<std::uint64_t> nextSequence{1};

// Gives null when the record is of another class, which lets to_json try the classes in turn.
template <class R>
R const* as(CodefRequestPtr const& r) {
   return dynamic_cast<R const*>(r.ptr());
}
}  // namespace

// fetch_add returns the value before the increment and is atomic, so records built at the same
// time on different threads still get different numbers.
CodefRequestBase::CodefRequestBase(ConfigType configType, ConfigEventType eventType,
                                   Qos::UniqueId uniqueId)
    : configType_(configType),
      eventType_(eventType),
      uniqueId_(uniqueId),
      sequence_(nextSequence.fetch_add(1)) {}

// Compares identity and not content: two records with the same fields are ordered by which was
// built first, and two nulls are equal.
std::strong_ordering operator<=>(CodefRequestPtr const& a, CodefRequestPtr const& b) {
   std::uint64_t sa = a ? a->sequence() : 0;
   std::uint64_t sb = b ? b->sequence() : 0;
   return sa <=> sb;
}

void to_json(nlohmann::json& j, CodefRequestPtr const& r) {
   if (!r) {
      j = nullptr;
      return;
   }
   j = nlohmann::json{
       {"configType", r->configType()}, {"eventType", r->eventType()}, {"uniqueId", r->uniqueId()}};
   // The branch follows the record's class, whereas from_json goes by configType. The constructors
   // don't tie the two together, so a record reads back as its own kind only if it was built with
   // the matching type: 0 for a profile, 1 for a policer instance, 2 for an interface policer, 3
   // for a priority group.
   if (auto const* p = as<CodefRequestProfile>(r)) {
      j["profileName"] = p->profileName();
   } else if (auto const* i = as<CodefRequestPolicerInstance>(r)) {
      j["policerInstanceName"] = i->policerInstanceName();
      j["profileName"] = i->profileName();
   } else if (auto const* g = as<CodefRequestPriorityGroupInstance>(r)) {
      j["priorityGroupInstanceName"] = g->priorityGroupInstanceName();
   } else if (auto const* f = as<CodefRequestIntfPolicer>(r)) {
      j["intfPairKey"] = f->intfPairKey();
      j["policerDir"] = f->policerDir();
      j["dedicatedPolicerName"] = f->dedicatedPolicerName();
      j["groupPolicerName"] = f->groupPolicerName();
   }
}

void from_json(nlohmann::json const& j, CodefRequestPtr& r) {
   if (j.is_null()) {
      r = nullptr;
      return;
   }
   ConfigType configType{};
   ConfigEventType eventType{};
   Qos::UniqueId uniqueId{};
   PolicerName profileName, instanceName, groupInstanceName, dedicated, group;
   Qos::IntfPairKey intfPairKey;
   PolicerDir dir{};
   // One reader serves the common fields and those of the kind, so the names from both steps count
   // when done() runs. It keeps a reference to j.
   Qos::JsonFields f(j, "InterfacePolicing::CodefRequestBase");
   f.field("configType", configType).field("eventType", eventType).field("uniqueId", uniqueId);
   // done() is called inside each case because the allowed names depend on the kind:
   // groupPolicerName is read for type 2 and is an unknown field for type 0. It runs before the
   // record is made, so a bad object uses up no sequence number.
   switch (static_cast<unsigned>(configType)) {
      case 0:
         f.field("profileName", profileName).done();
         r = Pelko::make<CodefRequestProfile>(configType, eventType, uniqueId, profileName);
         return;
      case 1:
         f.field("policerInstanceName", instanceName).field("profileName", profileName).done();
         r = Pelko::make<CodefRequestPolicerInstance>(configType, eventType, uniqueId, instanceName,
                                                      profileName);
         return;
      case 2:
         f.field("intfPairKey", intfPairKey)
             .field("policerDir", dir)
             .field("dedicatedPolicerName", dedicated)
             .field("groupPolicerName", group)
             .done();
         r = Pelko::make<CodefRequestIntfPolicer>(configType, eventType, uniqueId, intfPairKey, dir,
                                                  dedicated, group);
         return;
      case 3:
         f.field("priorityGroupInstanceName", groupInstanceName).done();
         r = Pelko::make<CodefRequestPriorityGroupInstance>(configType, eventType, uniqueId,
                                                            groupInstanceName);
         return;
      // Thrown without calling done(), so an unsupported type is reported as such and not as a
      // complaint about one of its fields.
      default:
         throw Kiv::JsonError("configType", fmt::format("no request record of config type {}",
                                                        static_cast<unsigned>(configType)));
   }
}

std::string kivKeyToText(CodefRequestPtr const& r) {
   // The key is the compact JSON text. nlohmann::json keeps object names sorted, so equal fields
   // give equal text whatever order they were set in. A null record becomes "null". The sequence
   // number is not part of the text.
   nlohmann::json j;
   to_json(j, r);
   return j.dump();
}

void kivKeyFromText(std::string const& text, CodefRequestPtr& r) {
   // The last argument turns parse exceptions off, so malformed text yields a discarded value and
   // is reported as a KeyTextError. Text that is valid JSON but has wrong fields fails in
   // from_json with a JsonError instead.
   auto j = nlohmann::json::parse(text, nullptr, false);
   if (j.is_discarded())
      throw Kiv::KeyTextError("InterfacePolicing::CodefRequestBase: not a record: " + text);
   from_json(j, r);
}

std::string toString(CodefRequestPtr const& r) {
   return kivKeyToText(r);
}

}  // namespace InterfacePolicing
