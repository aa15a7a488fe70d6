/*
 * Four record classes share one base that carries the config type, event type, unique id and
 * creation number. Each derived constructor hands the common values to the base, which takes the
 * next number, and then moves its own names into place. After that there are only const accessors,
 * and CodefRequestPtr points to a const record, so holders can share one without seeing it change.
 * Comparison looks at the creation number alone, never at the fields.
 */
#pragma once
// Interface-policing request records. A record is built complete and never
// changed; the request and response sets hold records by identity, in the
// order the records were made.
#include <compare>
#include <cstdint>
#include <string>
#include <utility>

#include "model/InterfacePolicing/Types.h"
#include "model/Qos/IntfPairKey.h"
#include "model/Qos/Stamps.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"

namespace InterfacePolicing {

class CodefRequestBase : public Pelko::Node {
public:
   // Returned as given to the constructor; nothing here checks it against the derived class. The
   // JSON reader chooses the class from this value, so a mismatched record would not read back as
   // the same kind.
   ConfigType configType() const { return configType_; }
   ConfigEventType eventType() const { return eventType_; }
   Qos::UniqueId uniqueId() const { return uniqueId_; }
   // Position in creation order; orders the request sets.
   std::uint64_t sequence() const { return sequence_; }

protected:
   // Protected, so a record is made only through a derived class. Each call uses up one sequence
   // number.
   CodefRequestBase(ConfigType configType, ConfigEventType eventType, Qos::UniqueId uniqueId);

private:
   ConfigType configType_;
   ConfigEventType eventType_;
   Qos::UniqueId uniqueId_;
   // Set once during construction and at least 1, since 0 stands for a null record in comparisons.
   std::uint64_t sequence_;
};

// The kind that from_json builds for config type 0.
class CodefRequestProfile : public CodefRequestBase {
public:
   CodefRequestProfile(ConfigType configType, ConfigEventType eventType, Qos::UniqueId uniqueId,
                       PolicerName profileName)
       : CodefRequestBase(configType, eventType, uniqueId), profileName_(std::move(profileName)) {}
   // Refers into the record, so keep a CodefRequestPtr for as long as the reference is in use. The
   // same holds for the other accessors that return references.
   PolicerName const& profileName() const { return profileName_; }

private:
   PolicerName profileName_;
};

// Built by from_json for config type 1. It names both the instance and the profile.
class CodefRequestPolicerInstance : public CodefRequestBase {
public:
   // Both names have the same type, so swapped arguments still compile: the instance comes first,
   // then the profile.
   CodefRequestPolicerInstance(ConfigType configType, ConfigEventType eventType,
                               Qos::UniqueId uniqueId, PolicerName policerInstanceName,
                               PolicerName profileName)
       : CodefRequestBase(configType, eventType, uniqueId),
         policerInstanceName_(std::move(policerInstanceName)),
         profileName_(std::move(profileName)) {}
   PolicerName const& policerInstanceName() const { return policerInstanceName_; }
   PolicerName const& profileName() const { return profileName_; }

private:
   PolicerName policerInstanceName_;
   PolicerName profileName_;
};

// Built by from_json for config type 3, although it is declared before the interface policer,
// which is 2.
class CodefRequestPriorityGroupInstance : public CodefRequestBase {
public:
   CodefRequestPriorityGroupInstance(ConfigType configType, ConfigEventType eventType,
                                     Qos::UniqueId uniqueId, PolicerName priorityGroupInstanceName)
       : CodefRequestBase(configType, eventType, uniqueId),
         priorityGroupInstanceName_(std::move(priorityGroupInstanceName)) {}
   PolicerName const& priorityGroupInstanceName() const { return priorityGroupInstanceName_; }

private:
   PolicerName priorityGroupInstanceName_;
};

// Built by from_json for config type 2. It carries an interface pair, a direction and two policer
// names, and all four are written to JSON even when a name is at its default.
class CodefRequestIntfPolicer : public CodefRequestBase {
public:
   // The last two arguments share a type and are told apart by position alone: dedicated first,
   // then group.
   CodefRequestIntfPolicer(ConfigType configType, ConfigEventType eventType, Qos::UniqueId uniqueId,
                           Qos::IntfPairKey intfPairKey, PolicerDir policerDir,
                           PolicerName dedicatedPolicerName, PolicerName groupPolicerName)
       : CodefRequestBase(configType, eventType, uniqueId),
         intfPairKey_(std::move(intfPairKey)),
         policerDir_(policerDir),
         dedicatedPolicerName_(std::move(dedicatedPolicerName)),
         groupPolicerName_(std::move(groupPolicerName)) {}
   Qos::IntfPairKey const& intfPairKey() const { return intfPairKey_; }
   PolicerDir policerDir() const { return policerDir_; }
   PolicerName const& dedicatedPolicerName() const { return dedicatedPolicerName_; }
   PolicerName const& groupPolicerName() const { return groupPolicerName_; }

private:
   Qos::IntfPairKey intfPairKey_;
   PolicerDir policerDir_;
   PolicerName dedicatedPolicerName_;
   PolicerName groupPolicerName_;
};

// A request as the request and response sets hold it.
using CodefRequestPtr = Pelko::Ptr<CodefRequestBase const>;

// Identity order: by creation; a null record comes first.
std::strong_ordering operator<=>(CodefRequestPtr const& a, CodefRequestPtr const& b);

// The text form, also of the key: the record's JSON form
// (model/InterfacePolicing/CodefRequestsJson.h) as text.
std::string kivKeyToText(CodefRequestPtr const& r);
// Replaces r with a newly made record, or with null for the text "null"; if reading throws, r
// keeps its old value. The new record has its own sequence, so it does not compare equal to the
// one the text came from.
void kivKeyFromText(std::string const& text, CodefRequestPtr& r);
// Gives exactly the key text, so a change to the JSON fields changes this output as well.
std::string toString(CodefRequestPtr const& r);

}  // namespace InterfacePolicing
