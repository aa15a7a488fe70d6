#pragma once
// A directory of named entities of any type, iterated in insertion order.
// Adding, removing and replacing an entry publish `entry` with the name.
#include <string>

#include "platform/Kiv/Entity.h"
#include "platform/Kiv/HashedColl.h"

#include "platform/Pelko/Ptr.h"

namespace Kiv {

class Dir : public Entity {
public:
   struct Attr {
      static constexpr Pelko::FieldId entry = 266;
   };
   static TypeInfo const& typeInfoStatic();
   // A change calls the hook of its name, as the generated entities do:
   // onEntry(name).
   template <class H>
   static void kivDispatch(H& h, Pelko::FieldId attr, void const* key) {
      if constexpr (requires { h.onEntry(std::string()); })
         if (attr == Attr::entry) h.onEntry(*static_cast<std::string const*>(key));
   }
   static Pelko::Ptr<Dir> DirIs(std::string const& name) { return Pelko::make<Dir>(name); }

   explicit Dir(std::string name = {}) : Entity(std::move(name)) {}
   ~Dir() override;

   TypeInfo const* typeInfo() const override { return &typeInfoStatic(); }

   std::size_t entries() const { return entries_.size(); }
   Pelko::Ptr<Entity> entry(std::string const& name) const {
      auto const* p = entries_.find(name);
      return p ? *p : nullptr;
   }
   template <class T>
   Pelko::Ptr<T> entryOf(std::string const& name) const {
      return Pelko::dynamicCast<T>(entry(name));
   }
   // Adds or replaces the entry; publishes also when it is the same entity.
   void entryIs(std::string const& name, Pelko::Ptr<Entity> const& e);
   Pelko::Ptr<Entity> entryDel(std::string const& name);
   void entryDelAll();

   std::string const* firstName() const { return entries_.firstKey(); }
   std::string const* nextName(std::string const& n) const { return entries_.nextKey(n); }

   // Walks the entries in insertion order; fn(name, entity) may remove the
   // current entry.
   template <class Fn>
   void entityPtrIteratorConst(Fn&& fn) const {
      entries_.forEach([&](std::string const& n, Pelko::Ptr<Entity> const& e) { fn(n, e); });
   }

private:
   HashedColl<std::string, Pelko::Ptr<Entity>> entries_;
};

}  // namespace Kiv
