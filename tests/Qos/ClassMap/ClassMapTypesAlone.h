#pragma once
// The class-map side on its own, made from a test's entities: the class-map
// type machines started as the agent starts them, every change of a type
// entry taken to them as their owner takes it, and what they ask of the
// service policies written down. Their machines are then asked directly.
#include <utility>

#include "Qos/Config/ClassMapTypes.h"
#include "platform/Kiv/EventLoop.h"
#include "tests/support/OwnerFakes.h"

namespace ClassMapTest {

class ClassMapTypesAlone : public Pelko::Node {
public:
   // The type statuses first, the machines of the types present, their
   // statuses stamped, then switched on.
   explicit ClassMapTypesAlone(Qos::Agent::ConfigInputs in)
       : in_(std::move(in)), types_(in_, servicePolicies_), entries_(this, &onQosAclConfig) {
      in_.qosAclConfig->publisher().subscriberAdd(&entries_, false);
      for (Qos::MapType const type : {Qos::mapControlPlane_, Qos::mapQos_, Qos::mapPdp_}) {
         in_.status->cmapTypeIs(type);
         in_.status->pmapTypeIs(type);
      }
      types_.initClassMapTypes();
      types_.resetCmapStatuses();
      types_.notificationActiveIs(true);
      Kiv::EventLoop::instance().runUntilIdle();
   }
   ~ClassMapTypesAlone() {
      types_.notificationActiveIs(false);
      types_.delAll();
   }

   Qos::Agent::ClassMapTypes& types() { return types_; }
   // What the machines asked of the service policies.
   QosTest::CallLog log;

private:
   static void onQosAclConfig(Pelko::Publisher const*, Pelko::Subscriber* s, Pelko::FieldId attr,
                              void const* key, void const*) {
      struct Hooks {
         Qos::Agent::ClassMapTypes& types;
         void onCmapType(Qos::MapType type) { types.handleCmapTypeConfig(type); }
      } hooks{static_cast<ClassMapTypesAlone*>(s->owner())->types_};
      Qos::QosAclConfig::kivDispatch(hooks, attr, key);
   }

   Qos::Agent::ConfigInputs const in_;
   QosTest::FakeServicePolicyUpdates servicePolicies_{log};
   Qos::Agent::ClassMapTypes types_;
   Pelko::Subscriber entries_;
};

}  // namespace ClassMapTest
