#pragma once
// Base of every entity and state machine: an intrusive reference count and
// the two node flags the reactors rely on (notification active, zombie).
#include <cstdint>

namespace Pelko {

class TypeData;

class Node {
public:
   Node() = default;
   Node(Node const&) = delete;
   Node& operator=(Node const&) = delete;
   virtual ~Node() = default;

   void ref() const noexcept { ++references_; }
   void unref() const noexcept {
      if (--references_ == 0) const_cast<Node*>(this)->lastUserGone();
   }
   std::uint32_t references() const noexcept { return references_; }

   bool notificationActive() const noexcept { return notificationActive_; }
   bool zombie() const noexcept { return zombie_; }

   // Marks this node (and, in machines that override it, its nested
   // reactors) so that handlers are skipped for changes that still arrive.
   virtual void kivDoZombieReactors(bool zombie) { zombie_ = zombie; }

   virtual TypeData const* typeData() const { return nullptr; }

protected:
   void notificationActiveFlagIs(bool on) noexcept { notificationActive_ = on; }
   void zombieFlagIs(bool z) noexcept { zombie_ = z; }

   // Called when the last reference goes; the default releases the node.
   virtual void lastUserGone() { onZeroReferences(); }
   virtual void onZeroReferences() { delete this; }

private:
   mutable std::uint32_t references_ = 0;
   bool notificationActive_ = false;
   bool zombie_ = false;
};

}  // namespace Pelko
