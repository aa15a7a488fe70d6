/*
 * Counts references inside the Node pointed to: a copy or a construction from a raw pointer adds
 * one, a move passes it on, and destruction drops it, which may delete the node. Because the count
 * lives in the node, several Ptrs can be made from the same raw pointer. The count is a plain
 * integer, not an atomic one.
 */
#pragma once
// Intrusive counted pointer to a Node. Equality is identity.
#include <cstddef>
#include <type_traits>
#include <typeindex>  // std::hash, without the whole of <functional>
#include <utility>

#include "platform/Pelko/Node.h"

namespace Pelko {

template <class T>
class Ptr {
public:
   Ptr() noexcept = default;
   Ptr(std::nullptr_t) noexcept {}
   Ptr(T* p) noexcept : p_(p) { acquire(); }
   Ptr(Ptr const& o) noexcept : p_(o.p_) { acquire(); }
   Ptr(Ptr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
   template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
   Ptr(Ptr<U> const& o) noexcept : p_(o.ptr()) {
      acquire();
   }
   template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
   Ptr(Ptr<U>&& o) noexcept : p_(o.release()) {}
   ~Ptr() { reset(); }

   // Taking `o` by value serves both copies and moves. The old node is released when `o` dies,
   // after the new one is in place, and self-assignment leaves the count unchanged.
   Ptr& operator=(Ptr o) noexcept {
      std::swap(p_, o.p_);
      return *this;
   }

   T* ptr() const noexcept { return p_; }
   T* operator->() const noexcept { return p_; }
   T& operator*() const noexcept { return *p_; }
   explicit operator bool() const noexcept { return p_ != nullptr; }

   void reset() noexcept {
      // The member is cleared before unref, which may destroy the node and lead back to this Ptr.
      if (auto* p = std::exchange(p_, nullptr)) p->unref();
   }
   // Gives up ownership without dropping the reference.
   T* release() noexcept { return std::exchange(p_, nullptr); }

private:
   void acquire() noexcept {
      if (p_) p_->ref();
   }
   T* p_ = nullptr;
};

template <class T, class U>
bool operator==(Ptr<T> const& a, Ptr<U> const& b) noexcept {
   return static_cast<void const*>(a.ptr()) == static_cast<void const*>(b.ptr());
}
template <class T>
bool operator==(Ptr<T> const& a, std::nullptr_t) noexcept {
   return !a;
}
template <class T, class U>
bool operator==(Ptr<T> const& a, U const* b) noexcept {
   return static_cast<void const*>(a.ptr()) == static_cast<void const*>(b);
}

// Holds a machine alive for the length of its own dispatch.
template <class T>
using AnchorPtr = Ptr<T>;

template <class T, class... Args>
Ptr<T> make(Args&&... args) {
   // A new Node starts at count 0; the Ptr brings it to 1.
   return Ptr<T>(new T(std::forward<Args>(args)...));
}

template <class T, class U>
Ptr<T> dynamicCast(Ptr<U> const& p) {
   // A failed cast gives an empty Ptr; a successful one adds a reference and `p` keeps its own.
   return Ptr<T>(dynamic_cast<T*>(p.ptr()));
}

}  // namespace Pelko

template <class T>
struct std::hash<Pelko::Ptr<T>> {
   std::size_t operator()(Pelko::Ptr<T> const& p) const noexcept {
      // Hashes the address, in agreement with equality by identity.
      return std::hash<void const*>()(p.ptr());
   }
};
