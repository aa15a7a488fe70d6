/*
 * Gives each kind of name its own tag struct and instantiates BoundedName on it. The kinds are
 * therefore distinct types, even where their default texts are the same.
 */
#pragma once
// The bounded names of maps, profiles and scheduler profiles. A default-made
// name holds the kind's default name, or "" for kinds without one.
#include "model/Qos/BoundedName.h"
#include "model/Qos/BuiltInNames.h"

namespace Qos {

// The text must be a string literal, because it initialises a char array.
// QOS_NAME_TAG(TcToCosMapName, "default-map") makes TcToCosMapNameTag, whose name is
// "Qos::TcToCosMapName".
#define QOS_NAME_TAG(T, defaultText)                           \
   struct T##Tag {                                             \
      static constexpr char const name[] = "Qos::" #T;         \
      static constexpr char const defaultName[] = defaultText; \
   };

// A new kind needs a row here and an alias below; the macro is undefined in between and does not
// reach including files.
QOS_NAME_TAG(DscpRewriteMapName, "default-map")
QOS_NAME_TAG(TcDpToExpMapName, "")
QOS_NAME_TAG(DscpToTcMapName, "default-map")
QOS_NAME_TAG(DscpToDscpMapName, "")
QOS_NAME_TAG(TcToCosMapName, "default-map")
QOS_NAME_TAG(CosToTcProfileName, "global-profile")
QOS_NAME_TAG(ExpToTcProfileName, "global-profile")
QOS_NAME_TAG(TxQueueSchedulerProfileName, "default")

#undef QOS_NAME_TAG

using DscpRewriteMapName = BoundedName<DscpRewriteMapNameTag>;
using TcDpToExpMapName = BoundedName<TcDpToExpMapNameTag>;
using DscpToTcMapName = BoundedName<DscpToTcMapNameTag>;
using DscpToDscpMapName = BoundedName<DscpToDscpMapNameTag>;
using TcToCosMapName = BoundedName<TcToCosMapNameTag>;
using CosToTcProfileName = BoundedName<CosToTcProfileNameTag>;
using ExpToTcProfileName = BoundedName<ExpToTcProfileNameTag>;
using TxQueueSchedulerProfileName = BoundedName<TxQueueSchedulerProfileNameTag>;

}  // namespace Qos
