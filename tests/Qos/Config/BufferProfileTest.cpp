// Custom buffer profiles of the command-line input copied into the status,
// the applied profile names and the summary of whether any is applied.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include "Qos/Config/BufferProfiles.h"
#include "platform/Kiv/Reflection.h"
#include "platform/Kiv/ReflectionJson.h"
#include "platform/Pelko/Exception.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Config/CollaboratorFixture.h"
#include "tests/Qos/Config/TxQueueTestSupport.h"

namespace ConfigSmTest {
namespace {

using Qos::CustomQosBufferParams;
using Qos::CustomQosBufferProfileInputStatus;
using Qos::CustomQosBufferValid;
using Speed = Interface::EthSpeed;

// The three values go straight into an aggregate in the order reserved, limit, alpha, so every
// call below reads as that triple.
CustomQosBufferParams params(Pelko::U32 reserved, Pelko::U32 limit, Pelko::S32 alpha) {
   return {reserved, limit, alpha};
}

// Follows each status profile from the moment it is made and records what
// it publishes, with its whole content at each version write: a reader that
// reacts to the version must find the data in place.
class CommitOrder : public Pelko::Node {
public:
   // The subscription comes last, once status_ is set, because onStatus looks profiles up through
   // it. Both callbacks are static and find their object again through the subscriber's owner,
   // which is the this passed here.
   explicit CommitOrder(Pelko::Ptr<Qos::Status> status)
       : status_(std::move(status)), statusSub_(this, &onStatus), profileSub_(this, &onProfile) {
      status_->publisher().subscriberAdd(&statusSub_, false);
   }
   std::vector<Pelko::FieldId> const& written() const { return written_; }
   std::string const& atVersion() const { return atVersion_; }

private:
   // Moves the profile subscription to whichever status profile was just added or removed. The
   // attribute is tested before the key is cast, since the key is a profile name only for
   // customQosBufferProfile.
   static void onStatus(Pelko::Publisher const*, Pelko::Subscriber* sub, Pelko::FieldId attr,
                        void const* key, void const*) {
      auto* self = static_cast<CommitOrder*>(sub->owner());
      if (attr != Qos::Status::Attr::customQosBufferProfile) return;
      self->profile_ =
          self->status_->customQosBufferProfile(*static_cast<Pelko::String const*>(key));
      // One subscriber serves successive profiles, so it lets go of the old one before it is added
      // to the next. After a removal the lookup gives null and no profile is followed.
      self->profileSub_.unsubscribe();
      if (self->profile_) self->profile_->publisher().subscriberAdd(&self->profileSub_, false);
   }
   // Appends every attribute in the order it is published. The JSON is taken inside the
   // notification of the version write, so a field written after the version would be missing from
   // it; a later version write replaces the text.
   static void onProfile(Pelko::Publisher const*, Pelko::Subscriber* sub, Pelko::FieldId attr,
                         void const*, void const*) {
      auto* self = static_cast<CommitOrder*>(sub->owner());
      self->written_.push_back(attr);
      if (attr == Qos::CustomQosBufferProfile::Attr::version)
         self->atVersion_ = Kiv::entityToJson(*self->profile_).dump();
   }

   Pelko::Ptr<Qos::Status> status_;
   Pelko::Ptr<Qos::CustomQosBufferProfile const> profile_;
   // Declared after the pointers so that both subscribers are destroyed first, while the entities
   // they are attached to are still held.
   Pelko::Subscriber statusSub_;
   Pelko::Subscriber profileSub_;
   std::vector<Pelko::FieldId> written_;
   std::string atVersion_;
};

// Runs the whole machine: a test changes cliConfig, lets the event loop go idle and then reads the
// result from status.
class BufferProfileTest : public Fixture {
protected:
   // A valid profile of the input with data at every level: two port
   // speeds, the faster one with two queues. Its version is left at 0.
   Pelko::Ptr<Qos::CustomQosBufferProfile> profileIs(std::string const& name) {
      auto p = cliConfig->customQosBufferProfileIs(name);
      p->validIs(CustomQosBufferValid::bufferValid_);
      p->poolUnicastPercentIs(Qos::Percent(70));
      p->dataBufferConfigIs(params(1, 2, 3));
      p->descriptorBufferConfigIs(params(4, 5, -1));
      // The slow speed sets only its data buffer and the fast one only its descriptor buffer, and
      // queues 0 and 7 differ in the same way. Every triple is distinct, so a copy that mixes up
      // levels or kinds shows in the JSON.
      auto slow = p->portConfigIs(Speed::speed10Gbps);
      slow->dataBufferConfigIs(params(10, 20, 1));
      auto fast = p->portConfigIs(Speed::speed100Gbps);
      fast->descriptorBufferConfigIs(params(11, 21, 2));
      fast->txQueueConfigIs(txq(0))->dataBufferConfigIs(params(100, 200, -2));
      fast->txQueueConfigIs(txq(7))->descriptorBufferConfigIs(params(101, 201, 0));
      return p;
   }
   // Changing the version is what triggers a copy, so other edits to the profile must come before
   // this call. The profile must already exist in the input, as the lookup is dereferenced
   // unchecked.
   void versionIs(std::string const& name, Pelko::U32 version) {
      cliConfig->customQosBufferProfile(name)->versionIs(version);
      run();
   }
   // The status copy's version; 0 when there is no copy.
   Pelko::U32 copiedVersion(std::string const& name) const {
      // A copy whose own version is 0 looks the same as no copy, so the tests that use this give
      // their profiles versions from 1 up.
      auto const p = status->customQosBufferProfile(name);
      return p ? p->version() : 0;
   }
   CustomQosBufferProfileInputStatus inputStatus() const {
      return status->customQosBufferProfileInputStatus();
   }
   // Comparing the dumped text covers the nested speeds and queues as well, without naming each
   // field.
   static std::string json(Kiv::Entity const& e) { return Kiv::entityToJson(e).dump(); }
};

TEST_F(BufferProfileTest, ANewVersionRebuildsTheStatusCopyAndCommitsItLast) {
   auto const in = profileIs("A");
   build();
   EXPECT_FALSE(status->customQosBufferProfile("A")) << "making the nested machine copies nothing";

   // Has to exist before the version is written, because it learns of the status profile only from
   // the notification of its creation.
   auto const order = Pelko::make<CommitOrder>(status);
   versionIs("A", 1);
   auto const out = status->customQosBufferProfile("A");
   ASSERT_TRUE(out);
   EXPECT_EQ(json(*out), json(*in)) << "every level is copied";
   EXPECT_EQ(order->atVersion(), json(*in)) << "all data is in place when the version lands";
   ASSERT_FALSE(order->written().empty());
   EXPECT_EQ(order->written().back(), Qos::CustomQosBufferProfile::Attr::version);

   // The copy is rebuilt: a speed or queue the new version lacks is gone.
   in->portConfigDel(Speed::speed10Gbps);
   // What remains in the input is the fast speed with queue 0 alone, so a merge into the old copy
   // would leave the slow speed or queue 7 behind.
   in->portConfig(Speed::speed100Gbps)->txQueueConfigDel(txq(7));
   Publications written(*status);
   cliConfig->customQosBufferProfile("A")->versionIs(2);
   run();
   auto const rebuilt = status->customQosBufferProfile("A");
   ASSERT_TRUE(rebuilt);
   // The pointer out still holds the first copy, so its address cannot have been reused and
   // different pointers do mean different objects.
   EXPECT_NE(rebuilt.ptr(), out.ptr()) << "a fresh status profile";
   EXPECT_EQ(json(*rebuilt), json(*in));
   EXPECT_FALSE(rebuilt->portConfig(Speed::speed10Gbps));
   EXPECT_EQ(written.changes().size(), 2u) << "the old copy removed, the new one added once";
}

TEST_F(BufferProfileTest, AProfileThatIsNotValidLeavesTheOldCopy) {
   auto const in = profileIs("A");
   build();
   versionIs("A", 1);
   // The copy now has version 1 and 70 percent. The loop offers version 2 and 10 percent, so
   // either value reaching the copy would change this text.
   std::string const before = json(*status->customQosBufferProfile("A"));
   for (auto valid :
        {CustomQosBufferValid::bufferInvalid_, CustomQosBufferValid::bufferValidUnknown_}) {
      in->validIs(valid);
      in->poolUnicastPercentIs(Qos::Percent(10));
      versionIs("A", 2);
      EXPECT_EQ(json(*status->customQosBufferProfile("A")), before);
   }
}

// While a profile is applied, system-wide or on a line card, its status copy
// is frozen; un-applying it copies nothing until the next version.
TEST_F(BufferProfileTest, AnAppliedProfileIsNotCopied) {
   using Apply = void (*)(Qos::Input::Config&, std::string const&);
   // Both actions share one signature so that they fit the same function pointer type; the lambdas
   // capture nothing, which is what allows the conversion. The system-wide unapply clears the name
   // and has no use for its second argument.
   struct Case {
      std::string name;
      Apply apply;
      Apply unapply;
      // The refusal text is expected for the line card case only; a system-wide profile is held
      // back without that message.
      bool refusalTraced;
   };
   std::vector<Case> const cases{
       {"system-wide", [](auto& c, auto const& n) { c.appliedQosBufferProfileIs(n); },
        [](auto& c, auto const&) { c.appliedQosBufferProfileIs(""); }, false},
       {"on-linecard-3",
        [](auto& c, auto const& n) { c.appliedQosBufferProfilePerLinecardIs(3, n); },
        [](auto& c, auto const&) { c.appliedQosBufferProfilePerLinecardDel(3); }, true},
   };
   for (auto const& c : cases) profileIs(c.name);
   build();
   for (auto const& c : cases) {
      SCOPED_TRACE(c.name);
      // Copied while the profile is not yet applied, which gives the baseline of version 1 and 70
      // percent that must survive the refused update.
      versionIs(c.name, 1);
      c.apply(*cliConfig, c.name);
      run();
      cliConfig->customQosBufferProfile(c.name)->poolUnicastPercentIs(Qos::Percent(5));
      {
         // Lives only in this block, so the traces counted are those of the version 2 write and
         // not of the applying before it.
         Trace::CaptureSink capture("QosSm/8");
         versionIs(c.name, 2);
         auto const texts = capture.texts("QosSm");
         std::string const refusal =
             "ConfigSm::updateQosBufferProfileStatus ( profileName = " + c.name +
             " is applied on a linecard. Not updating. )";
         EXPECT_EQ(std::count(texts.begin(), texts.end(), refusal), c.refusalTraced ? 1 : 0);
      }
      EXPECT_EQ(copiedVersion(c.name), 1u);
      EXPECT_EQ(status->customQosBufferProfile(c.name)->poolUnicastPercent(), Qos::Percent(70));

      c.unapply(*cliConfig, c.name);
      run();
      // Version 2 never reaches the status: the copy goes from 1 straight to 3, and the 5 percent
      // written earlier arrives with version 3.
      EXPECT_EQ(copiedVersion(c.name), 1u) << "the pending version waits for the next change";
      versionIs(c.name, 3);
      EXPECT_EQ(copiedVersion(c.name), 3u);
      EXPECT_EQ(status->customQosBufferProfile(c.name)->poolUnicastPercent(), Qos::Percent(5));
   }
}

TEST_F(BufferProfileTest, AppliedNamesAndTheInputStatusFollowTheInput) {
   build();
   EXPECT_EQ(inputStatus(), CustomQosBufferProfileInputStatus::noCustomProfile_);

   cliConfig->appliedQosBufferProfileIs("A");
   run();
   EXPECT_EQ(status->appliedQosBufferProfile(), "A");
   EXPECT_EQ(inputStatus(), CustomQosBufferProfileInputStatus::customProfileApplied_);

   cliConfig->appliedQosBufferProfilePerLinecardIs(2, "B");
   cliConfig->appliedQosBufferProfilePerLinecardIs(5, "C");
   run();
   // Asserted before the dereference on the next line, because the lookup gives an empty result
   // when the line card has no entry.
   ASSERT_TRUE(status->appliedQosBufferProfilePerLinecard(2));
   EXPECT_EQ(*status->appliedQosBufferProfilePerLinecard(2), "B");
   ASSERT_TRUE(status->appliedQosBufferProfilePerLinecard(5));
   EXPECT_EQ(*status->appliedQosBufferProfilePerLinecard(5), "C");

   // A line card keeps the summary up after the system-wide name is cleared.
   cliConfig->appliedQosBufferProfileIs("");
   // Line card 2 keeps its profile B, and that single entry is enough to hold the summary at
   // applied.
   cliConfig->appliedQosBufferProfilePerLinecardDel(5);
   run();
   EXPECT_EQ(status->appliedQosBufferProfile(), "");
   EXPECT_FALSE(status->appliedQosBufferProfilePerLinecard(5));
   EXPECT_EQ(inputStatus(), CustomQosBufferProfileInputStatus::customProfileApplied_);

   cliConfig->appliedQosBufferProfilePerLinecardDel(2);
   run();
   EXPECT_EQ(status->appliedQosBufferProfilePerLinecardSize(), 0u);
   EXPECT_EQ(inputStatus(), CustomQosBufferProfileInputStatus::noCustomProfile_);
}

TEST_F(BufferProfileTest, StartUpRecomputesOnlyTheInputStatus) {
   profileIs("A")->versionIs(4);
   cliConfig->appliedQosBufferProfilePerLinecardIs(1, "A");
   // A value the input does not have, so the check after the build can tell whether start-up wrote
   // the name or left it alone.
   status->appliedQosBufferProfileIs("left from before");
   build();
   EXPECT_EQ(inputStatus(), CustomQosBufferProfileInputStatus::customProfileApplied_);
   EXPECT_EQ(status->appliedQosBufferProfile(), "left from before");
   EXPECT_EQ(status->appliedQosBufferProfilePerLinecardSize(), 0u);
   EXPECT_FALSE(status->customQosBufferProfile("A")) << "no copy without a version change";
   EXPECT_EQ(cliConfig->customQosBufferProfile("A")->publisher().subscribers(), 1u)
       << "its nested machine follows it";

   // The machine is gone before the line card entry is deleted, so no reaction can update the
   // summary. Only the second start-up can turn it from applied to none.
   sm.reset();
   cliConfig->appliedQosBufferProfilePerLinecardDel(1);
   build();
   EXPECT_EQ(inputStatus(), CustomQosBufferProfileInputStatus::noCustomProfile_);
}

TEST_F(BufferProfileTest, ADeletedProfileKeepsItsCopyUntilItComesBackWithANewVersion) {
   profileIs("A");
   build();
   versionIs("A", 1);
   // Keeps the entity alive after its deletion from the input, so that its subscriber count can
   // still be read.
   auto const gone = cliConfig->customQosBufferProfile("A");
   cliConfig->customQosBufferProfileDel("A");
   run();
   EXPECT_EQ(gone->publisher().subscribers(), 0u) << "its nested machine went with it";
   ASSERT_TRUE(status->customQosBufferProfile("A"));
   EXPECT_EQ(copiedVersion("A"), 1u);

   // The new profile has 9 percent but version 0, so the status keeps the 70 percent of the
   // deleted one until version 2 is written.
   profileIs("A")->poolUnicastPercentIs(Qos::Percent(9));
   run();
   EXPECT_EQ(status->customQosBufferProfile("A")->poolUnicastPercent(), Qos::Percent(70));
   versionIs("A", 2);
   EXPECT_EQ(copiedVersion("A"), 2u);
   EXPECT_EQ(status->customQosBufferProfile("A")->poolUnicastPercent(), Qos::Percent(9));
}

class BufferProfilesAloneTest : public CollaboratorFixture {
protected:
   // Runs before profiles and the base fixture's fakes and inputs are destroyed, so the owner is
   // cleared while all of them still exist.
   ~BufferProfilesAloneTest() override { profiles.ownerClear(); }
   // The base class part is built first, so in is ready when it is passed here.
   Qos::Agent::BufferProfiles profiles{in};
};

// Re-pointing the nested machine to another entity of the name copies the
// input's profile of that name at once; a null profile is refused.
TEST_F(BufferProfilesAloneTest, RePointingCopiesAndANullProfileIsRefused) {
   auto const profile = cliConfig->customQosBufferProfileIs("A");
   profile->validIs(CustomQosBufferValid::bufferValid_);
   profile->versionIs(6);
   auto* nested = profiles.customQosBufferProfileIs(profile).ptr();
   EXPECT_FALSE(status->customQosBufferProfile("A")) << "making it copies nothing";
   // Has the same name but stands outside cliConfig and never gets a version. The 6 found in the
   // status below can therefore only come from the input's own profile.
   auto const other = Qos::CustomQosBufferProfile::CustomQosBufferProfileIs("A");
   EXPECT_EQ(profiles.customQosBufferProfileIs(other).ptr(), nested);
   EXPECT_EQ(nested->followed().ptr(), other.ptr());
   ASSERT_TRUE(status->customQosBufferProfile("A"));
   EXPECT_EQ(status->customQosBufferProfile("A")->version(), 6u);
   EXPECT_THROW(profiles.customQosBufferProfileIs(nullptr), Pelko::NullPointerException);
}

TEST_F(BufferProfileTest, AZombieWritesNothing) {
   profileIs("A");
   build();
   sm->kivDoZombieReactors(true);
   // Starts recording after the build and the mark, so what start-up wrote is not counted. The
   // three writes below cover a version change and both ways of applying.
   Publications written(*status);
   cliConfig->customQosBufferProfile("A")->versionIs(1);
   cliConfig->appliedQosBufferProfileIs("A");
   cliConfig->appliedQosBufferProfilePerLinecardIs(1, "A");
   run();
   EXPECT_TRUE(written.changes().empty());
}

}  // namespace
}  // namespace ConfigSmTest
