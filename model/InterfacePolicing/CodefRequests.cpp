/*
 * Turns request records into JSON and text and back, numbers them as they are made, and orders
 * them by that number. The writer picks a record's extra fields by its C++ class, while the reader
 * picks the class by the configType number, so the two agree only if a record was built with the
 * config type of its class. The key functions wrap the JSON pair and add only text parsing and
 * dumping. The sequence number is not written, so a record read back is a new one with a later
 * place in the order.
 */
#include "model/InterfacePolicing/CodefRequests.h"
#include "model/InterfacePolicing/CodefRequestsJson.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <atomic>

#include "model/Qos/ReadSupport.h"
#include "model/Qos/TypesJson.h"
#include "platform/Kiv/KeyText.h"

namespace InterfacePolicing {

namespace {
// Starts at 1 because the comparison below uses 0 for a null record. The atomic increment gives
// records made on different threads different numbers.
std::atomic<std::uint64_t> nextSequence{1};

// Gives null when the record is of another class. The result is a plain pointer that owns nothing,
// so it is good only while r holds the record.
template <class R>
R const* as(CodefRequestPtr const& r) {
   return dynamic_cast<R const*>(r.ptr());
}
}  // namespace

// fetch_add returns the value before the increment, so the first record gets 1 and the next 2.
CodefRequestBase::CodefRequestBase(ConfigType configType, ConfigEventType eventType,
                                   Qos::UniqueId uniqueId)
    : configType_(configType),
      eventType_(eventType),
      uniqueId_(uniqueId),
      sequence_(nextSequence.fetch_add(1)) {}

// Compares no field contents: two records with equal fields but sequences 4 and 9 still differ,
// and two nulls are equal.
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
   // Replaces whatever j held with the three common fields; the branches below then add to this
   // object.
   j = nlohmann::json{
       {"configType", r->configType()}, {"eventType", r->eventType()}, {"uniqueId", r->uniqueId()}};
   // The four classes are siblings, so at most one cast succeeds. A new record class needs a
   // branch here and a case in from_json, or it is written with the common fields alone.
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

// r is assigned only once the new record is complete, so a read that throws leaves the old record
// in place.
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
   Qos::JsonFields f(j, "InterfacePolicing::CodefRequestBase");
   // The common fields are read first because configType decides which further fields to ask for.
   f.field("configType", configType).field("eventType", eventType).field("uniqueId", uniqueId);
   // The labels are the ConfigType numbers: 2 is the interface policer and 3 the priority-group
   // instance, an order that differs from the cast chain in to_json.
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
      default:
         throw Kiv::JsonError("configType", fmt::format("no request record of config type {}",
                                                        static_cast<unsigned>(configType)));
   }
}

// The default nlohmann object sorts its names, so the text does not depend on the order in which
// to_json adds fields. A null record becomes the text "null".
std::string kivKeyToText(CodefRequestPtr const& r) {
   nlohmann::json j;
   to_json(j, r);
   return j.dump();
}

void kivKeyFromText(std::string const& text, CodefRequestPtr& r) {
   // The false argument makes malformed text yield a discarded value instead of a parse exception,
   // so it can be reported as a key error. Well-formed JSON with wrong fields fails later, inside
   // from_json.
   auto j = nlohmann::json::parse(text, nullptr, false);
   if (j.is_discarded())
      throw Kiv::KeyTextError("InterfacePolicing::CodefRequestBase: not a record: " + text);
   from_json(j, r);
}

std::string toString(CodefRequestPtr const& r) {
   return kivKeyToText(r);
}

}  // namespace InterfacePolicing
