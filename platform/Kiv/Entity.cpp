#include "platform/Kiv/Entity.h"

#include <string_view>
#include <unordered_map>

#include "platform/Kiv/Dir.h"

namespace Kiv {

namespace {

// The names in use, by text. Never destroyed: entities held by statics
// release their names after every other static is gone.
auto& namesInUse() {
   static auto* const names = new std::unordered_map<std::string_view, void const*>();
   return *names;
}

}  // namespace

Entity::Name const* Entity::internedName(std::string const& text) {
   if (text.empty()) return nullptr;
   auto& names = namesInUse();
   if (auto const it = names.find(text); it != names.end()) {
      auto const* name = static_cast<Name const*>(it->second);
      ++name->users;
      return name;
   }
   auto* const name = new Name{text, 1};
   names.emplace(name->text, name);
   return name;
}

void Entity::nameReleased(Name const* name) {
   if (!name || --name->users != 0) return;
   namesInUse().erase(name->text);
   delete name;
}

std::string const& Entity::emptyName() {
   static std::string const* const empty = new std::string();
   return *empty;
}

Entity::~Entity() {
   nameReleased(name_);
}

void Entity::countWrite() const {
   for (Entity const* e = this; e; e = e->parent_) {
      if (e->writeMarks_ & countsWrites) e->kivWriteCounted();
      if (!(e->writeMarks_ & belowCounter)) return;
   }
}

void Entity::belowCounterIs(bool below) {
   bool const marked = writeMarks_ != 0;
   writeMarks_ =
       below ? std::uint8_t(writeMarks_ | belowCounter) : std::uint8_t(writeMarks_ & ~belowCounter);
   // A counter's children stand below it whatever stands above it.
   if (marked == (writeMarks_ != 0)) return;
   auto const mark = [below](Entity const& c) {
      // Entities are never made const; only the walks are.
      auto& child = const_cast<Entity&>(c);
      if (((child.writeMarks_ & belowCounter) != 0) != below) child.belowCounterIs(below);
   };
   kivForEachNested(
       ChildVisitor([&](char const*, std::string const&, Entity const& c) { mark(c); }));
   if (auto const* dir = dynamic_cast<Dir const*>(this))
      dir->entityPtrIteratorConst(
          [&](std::string const&, Pelko::Ptr<Entity> const& e) { mark(*e); });
}

}  // namespace Kiv
