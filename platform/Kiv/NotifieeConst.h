#pragma once
// Base of nested reactors: follows one entity (its notifier) and receives
// its changes as onAttribute(attribute id, key).
#include "platform/Kiv/Entity.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/Publisher.h"

namespace Kiv {

class NotifieeConst : public Pelko::Node {
public:
   NotifieeConst() : sub_(this, &NotifieeConst::dispatch) {}
   ~NotifieeConst() override = default;

   Pelko::Ptr<Entity const> const& notifier() const { return notifier_; }

   // Follows `n` (null stops following). Subclasses narrow the type through
   // acceptsNotifier; a node of another type counts as null. Following the
   // entity already followed does nothing.
   void notifierIs(Pelko::Ptr<Pelko::Node const> const& n);

   // Registered notifiees receive changes while notification is active.
   bool isRegisteredNotifiee() const { return registered_; }
   virtual void isRegisteredNotifieeIs(bool registered);
   virtual void hasNotificationActiveIs(bool active);

   // Called for each change of the followed entity.
   virtual void onAttribute(Pelko::FieldId attr, void const* key) = 0;

protected:
   // Type test for notifierIs; the default accepts any entity.
   virtual bool acceptsNotifier(Entity const*) const { return true; }
   // Hook run after the followed entity changed through notifierIs.
   virtual void onNotifier() {}

private:
   static void dispatch(Pelko::Publisher const*, Pelko::Subscriber* sub, Pelko::FieldId attr,
                        void const* key, void const*);
   void resubscribe();

   Pelko::Ptr<Entity const> notifier_;
   Pelko::Subscriber sub_;
   bool registered_ = true;
};

// A notifiee whose notifier has the type T.
template <class T>
class NotifieeConstOf : public NotifieeConst {
public:
   Pelko::Ptr<T const> notifierTyped() const {
      return Pelko::Ptr<T const>(static_cast<T const*>(notifier().ptr()));
   }

protected:
   bool acceptsNotifier(Entity const* e) const override {
      return dynamic_cast<T const*>(e) != nullptr;
   }
};

}  // namespace Kiv
