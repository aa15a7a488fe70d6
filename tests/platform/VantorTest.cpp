// The state database stand-in: entities by path (directories hold the paths
// below them), typed lookup, iteration, and mount groups from request to
// completion.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/Kiv/Dir.h"
#include "platform/Kiv/Reflection.h"
#include "platform/Pelko/Exception.h"
#include "platform/Vantor/EntityManager.h"
#include "platform/Vantor/Mount.h"
#include "platform/Vantor/MountGroup.h"
#include "platform/Vantor/Mounter.h"

namespace {

// A registered entity type per name, so that mounts can create them.
template <char const* TypeName>
struct Thing : Kiv::Entity {
   using Entity::Entity;
   // The function-local static gives each instantiation one TypeInfo with a fixed address. It is
   // built on first use, so the registrars below can ask for it during static initialization.
   static Kiv::TypeInfo const& typeInfoStatic() {
      static Kiv::TypeInfo const t{
          TypeName,
          nullptr,
          2,
          {},
          [](std::string const& n) -> Pelko::Ptr<Kiv::Entity> { return Pelko::make<Thing>(n); },
          nullptr};
      return t;
   }
   Kiv::TypeInfo const* typeInfo() const override { return &typeInfoStatic(); }
};

// These are named arrays because a string literal cannot be a template argument of type char
// const*.
constexpr char thingName[] = "VantorTest::Thing";
constexpr char otherName[] = "VantorTest::Other";
using TestThing = Thing<thingName>;
using TestOther = Thing<otherName>;
// Runs before main, so the types can be created by name in every test.
// "VantorTest::NotRegistered", used further down, has no registrar on purpose.
Kiv::TypeRegistrar const thingRegistrar(&TestThing::typeInfoStatic());
Kiv::TypeRegistrar const otherRegistrar(&TestOther::typeInfoStatic());

struct RecordingMounter : Vantor::Mounter {
   std::vector<std::pair<Vantor::MountStatus, Vantor::EntityManager*>> completions;
   std::function<void()> onComplete;
   void doMountsComplete(Vantor::MountStatus status,
                         Pelko::Ptr<Vantor::EntityManager> const& em) override {
      // Keeps the plain address, so a recorded completion holds no reference to the manager. The
      // hook runs after the entry is added and may itself call the manager.
      completions.emplace_back(status, em.ptr());
      if (onComplete) onComplete();
   }
};

Vantor::Mount mountOf(std::string path, std::string type, std::string_view mode) {
   Vantor::Mount m(std::move(path), std::move(type));
   m.handleFlags(mode);
   return m;
}

std::vector<std::string> pathsUnder(Vantor::EntityManager const& em, std::string_view prefix) {
   std::vector<std::string> out;
   em.forEachUnder(prefix,
                   [&](std::string const& p, Pelko::Ptr<Kiv::Entity> const&) { out.push_back(p); });
   return out;
}

// The order of the members matters: the group is made from em and mounter, so both come first, and
// it is destroyed before either of them.
struct VantorFixture : testing::Test {
   Pelko::Ptr<Vantor::EntityManager> em = Vantor::EntityManager::EntityManagerIs();
   RecordingMounter mounter;
   Pelko::Ptr<Vantor::MountGroup> group = em->getMountGroup(&mounter);
};

// handleFlags adds to the flags already there. A letter keeps the place of its first appearance
// and is not repeated: "rr" and then "r" give "r", while "cw" is not sorted. Letters without a
// special meaning are kept too, as "xQ9" shows.
TEST(VantorMount, ModeLettersBecomeFlagsEachOnceInOrder) {
   struct Case {
      std::vector<std::string_view> modes;
      std::string flags;
   };
   std::vector<Case> const cases = {
       {{"r"}, "r"},       {{"ri"}, "ri"},     {{"wcf"}, "wcf"}, {{"cw"}, "cw"},
       {{"rr", "r"}, "r"}, {{"r", "w"}, "rw"}, {{""}, ""},       {{"xQ9"}, "xQ9"},
   };
   for (auto const& c : cases) {
      Vantor::Mount m("p", "T");
      for (auto mode : c.modes) m.handleFlags(mode);
      EXPECT_EQ(m.flags(), c.flags) << c.flags;
      for (char letter : c.flags) EXPECT_TRUE(m.flag(letter)) << letter;
   }
   Vantor::Mount const clear("p", "T");
   EXPECT_TRUE(clear.flags().empty());
   EXPECT_FALSE(clear.flag('r'));
}

TEST_F(VantorFixture, GroupRecordsMountsInOrderAndTheCloseRequest) {
   group->doMount(mountOf("qos/config", "Qos::Config", "w"));
   group->doMount(mountOf("qos/input/config", "Kiv::Dir", "ri"));
   group->doMount(mountOf("stage/status", "Stage::AgentStatus", "wcf"));
   group->doClose(false, "", 0);

   ASSERT_EQ(group->mounts().size(), 3u);
   EXPECT_EQ(group->mounts()[0], mountOf("qos/config", "Qos::Config", "w"));
   EXPECT_EQ(group->mounts()[1].path(), "qos/input/config");
   EXPECT_EQ(group->mounts()[1].typeName(), "Kiv::Dir");
   EXPECT_EQ(group->mounts()[2].flags(), "wcf");
   ASSERT_TRUE(group->closeRequest());
   EXPECT_FALSE(group->closeRequest()->blocking);
   EXPECT_EQ(group->closeRequest()->label, "");
   EXPECT_EQ(group->closeRequest()->timeout, 0);
   EXPECT_EQ(group->mounter(), &mounter);
   // The log starts with "getMountGroup" because the fixture's member initializer made that call
   // before the test body ran.
   EXPECT_EQ(em->calls(),
             (std::vector<std::string>{"getMountGroup", "doMount qos/config Qos::Config w",
                                       "doMount qos/input/config Kiv::Dir ri",
                                       "doMount stage/status Stage::AgentStatus wcf", "doClose"}));
   // Serving is the platform's move, not the close's.
   EXPECT_TRUE(mounter.completions.empty());
}

// A group goes through doMount any number of times, then doClose once, then complete once. Each
// call out of that order throws, and the refused second complete must not reach the mounter, hence
// one completion.
TEST_F(VantorFixture, MisusedGroupThrows) {
   EXPECT_THROW(group->complete(Vantor::mountSuccess_), Pelko::Exception);
   group->doClose(false, "", 0);
   EXPECT_THROW(group->doMount(mountOf("a", "T", "r")), Pelko::Exception);
   EXPECT_THROW(group->doClose(false, "", 0), Pelko::Exception);
   group->complete(Vantor::mountSuccess_);
   EXPECT_THROW(group->complete(Vantor::mountSuccess_), Pelko::Exception);
   EXPECT_EQ(mounter.completions.size(), 1u);
   EXPECT_THROW(em->getMountGroup(nullptr), Pelko::NullPointerException);
}

TEST_F(VantorFixture, SuccessCreatesMissingEntitiesOfTheMountTypeAndLeavesOthers) {
   auto existing = Pelko::make<TestThing>("kept");
   auto wrongType = Pelko::make<TestOther>("other");
   em->entityIs("a/existing", existing);
   em->entityIs("a/wrong", wrongType);
   // Each mount meets a different state: nothing there, an entity of the right type, one of
   // another type, a type nobody registered, and a directory.
   group->doMount(mountOf("a/new", thingName, "w"));
   group->doMount(mountOf("a/existing", thingName, "r"));
   group->doMount(mountOf("a/wrong", thingName, "r"));
   group->doMount(mountOf("a/unknown", "VantorTest::NotRegistered", "r"));
   group->doMount(mountOf("dir", "Kiv::Dir", "ri"));
   group->doClose(false, "", 0);
   EXPECT_EQ(em->entity("a/new"), nullptr) << "nothing is served before completion";

   group->complete(Vantor::mountSuccess_);

   // A new entity is named after the last segment of its path, so "a/new" gives "new".
   auto made = em->lookup<TestThing>("a/new");
   ASSERT_TRUE(made);
   EXPECT_EQ(made->name(), "new");
   EXPECT_EQ(em->entity("a/existing"), existing);
   EXPECT_EQ(em->entity("a/wrong"), wrongType);
   // The entity of the wrong type is neither replaced nor handed out as a TestThing. Neither this
   // nor the unknown type turns the group's status into a failure; a caller has to look each path
   // up to learn what it got.
   EXPECT_EQ(em->lookup<TestThing>("a/wrong"), nullptr);
   EXPECT_EQ(em->entity("a/unknown"), nullptr);
   EXPECT_TRUE(em->lookup<Kiv::Dir const>("dir"));
   ASSERT_EQ(mounter.completions.size(), 1u);
   EXPECT_EQ(mounter.completions[0].first, Vantor::mountSuccess_);
   EXPECT_EQ(mounter.completions[0].second, em.ptr());
   EXPECT_EQ(group->status(), Vantor::mountSuccess_);
}

TEST_F(VantorFixture, FailedGroupServesNothingAndReportsTheFailure) {
   group->doMount(mountOf("a", thingName, "w"));
   group->doClose(false, "", 0);
   // A failure still completes the group and calls the mounter, but no entity is created for its
   // mounts.
   group->complete(Vantor::mountFailed_);
   EXPECT_EQ(em->entity("a"), nullptr);
   ASSERT_EQ(mounter.completions.size(), 1u);
   EXPECT_EQ(mounter.completions[0].first, Vantor::mountFailed_);
   EXPECT_STREQ(Vantor::mountStatusText(Vantor::mountFailed_), "failed");
   EXPECT_STREQ(Vantor::mountStatusText(Vantor::mountSuccess_), "success");
}

TEST_F(VantorFixture, DriverServesClosedGroupsIncludingOnesOpenedMeanwhile) {
   RecordingMounter second;
   auto open = em->getMountGroup(&second);  // never closed: not served
   Pelko::Ptr<Vantor::MountGroup> later;
   mounter.onComplete = [&] {
      later = em->getMountGroup(&mounter);
      later->doClose(false, "", 0);
      mounter.onComplete = nullptr;
   };
   group->doClose(false, "", 0);
   // The count covers the fixture's group and the one that its completion opened and closed, so
   // the driver has to look for closed groups again after each callback. The group of the second
   // mounter stays open and is not counted.
   EXPECT_EQ(em->completeMountGroups(Vantor::mountSuccess_), 2u);
   EXPECT_EQ(mounter.completions.size(), 2u);
   EXPECT_TRUE(later->completed());
   EXPECT_FALSE(open->completed());
   EXPECT_TRUE(second.completions.empty());
   // Completed groups are not served twice.
   EXPECT_EQ(em->completeMountGroups(Vantor::mountSuccess_), 0u);
}

TEST_F(VantorFixture, GoneMounterIsNotCalled) {
   auto gone = std::make_unique<RecordingMounter>();
   auto g = em->getMountGroup(gone.get());
   g->doClose(false, "", 0);
   // Has to be called while the mounter still exists, before the reset. The manager clears the
   // pointer in the groups made for it; the group can still complete, only without a callback.
   em->mounterGone(gone.get());
   gone.reset();
   g->complete(Vantor::mountSuccess_);  // must not touch the freed mounter
   EXPECT_TRUE(g->completed());
   EXPECT_EQ(g->mounter(), nullptr);
}

TEST(VantorEntities, TypedLookupYieldsNullWhenAbsentOrOfAnotherType) {
   auto em = Vantor::EntityManager::EntityManagerIs();
   auto thing = Pelko::make<TestThing>("t");
   em->entityIs("x/thing", thing);
   EXPECT_EQ(em->lookup<TestThing>("x/thing"), thing);
   // A lookup may ask for the const form of the type or for a base class and finds the same
   // object.
   EXPECT_EQ(em->lookup<TestThing const>("x/thing"), thing);
   EXPECT_EQ(em->lookup<Kiv::Entity>("x/thing"), thing);
   EXPECT_EQ(em->lookup<TestOther>("x/thing"), nullptr);
   EXPECT_EQ(em->lookup<Kiv::Dir>("x/thing"), nullptr);
   EXPECT_EQ(em->lookup<TestThing>("x/absent"), nullptr);
   // "x" is only the beginning of a path; no entity stands there, so nothing is found.
   EXPECT_EQ(em->lookup<TestThing>("x"), nullptr);
   EXPECT_EQ(em->lookup<TestThing>("/x/thing"), nullptr) << "paths are literal";
   // The failed lookups hold no reference.
   EXPECT_EQ(thing->references(), 2u);
}

TEST(VantorEntities, CreateEntityByTypeNameKeepsAnExistingEntity) {
   auto em = Vantor::EntityManager::EntityManagerIs();
   auto made = em->createEntity("a/b", thingName);
   ASSERT_TRUE(made);
   EXPECT_EQ(made->name(), "b");
   // A second call with the same type returns the entity already there instead of making a new
   // one. With another type it returns null and leaves that entity in place.
   EXPECT_EQ(em->createEntity("a/b", thingName), made);
   EXPECT_EQ(em->createEntity("a/b", otherName), nullptr);
   EXPECT_EQ(em->entity("a/b"), made);
   EXPECT_EQ(em->createEntity("a/c", "VantorTest::NotRegistered"), nullptr);
   // The third argument sets the name in place of the last path segment.
   EXPECT_EQ(em->createEntity("a/d", thingName, "Named")->name(), "Named");
   // Deleting hands back the removed entity, or null if the path held none.
   EXPECT_EQ(em->entityDel("a/b"), made);
   EXPECT_EQ(em->entity("a/b"), nullptr);
   EXPECT_EQ(em->entityDel("a/b"), nullptr);
}

TEST(VantorEntities, PathsBelowADirectoryAreItsEntries) {
   auto em = Vantor::EntityManager::EntityManagerIs();
   // Written before its directory: the directory takes it over.
   auto early = Pelko::make<TestThing>("early");
   // No directory exists at "in/config" yet, so the manager holds this entity under its full path
   // until the directory is set.
   em->entityIs("in/config/early", early);
   auto dir = Kiv::Dir::DirIs("config");
   em->entityIs("in/config", dir);
   EXPECT_EQ(dir->entry("early"), early);
   EXPECT_EQ(em->entity("in/config/early"), early);

   // Written after its directory, also through a mount.
   RecordingMounter mounter;
   auto group = em->getMountGroup(&mounter);
   // Mounts are served in the order they were requested, so "sub" exists as a directory when
   // "sub/deep" is created and can take it in as an entry.
   group->doMount(mountOf("in/config/cli", thingName, "r"));
   group->doMount(mountOf("in/config/sub", "Kiv::Dir", "ri"));
   group->doMount(mountOf("in/config/sub/deep", thingName, "r"));
   group->doClose(false, "", 0);
   group->complete(Vantor::mountSuccess_);
   auto cli = em->lookup<TestThing>("in/config/cli");
   ASSERT_TRUE(cli);
   EXPECT_EQ(dir->entry("cli"), cli);
   EXPECT_TRUE(Pelko::dynamicCast<Kiv::Dir>(dir->entry("sub"))->entry("deep"));
   // The walk lists what the manager holds itself. Everything below "in/config" has become an
   // entry of that directory or of "sub", so a single path is left.
   EXPECT_EQ(pathsUnder(*em, ""), (std::vector<std::string>{"in/config"}));

   EXPECT_EQ(em->entityDel("in/config/cli"), cli);
   EXPECT_EQ(dir->entry("cli"), nullptr);
   // Setting null removes the entity. Of early, cli and sub only sub remains, hence one entry.
   em->entityIs("in/config/early", nullptr);
   EXPECT_EQ(dir->entries(), 1u);
}

TEST(VantorEntities, WalkUnderAPrefixInPathOrderToleratesRemoval) {
   auto em = Vantor::EntityManager::EntityManagerIs();
   for (auto p : {"qos/status", "qos", "qos-x/a", "qosx", "qos/config", "other", "qos/a/b"})
      em->entityIs(p, Pelko::make<TestThing>());
   // Bytewise "-" sorts before "/", so "qos-x/a" falls between "qos" and "qos/a/b". A walk that
   // stopped at the first path not under the prefix would end there and miss the rest.
   EXPECT_EQ(pathsUnder(*em, "qos"),
             (std::vector<std::string>{"qos", "qos/a/b", "qos/config", "qos/status"}));
   // With the slash the prefix means only what lies below, so "qos" itself drops out. An empty
   // prefix matches all seven paths.
   EXPECT_EQ(pathsUnder(*em, "qos/"),
             (std::vector<std::string>{"qos/a/b", "qos/config", "qos/status"}));
   EXPECT_EQ(pathsUnder(*em, "").size(), 7u);
   EXPECT_TRUE(pathsUnder(*em, "q").empty()) << "a prefix is whole segments";

   std::vector<std::string> seen;
   // The callback removes the very path it is called for. The walk must not depend on that entry
   // to find the next one, or it would skip paths or stop early.
   em->forEachUnder("", [&](std::string const& p, Pelko::Ptr<Kiv::Entity> const&) {
      seen.push_back(p);
      em->entityDel(p);
   });
   EXPECT_EQ(seen.size(), 7u);
   EXPECT_EQ(em->paths(), 0u);
   EXPECT_EQ(em->firstPath(), nullptr);
}

}  // namespace
