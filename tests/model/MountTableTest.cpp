// Mount paths: the root path and the cell put in where the table marks them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "model/Qos/MountTable.h"

namespace {

TEST(MountTable, RootPathAndCellArePutInWhereMarked) {
   struct Case {
      char const* path;
      char const* rootPath;
      Pelko::U16 cell;
      char const* expected;
   };
   // "@" becomes the root path and "#" the cell number, while a path without a mark comes back
   // unchanged. An empty root path leaves the leading slash in place, and 65535 is the largest
   // cell a U16 can hold.
   Case const cases[] = {
       {"qos/status", "agent/Qos", 3, "qos/status"},
       {"@/qos/intfToLagMap", "agent/Qos", 3, "agent/Qos/qos/intfToLagMap"},
       {"@/qos/intfToLagMap", "", 3, "/qos/intfToLagMap"},
       {"cell/#/qos/hardware/status/slice", "agent/Qos", 0, "cell/0/qos/hardware/status/slice"},
       {"cell/#/qos/hardware/status/slice", "", 65535, "cell/65535/qos/hardware/status/slice"},
   };
   for (auto const& c : cases)
      EXPECT_EQ(Qos::mountPath(c.path, c.rootPath, c.cell), c.expected) << c.path;
}

TEST(MountTable, EveryPathOnce) {
   // One set serves both tables, so a path that stands in each of them fails as well as one
   // repeated within a table. The size is fixed at 40: adding or removing a mount means changing
   // it here.
   std::set<std::string> paths;
   for (auto const& m : Qos::mountTable()) EXPECT_TRUE(paths.insert(m.path).second) << m.path;
   for (auto const& l : Qos::localEntityTable()) EXPECT_TRUE(paths.insert(l.path).second) << l.path;
   EXPECT_EQ(Qos::mountTable().size(), 40u);
}

}  // namespace
