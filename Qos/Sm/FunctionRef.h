#pragma once
// A non-owning reference to a callable, for walks offered through an
// interface: no allocation and no template in the interface. The callable
// must outlive the call it is passed to.
#include <type_traits>
#include <utility>

namespace Qos::Agent {

template <class Signature>
class FunctionRef;

template <class R, class... Args>
class FunctionRef<R(Args...)> {
public:
   template <class Fn>
      requires(!std::is_same_v<std::remove_cvref_t<Fn>, FunctionRef> &&
               std::is_invocable_r_v<R, Fn&, Args...>)
   FunctionRef(Fn&& fn)  // NOLINT: converts like a function pointer
       : object_(const_cast<void*>(static_cast<void const*>(std::addressof(fn)))),
         call_([](void* o, Args... args) -> R {
            return (*static_cast<std::remove_reference_t<Fn>*>(o))(std::forward<Args>(args)...);
         }) {}

   R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

private:
   void* object_;
   R (*call_)(void*, Args...);
};

}  // namespace Qos::Agent
