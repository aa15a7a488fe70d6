/*
 * Describes each family as a struct of types and static functions, so that one mirror template can
 * copy them all without knowing their member names. The mirror finds or makes maps through map and
 * mapIs and gives both to Walk; each key visited goes through the owner's handler to Rule, which
 * reads with element and writes with elementIs. The structs hold no state, as the holder or map is
 * passed into each call. Rule and Walk must suit the entries: removing or listing entries takes
 * the keyed form.
 */
#pragma once
// The seven families of named maps and profiles: how to reach a family's
// maps in any holder of the collection (the command-line input, the
// resolved configuration, the status), its entries, and the entry rule and
// key walk it copies by. The holders name the collections alike, and the
// owners of mirrors name the entry handlers alike (`change`).
#include "Qos/GlobalSync/CliNamedMapRules.h"
#include "model/Qos/NamedMapEntities.h"

namespace Qos::Agent::CliNamedMaps {

// The collection and its maps, in any holder C.
#define QOS_NAMED_MAP_COLLECTION(coll, nameAttr)                        \
   template <class C>                                                   \
   static constexpr Pelko::FieldId collectionOf = C::Attr::coll;        \
   template <class C>                                                   \
   static auto map(C& c, Name const& n) {                               \
      return c.coll(n);                                                 \
   }                                                                    \
   template <class C>                                                   \
   static auto mapIs(C& c, Name const& n) {                             \
      return c.coll##Is(n);                                             \
   }                                                                    \
   template <class C>                                                   \
   static void mapDel(C& c, Name const& n) {                            \
      c.coll##Del(n);                                                   \
   }                                                                    \
   template <class C, class Fn>                                         \
   static void forEachMap(C const& c, Fn&& fn) {                        \
      c.coll##ForEach([&](Name const& n, auto const& m) { fn(n, m); }); \
   }                                                                    \
   static Name nameOf(Map const& m) {                                   \
      return m.nameAttr();                                              \
   }

// The entries of one map.
#define QOS_NAMED_MAP_ENTRIES(elems)                               \
   static constexpr Pelko::FieldId elementAttr = Map::Attr::elems; \
   static decltype(auto) element(Map const& m, Key k) {            \
      return m.elems(k);                                           \
   }                                                               \
   static void elementIs(Map& m, Key k, Value const& v) {          \
      m.elems##Is(k, v);                                           \
   }

// For maps whose element(k) yields a pointer, null when the key is absent; fixed tables yield the
// value itself. A walk can write or delete target entries from inside forEachElement, so the map's
// ForEach has to allow changes while it runs.
#define QOS_NAMED_MAP_KEYED_ENTRIES(elems)                         \
   QOS_NAMED_MAP_ENTRIES(elems)                                    \
   static void elementDel(Map& m, Key k) {                         \
      m.elems##Del(k);                                             \
   }                                                               \
   template <class Fn>                                             \
   static void forEachElement(Map const& m, Fn&& fn) {             \
      m.elems##ForEach([&](Key const& k, auto const&) { fn(k); }); \
   }

// The owner's handler of one changed entry.
#define QOS_NAMED_MAP_CHANGE(handler)                       \
   template <class Owner>                                   \
   static void change(Owner& owner, Name const& n, Key k) { \
      owner.handler(n, k);                                  \
   }

// DSCP 64 means no rewrite: such an entry counts as absent on every path.
struct DscpRewriteMap {
   using Map = Qos::DscpRewriteMap;
   using Name = Qos::DscpRewriteMapName;
   using Key = Qos::TcDpPair;
   using Value = Qos::Dscp;
   using Rule = CopyOrRemove<true>;
   using Walk = HardwareTcDpPairs;
   // With 8 traffic classes a whole copy visits 24 pairs whether or not the source has them, and
   // removes from the target those that are missing or hold 64.
   QOS_NAMED_MAP_COLLECTION(dscpRewriteMap, mapName)
   QOS_NAMED_MAP_KEYED_ENTRIES(tcToDscpMap)
   QOS_NAMED_MAP_CHANGE(handleDscpRewriteMapChange)
};

// An EXP entry is copied whatever it holds.
struct TcDpToExpNamedMap {
   using Map = Qos::TcDpToExpNamedMap;
   using Name = Qos::TcDpToExpMapName;
   using Key = Qos::TcDpPair;
   using Value = Qos::Exp;
   using Rule = CopyOrRemove<false>;
   using Walk = HardwareTcDpPairs;
   // Differs from the rewrite map only in its rule: an unset EXP is written to the target, while a
   // pair the source lacks is still removed.
   QOS_NAMED_MAP_COLLECTION(tcDpToExpNamedMap, mapName)
   QOS_NAMED_MAP_KEYED_ENTRIES(tcDpToExpMap)
   QOS_NAMED_MAP_CHANGE(handleTcDpToExpNamedMapChange)
};

// Entries are not removed one by one. If the source loses key (5, 1), the target keeps that key
// with a default TcDpPair, and it goes only when the whole map is deleted.
struct CosToTcProfile {
   using Map = Qos::CosToTcProfile;
   using Name = Qos::CosToTcProfileName;
   using Key = Qos::CosDeiPair;
   using Value = Qos::TcDpPair;
   using Rule = CopyOrUnset;
   using Walk = SourceAndTargetKeys;
   QOS_NAMED_MAP_COLLECTION(cosToTcProfile, profileName)
   QOS_NAMED_MAP_KEYED_ENTRIES(cosToTcDpMap)
   QOS_NAMED_MAP_CHANGE(handleCosToTcProfileMappingChange)
};

// A fixed table has no absent entries, so a slot cleared in the source reaches the target as the
// unset value.
struct ExpToTcProfile {
   using Map = Qos::ExpToTcProfile;
   using Name = Qos::ExpToTcProfileName;
   using Key = Qos::Exp;
   using Value = Qos::TcDpPair;
   using Rule = CopySlot;
   using Walk = AllSlots;
   QOS_NAMED_MAP_COLLECTION(expToTcProfile, profileName)
   QOS_NAMED_MAP_ENTRIES(expToTcDpMap)
   QOS_NAMED_MAP_CHANGE(handleExpToTcProfileMappingChange)
};

// Keyed by the same pairs as the first two families but walked by the keys present, not by the
// hardware. With 8 traffic classes a source entry for (12, 0) is still copied, and a change of the
// count does not copy this map again.
struct TcToCosNamedMap {
   using Map = Qos::TcToCosNamedMap;
   using Name = Qos::TcToCosMapName;
   using Key = Qos::TcDpPair;
   using Value = Qos::CosDeiPair;
   using Rule = CopyOrUnset;
   using Walk = SourceAndTargetKeys;
   // The collection in the holder and the entries inside the map share one name; the first macro
   // uses it on the holder, the second on Map.
   QOS_NAMED_MAP_COLLECTION(tcToCosNamedMap, mapName)
   QOS_NAMED_MAP_KEYED_ENTRIES(tcToCosNamedMap)
   QOS_NAMED_MAP_CHANGE(handleTcToCosMapChange)
};

struct DscpToTcNamedMap {
   using Map = Qos::DscpToTcNamedMap;
   using Name = Qos::DscpToTcMapName;
   using Key = Qos::Dscp;
   using Value = Qos::TcDpPair;
   using Rule = CopySlot;
   using Walk = AllSlots;
   // The plain entries form is enough, because CopySlot and AllSlots neither delete nor list
   // entries.
   QOS_NAMED_MAP_COLLECTION(dscpToTcNamedMap, mapName)
   QOS_NAMED_MAP_ENTRIES(dscpToTcDpNamedMap)
   QOS_NAMED_MAP_CHANGE(handleDscpToTcMapChange)
};

// Key and value are both DSCPs. A slot holding 64 is copied as 64 here, where DscpRewriteMap would
// remove the entry.
struct DscpToDscpNamedMap {
   using Map = Qos::DscpToDscpNamedMap;
   using Name = Qos::DscpToDscpMapName;
   using Key = Qos::Dscp;
   using Value = Qos::Dscp;
   using Rule = CopySlot;
   using Walk = AllSlots;
   QOS_NAMED_MAP_COLLECTION(dscpToDscpNamedMap, mapName)
   QOS_NAMED_MAP_ENTRIES(inDscpToOutDscpMap)
   QOS_NAMED_MAP_CHANGE(handleDscpToDscpMapChange)
};

#undef QOS_NAMED_MAP_COLLECTION
#undef QOS_NAMED_MAP_ENTRIES
#undef QOS_NAMED_MAP_KEYED_ENTRIES
#undef QOS_NAMED_MAP_CHANGE

}  // namespace Qos::Agent::CliNamedMaps
