#pragma once
// One nested machine per named map of a collection, each handing an element
// change of its map to the owner with the map's name. Both named-map mirrors
// (command line to configuration, configuration to status) follow their
// source maps with it; what they copy is theirs.
//
// Traits gives Map, Name, Key, elementAttr (the map's element collection),
// nameOf(map) and change(owner, name, key).
#include "Qos/Sm/SmCollections.h"
#include "Qos/Sm/SmDispatch.h"

namespace Qos::Agent {

template <class Owner, class Traits>
class NamedMapFollowers {
public:
   using Map = typename Traits::Map;
   using Name = typename Traits::Name;
   using Key = typename Traits::Key;

   class Nested : public NestedSm<Owner, Map> {
   public:
      using NestedSm<Owner, Map>::NestedSm;
      void onAttribute(Pelko::FieldId attr, void const* key) override {
         if (attr != Traits::elementAttr || this->zombie() || !this->owner()) return;
         auto const map = this->followed();
         Name const name = map ? Traits::nameOf(*map) : Name("");
         runGuarded(this->owner(), [&](Owner& o) { Traits::change(o, name, keyOf<Key>(key)); });
      }
   };

   // The nested machine of map's name follows map: made or re-pointed, and
   // carrying the owner's zombie mark either way. A null map is the
   // platform's null-argument error.
   Pelko::Ptr<Nested> is(Owner* owner, Pelko::Ptr<Map const> const& map, bool ownerZombie,
                         ChildAttr const& attr) {
      nonNullArg(map, attr);
      auto made = nested_.is(Traits::nameOf(*map), map, ownerZombie,
                             [&] { return Pelko::make<Nested>(map, owner); });
      made->kivDoZombieReactors(ownerZombie);
      return made;
   }
   // Removes the nested machine of name; the map it followed, or null.
   Pelko::Ptr<Map const> del(Name const& name) {
      Nested const* const n = nested_.find(name);
      if (!n) return nullptr;
      Pelko::Ptr<Map const> followed = n->followed();
      nested_.del(name);
      return followed;
   }
   void delAll() { nested_.delAll(); }
   Nested* find(Name const& name) const { return nested_.find(name); }
   std::size_t size() const { return nested_.size(); }

   void notificationActiveIs(bool on) { nested_.notificationActiveIs(on); }
   void zombieIs(bool zombie) { nested_.zombieIs(zombie); }
   void ownerClear() { nested_.ownerClear(); }

private:
   NestedColl<Name, Nested> nested_;
};

}  // namespace Qos::Agent
