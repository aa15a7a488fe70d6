/*
 * Keeps one subscription in step with three conditions: an entity to follow, registration and
 * active notification. Each setter stores its part and calls resubscribe; changes then arrive
 * through dispatch at onAttribute.
 */
#include "platform/Kiv/NotifieeConst.h"

namespace Kiv {

void NotifieeConst::notifierIs(Pelko::Ptr<Pelko::Node const> const& n) {
   auto const* e = dynamic_cast<Entity const*>(n.ptr());
   // A refused entity becomes null, so it ends the current following instead of leaving it in
   // place.
   if (e && !acceptsNotifier(e)) e = nullptr;
   if (e == notifier_.ptr()) return;
   notifier_ = Pelko::Ptr<Entity const>(e);
   resubscribe();
   onNotifier();
}

void NotifieeConst::isRegisteredNotifieeIs(bool registered) {
   registered_ = registered;
   resubscribe();
}

void NotifieeConst::hasNotificationActiveIs(bool active) {
   notificationActiveFlagIs(active);
   resubscribe();
}

void NotifieeConst::resubscribe() {
   if (notifier_ && registered_ && notificationActive()) {
      notifier_->publisher().subscriberAdd(&sub_, false);
   } else {
      sub_.unsubscribe();
   }
}

void NotifieeConst::dispatch(Pelko::Publisher const*, Pelko::Subscriber* sub, Pelko::FieldId attr,
                             void const* key, void const*) {
   auto* self = static_cast<NotifieeConst*>(sub->owner());
   // A notifiee without references is not anchored: the anchor is then null.
   Pelko::AnchorPtr<NotifieeConst> anchor(self->references() ? self : nullptr);
   self->onAttribute(attr, key);
}

}  // namespace Kiv
