#include "platform/Kiv/Entity.h"

#include "platform/Kiv/Dir.h"

namespace Kiv {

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
