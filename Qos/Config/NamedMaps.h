#pragma once
// The named maps and profiles mirrored from the resolved configuration into
// the status: one NamedMapMirror per family, each family a traits type made
// from one row of the table below, with its element mirror and whole-map
// copy rules as free functions.
#include <string_view>

#include "Qos/Config/ConfigInputs.h"
#include "Qos/Config/NamedMapMirror.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/NamedMapEntities.h"
#include "model/Qos/StatusEntities.h"

// The named maps and profiles mirrored from Qos::Config into Qos::Status,
// X(Kind, collection, entity, name type, element attribute, element key,
// element mirror, name accessor, copies every slot at start-up, per-name
// trace format, whole-collection trace format), in the order of their ids.
#define QOS_CONFIG_SM_NAMED_MAPS(X)                                                                \
   X(DscpRewriteMap, dscpRewriteMap, Qos::DscpRewriteMap, Qos::DscpRewriteMapName, tcToDscpMap,    \
     Qos::TcDpPair, handleDscpRewriteMapChange, mapName, false, " {}", "")                         \
   X(TcDpToExpNamedMap, tcDpToExpNamedMap, Qos::TcDpToExpNamedMap, Qos::TcDpToExpMapName,          \
     tcDpToExpMap, Qos::TcDpPair, handleTcDpToExpNamedMapChange, mapName, false, " {}", "")        \
   X(CosToTcProfile, cosToTcProfile, Qos::CosToTcProfile, Qos::CosToTcProfileName, cosToTcDpMap,   \
     Qos::CosDeiPair, handleCosToTcProfileMappingChange, profileName, false, " ( {} )", " ( )")    \
   X(ExpToTcProfile, expToTcProfile, Qos::ExpToTcProfile, Qos::ExpToTcProfileName, expToTcDpMap,   \
     Qos::Exp, handleExpToTcProfileMappingChange, profileName, false, " ( {} )", " ( )")           \
   X(TcToCosNamedMap, tcToCosNamedMap, Qos::TcToCosNamedMap, Qos::TcToCosMapName, tcToCosNamedMap, \
     Qos::TcDpPair, handleTcToCosMapChange, mapName, false, " {}", "")                             \
   X(DscpToTcNamedMap, dscpToTcNamedMap, Qos::DscpToTcNamedMap, Qos::DscpToTcMapName,              \
     dscpToTcDpNamedMap, Qos::Dscp, handleDscpToTcMapChange, mapName, true, " {}", "")             \
   X(DscpToDscpNamedMap, dscpToDscpNamedMap, Qos::DscpToDscpNamedMap, Qos::DscpToDscpMapName,      \
     inDscpToOutDscpMap, Qos::Dscp, handleDscpToDscpMapChange, mapName, true, " {}", "")

namespace Qos::Agent {

// Each family's rules: one element of the configured map copied into the
// status map (skipped when either map is missing), and the copy of a whole
// configured map into a fresh status map.
#define QOS_CONFIG_SM_DECLARE_RULES(Kind, coll, Entity, Name, elems, Key, change, ...) \
   void change(ConfigInputs const& in, Name const& name, Key key);                     \
   void copy##Kind(ConfigInputs const& in, Name const& name, Entity const& configured);
QOS_CONFIG_SM_NAMED_MAPS(QOS_CONFIG_SM_DECLARE_RULES)
#undef QOS_CONFIG_SM_DECLARE_RULES

#define QOS_CONFIG_SM_FAMILY(Kind, coll, Entity_, Name_, elems, Key_, change_, nameOf_, slots_, \
                             onName, onAll)                                                     \
   struct Kind##Family {                                                                        \
      using Entity = Entity_;                                                                   \
      using Name = Name_;                                                                       \
      using Key = Key_;                                                                         \
      static constexpr char const* collName = #coll;                                            \
      static constexpr Pelko::FieldId elementAttr = Entity::Attr::elems;                        \
      static constexpr bool slots = slots_;                                                     \
      static constexpr std::string_view handleOneTrace = "ConfigSm::handle" #Kind onName;       \
      static constexpr std::string_view handleAllTrace = "ConfigSm::handle" #Kind onAll;        \
      static Name nameOf(Entity const& e) { return e.nameOf_(); }                               \
      static Pelko::Ptr<Entity const> configured(Qos::Config const& c, Name const& n) {         \
         return c.coll(n);                                                                      \
      }                                                                                         \
      static void statusIs(Qos::Status& s, Name const& n) { s.coll##Is(n); }                    \
      static void statusDel(Qos::Status& s, Name const& n) { s.coll##Del(n); }                  \
      template <class Fn>                                                                       \
      static void configForEach(Qos::Config const& c, Fn&& fn) {                                \
         c.coll##ForEach(fn);                                                                   \
      }                                                                                         \
      template <class Fn>                                                                       \
      static void statusForEach(Qos::Status const& s, Fn&& fn) {                                \
         s.coll##ForEach(fn);                                                                   \
      }                                                                                         \
      static void change(ConfigInputs const& in, Name const& n, Key k) { change_(in, n, k); }   \
      static void copy(ConfigInputs const& in, Name const& n, Entity const& e) {                \
         copy##Kind(in, n, e);                                                                  \
      }                                                                                         \
   };
QOS_CONFIG_SM_NAMED_MAPS(QOS_CONFIG_SM_FAMILY)
#undef QOS_CONFIG_SM_FAMILY

// Every family's mirror, named for its collection, handled in the order of
// the table.
class NamedMaps {
public:
   explicit NamedMaps(ConfigInputs const& in)
       :
#define QOS_CONFIG_SM_INIT(Kind, coll, ...) coll(in),
         QOS_CONFIG_SM_NAMED_MAPS(QOS_CONFIG_SM_INIT)
#undef QOS_CONFIG_SM_INIT
             in_(in) {
   }

#define QOS_CONFIG_SM_MEMBER(Kind, coll, ...) NamedMapMirror<Kind##Family> coll;
   QOS_CONFIG_SM_NAMED_MAPS(QOS_CONFIG_SM_MEMBER)
#undef QOS_CONFIG_SM_MEMBER

   // The configuration's hooks of the families' collections, which the
   // owner hands on whatever its mark.
   struct ConfigHooks {
      NamedMaps& maps;
      bool ownerZombie;
#define QOS_CONFIG_SM_HOOK(Kind, coll, Entity, Name, ...) \
   void on##Kind(Name const& name) {                      \
      maps.coll.mapChanged(name, ownerZombie);            \
   }
      QOS_CONFIG_SM_NAMED_MAPS(QOS_CONFIG_SM_HOOK)
#undef QOS_CONFIG_SM_HOOK
   };

   // The nested machines of what the configuration holds; the start-up
   // reconciliations.
   void make(bool ownerZombie) {
      each([&](auto& m) { m.make(ownerZombie); });
   }
   void replay() {
      each([](auto& m) { m.handleMaps(); });
   }
   void notificationActiveIs(bool on) {
      each([&](auto& m) { m.notificationActiveIs(on); });
   }
   void zombieIs(bool zombie) {
      each([&](auto& m) { m.zombieIs(zombie); });
   }
   void ownerClear() {
      each([](auto& m) { m.ownerClear(); });
   }

private:
   template <class Fn>
   void each(Fn&& fn) {
#define QOS_CONFIG_SM_EACH(Kind, coll, ...) fn(coll);
      QOS_CONFIG_SM_NAMED_MAPS(QOS_CONFIG_SM_EACH)
#undef QOS_CONFIG_SM_EACH
   }

   ConfigInputs const& in_;
};

}  // namespace Qos::Agent
