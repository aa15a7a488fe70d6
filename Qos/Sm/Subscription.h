#pragma once
// The one way a machine follows an entity: a subscription slot that holds
// its dispatch function exactly while it is subscribed.
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/Publisher.h"

namespace Qos::Agent {

// Subscribes `sub` to `input` (on) or takes it off (off). An absent input is
// skipped; a slot already in the requested state is left as it is.
template <class E>
void subscriptionIs(Pelko::Subscriber& sub, Pelko::Ptr<E> const& input,
                    Pelko::Subscriber::Dispatch dispatch, bool on) {
   if (!input) return;
   if (on && !sub.subscribed()) {
      sub.dispatchIs(dispatch);
      input->publisher().subscriberAdd(&sub, false);
   } else if (!on && sub.subscribed()) {
      sub.unsubscribe();
      sub.dispatchIs(nullptr);
   }
}

}  // namespace Qos::Agent
