#pragma once
// The mirror of one family of named maps or profiles from the resolved
// configuration into the status: one nested machine per configured map,
// whose element changes are copied into the status map of the same name,
// the per-name mirror and the start-up reconciliation of the whole status
// collection. A family is a traits type (see NamedMaps.h).
#include "Qos/Config/ConfigInputs.h"
#include "Qos/Config/ConfigTrace.h"
#include "Qos/Sm/NamedMapFollowers.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

template <class Family>
class NamedMapMirror {
public:
   using Entity = typename Family::Entity;
   using Name = typename Family::Name;
   using Key = typename Family::Key;

   // The followers' view of the family: an element change comes back here.
   struct Follow {
      using Map = Entity;
      using Name = typename Family::Name;
      using Key = typename Family::Key;
      static constexpr Pelko::FieldId elementAttr = Family::elementAttr;
      static Name nameOf(Map const& map) { return Family::nameOf(map); }
      static void change(NamedMapMirror& m, Name const& name, Key key) { m.change(name, key); }
   };
   using Followers = NamedMapFollowers<NamedMapMirror, Follow>;
   using NestedSm_Map = typename Followers::Nested;

   explicit NamedMapMirror(ConfigInputs const& in) : in_(in) {}
   NamedMapMirror(NamedMapMirror const&) = delete;
   NamedMapMirror& operator=(NamedMapMirror const&) = delete;

   // Makes the nested machine of map's name (taking the owner's zombie
   // mark), or re-points the existing one.
   Pelko::Ptr<NestedSm_Map> mapIs(Pelko::Ptr<Entity const> const& map, bool ownerZombie = false) {
      return maps_.is(this, map, ownerZombie, {Family::collName, "Qos::Agent::ConfigSm"});
   }
   // Removes the nested machine of name; the map it followed, or null.
   Pelko::Ptr<Entity const> mapDel(Name const& name) { return maps_.del(name); }
   NestedSm_Map* mapSm(Name const& name) const { return maps_.find(name); }

   // The status map of name made, refilled or deleted as the configuration
   // says.
   void handleMap(Name const& name) {
      TRACE_AT(configTracer(), 8, Family::handleOneTrace, name);
      if (!in_.config || !in_.status) return;
      auto const configured = Family::configured(*in_.config, name);
      if (!configured) {
         Family::statusDel(*in_.status, name);
         return;
      }
      Family::statusIs(*in_.status, name);
      Family::copy(in_, name, *configured);
   }
   // Start-up: stale status maps deleted, every configured one mirrored.
   void handleMaps() {
      TRACE_AT(configTracer(), 8, Family::handleAllTrace);
      if (!in_.config || !in_.status) return;
      Family::statusForEach(*in_.status, [&](Name const& name, auto const&) {
         if (!Family::configured(*in_.config, name)) Family::statusDel(*in_.status, name);
      });
      Family::configForEach(*in_.config, [&](Name const& name, auto const&) {
         handleMap(name);
         if constexpr (Family::slots)
            for (std::size_t i = 0; i < Key::slots; ++i) change(name, Key(i));
      });
   }
   // One element of the configured map copied into the status map.
   void change(Name const& name, Key key) { Family::change(in_, name, key); }

   // The nested machines of what the configuration holds.
   void make(bool ownerZombie) {
      if (!in_.config) return;
      Family::configForEach(*in_.config,
                            [&](Name const&, auto const& map) { mapIs(map, ownerZombie); });
   }
   // A change of the configuration's collection: the status map is written
   // before its nested machine follows a new map, and deleted before the
   // machine of a removed one goes; a zombie owner still makes and removes
   // the nested machines.
   void mapChanged(Name const& name, bool ownerZombie) {
      if (!ownerZombie) handleMap(name);
      if (!in_.config) return;
      if (auto const map = Family::configured(*in_.config, name))
         mapIs(map, ownerZombie);
      else
         mapDel(name);
   }

   void notificationActiveIs(bool on) { maps_.notificationActiveIs(on); }
   void zombieIs(bool zombie) { maps_.zombieIs(zombie); }
   void ownerClear() { maps_.ownerClear(); }

private:
   ConfigInputs const& in_;
   Followers maps_;
};

}  // namespace Qos::Agent
