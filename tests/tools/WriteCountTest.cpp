// A type that counts writes counts every write of itself and of every
// entity below it, at any depth, whether or not anyone listens; entities
// attached with a subtree of their own bring it along, and detached ones
// stop counting.
#include <gtest/gtest.h>

#include "tests/tools/KtCoreEntities.h"
#include "tests/tools/KtMoreEntities.h"

namespace {

using Registry = Kt::Inner::Registry;

// How much the registry's count grows while fn runs.
template <class Fn>
std::uint64_t writesBy(Registry const& reg, Fn&& fn) {
   auto const before = reg.subtreeWrites();
   fn();
   return reg.subtreeWrites() - before;
}

TEST(WriteCount, EveryWriteAtAnyDepthIsCountedOnce) {
   auto const reg = Registry::RegistryIs("reg");
   // A subtree made before it is attached.
   auto const root = Kt::Root::RootIs("root");
   auto const port = root->portIs(1, 0);
   auto const status = root->statusIs(3);

   EXPECT_EQ(writesBy(*reg, [&] { reg->countIs(reg->count()); }), 1u) << "an equal value too";
   EXPECT_EQ(writesBy(*reg, [&] { reg->entryIs("root", root); }), 1u);
   EXPECT_EQ(writesBy(*reg, [&] { reg->configIs("c1")->modeIs(Kt::Mode(1)); }), 2u);
   EXPECT_EQ(writesBy(*reg, [&] { reg->configIs("c1"); }), 0u) << "an existing entry: no write";
   EXPECT_EQ(writesBy(*reg,
                      [&] {
                         root->limitIs(4);
                         port->queueIs(2, 9);
                         status->textIs("x");
                         port->queueDel(7);  // removes nothing, publishes nothing
                      }),
             3u);
   EXPECT_EQ(writesBy(*reg, [&] { root->portIs(2, 0)->enabledIs(true); }), 2u)
       << "children made below a counted entity count too";
}

TEST(WriteCount, DetachedEntitiesAndOthersAreNotCounted) {
   auto const reg = Registry::RegistryIs("reg");
   auto const root = Kt::Root::RootIs("root");
   auto const port = root->portIs(1, 0);
   reg->entryIs("root", root);
   auto const config = reg->configIs("c1");
   reg->entryDel("root");
   reg->configDel("c1");
   auto const other = Kt::Root::RootIs("other");
   EXPECT_EQ(writesBy(*reg,
                      [&] {
                         root->limitIs(1);
                         port->queueIs(1, 1);
                         config->modeIs(Kt::Mode(1));
                         other->portIs(1, 0)->enabledIs(true);
                      }),
             0u);

   // Attached again, under a registry nested in another: both count.
   auto const outer = Registry::RegistryIs("outer");
   outer->entryIs("reg", reg);
   reg->entryIs("root", root);
   auto const outerBefore = outer->subtreeWrites();
   EXPECT_EQ(writesBy(*reg, [&] { port->queueIs(1, 2); }), 1u);
   EXPECT_EQ(outer->subtreeWrites() - outerBefore, 1u);
}

}  // namespace
