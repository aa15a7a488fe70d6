#pragma once
// QoS buffer profiles: one nested machine per custom profile of the
// command-line input, whose new versions are copied into the status for the
// hardware agents, and the applied profile names with their summary.
#include "Qos/Config/ConfigInputs.h"
#include "Qos/Sm/SmCollections.h"
#include "model/Qos/BufferEntities.h"
#include "platform/Pelko/String.h"

namespace Qos::Agent {

class BufferProfiles {
public:
   // Follows one custom buffer profile of the command-line input.
   class NestedSm_CustomQosBufferProfile
       : public NestedSm<BufferProfiles, Qos::CustomQosBufferProfile> {
   public:
      using NestedSm::NestedSm;
      void onAttribute(Pelko::FieldId attr, void const* key) override;
      // A new version of the profile asks the owner for its copy.
      void kiv_handleCustomQosBufferProfile_version();

   protected:
      // Re-pointed to another profile entity: that one's version counts.
      void onNotifier() override;
   };

   explicit BufferProfiles(ConfigInputs const& in) : in_(in) {}
   BufferProfiles(BufferProfiles const&) = delete;
   BufferProfiles& operator=(BufferProfiles const&) = delete;

   // The nested machine of the profile's name, made (taking the owner's
   // zombie mark) or re-pointed; removed by name.
   Pelko::Ptr<NestedSm_CustomQosBufferProfile> customQosBufferProfileIs(
       Pelko::Ptr<Qos::CustomQosBufferProfile const> const& profile, bool ownerZombie = false);
   void customQosBufferProfileDel(Pelko::String const& name) { customQosBufferProfile_.del(name); }
   NestedSm_CustomQosBufferProfile* customQosBufferProfileSm(Pelko::String const& name) const {
      return customQosBufferProfile_.find(name);
   }
   // A change of the command-line input's profile collection.
   void handleCustomQosBufferProfile(Pelko::String const& name, bool ownerZombie);

   // One custom profile copied into the status, unless it is applied
   // system-wide or on a line card (then the status copy stays frozen); the
   // copy itself, rebuilt from scratch when the profile is valid.
   void updateQosBufferProfileStatus(Pelko::String const& name);
   void updateQosBufferProfile(Pelko::String const& name);
   // The applied profile names copied into the status, and the summary of
   // whether any custom profile is applied.
   void handleAppliedQosBufferProfile();
   void handleAppliedQosBufferProfilePerLinecard(Pelko::U8 linecard);
   void updateAppliedQosBufferProfileStatus();

   // The nested machines switched, marked, and cut from their owner for
   // tear-down.
   void notificationActiveIs(bool on) { customQosBufferProfile_.notificationActiveIs(on); }
   void zombieIs(bool zombie) { customQosBufferProfile_.zombieIs(zombie); }
   void ownerClear() { customQosBufferProfile_.ownerClear(); }

private:
   ConfigInputs const& in_;
   NestedColl<Pelko::String, NestedSm_CustomQosBufferProfile> customQosBufferProfile_;
};

}  // namespace Qos::Agent
