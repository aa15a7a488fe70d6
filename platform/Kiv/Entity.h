#pragma once
// Base of every state-database entity: a node with a publisher, a name and
// the parent it hangs under (raw: the parent owns its children).
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/Publisher.h"
#include "platform/Pelko/Types.h"

namespace Kiv {

class TypeInfo;
class Entity;

// What a walk of an entity's nested entities calls for each entry: the
// collection's attribute name, the entry's key as text and the entry.
class ChildVisitor {
public:
   template <class Fn>
   explicit ChildVisitor(Fn const& fn)
       : ctx_(&fn),
         call_([](void const* ctx, char const* attr, std::string const& key, Entity const& e) {
            (*static_cast<Fn const*>(ctx))(attr, key, e);
         }) {}
   void operator()(char const* attr, std::string const& key, Entity const& e) const {
      call_(ctx_, attr, key, e);
   }

private:
   void const* ctx_;
   void (*call_)(void const*, char const*, std::string const&, Entity const&);
};

// What a walk of a keyed attribute's keys calls for each: the key as text.
class KeyVisitor {
public:
   template <class Fn>
   explicit KeyVisitor(Fn const& fn)
       : ctx_(&fn), call_([](void const* ctx, std::string const& key) {
            (*static_cast<Fn const*>(ctx))(key);
         }) {}
   void operator()(std::string const& key) const { call_(ctx_, key); }

private:
   void const* ctx_;
   void (*call_)(void const*, std::string const&);
};

// What an attribute holds under a key's text, or without a key whether it
// holds a value (an optional value or a nested entity may be absent): a walk
// that touches only what it names, as a delete does, asks this instead of
// reading the whole entity.
struct EntryLookup {
   bool attr = false;        // the type has the attribute
   bool found = false;       // it holds something there
   Entity* child = nullptr;  // the nested entity found there
};

class Entity : public Pelko::Node {
public:
   explicit Entity(std::string name = {}) : name_(std::move(name)) {}

   std::string const& name() const { return name_; }
   Entity const* parent() const { return parent_; }
   // The attribute of the parent that holds this entity ("" at the top).
   std::string_view parentAttrName() const { return parentAttrName_; }
   // `attrName` names an attribute of the parent's type: a literal, so that
   // the entity holds a view of it and no copy (a copy of a name longer
   // than the short-string buffer is an allocation per entry).
   void parentIs(Entity const* parent, std::string_view attrName) {
      parent_ = parent;
      parentAttrName_ = attrName;
      bool const below = parent && parent->writeMarks_ != 0;
      if (below != ((writeMarks_ & belowCounter) != 0)) belowCounterIs(below);
   }

   Pelko::Publisher const& publisher() const { return publisher_; }

   // Reflection of the concrete type; null for types without it.
   virtual TypeInfo const* typeInfo() const { return nullptr; }

protected:
   // Publishes a change; the entity stays alive while its subscribers run,
   // even when one of them drops the last outside reference. Every write
   // publishes, so this is where the writes of a subtree are counted.
   void publish(Pelko::FieldId attr, void const* key = nullptr, void const* value = nullptr) const {
      if (writeMarks_) countWrite();
      if (publisher_.empty()) return;
      Pelko::Ptr<Entity const> anchor(references() ? this : nullptr);
      publisher_.publish(attr, key, value);
   }

   // A type that counts every write of itself and of every entity below it
   // (a schema's "counts writes") marks itself in its constructor and
   // counts in kivWriteCounted. Entities learn that they stand below one
   // when they are attached, so that a write elsewhere costs one test of a
   // byte.
   void countsWritesIs() { writeMarks_ |= countsWrites; }
   virtual void kivWriteCounted() const {}
   // Calls fn (with an empty key) for each entity nested in this one, the
   // entries of a directory aside.
   virtual void kivForEachNested(ChildVisitor const& /*fn*/) const {}

private:
   static constexpr std::uint8_t countsWrites = 1;
   static constexpr std::uint8_t belowCounter = 2;

   void countWrite() const;
   // Marks or unmarks this entity and, where that changes theirs, the
   // entities below it, which may have been attached before it was.
   void belowCounterIs(bool below);

   // First, so that it takes the padding at the end of Pelko::Node.
   std::uint8_t writeMarks_ = 0;
   std::string name_;
   Entity const* parent_ = nullptr;
   std::string_view parentAttrName_;
   Pelko::Publisher publisher_;
};

}  // namespace Kiv
