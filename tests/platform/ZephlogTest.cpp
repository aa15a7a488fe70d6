// The ring-buffer trace file: its name and place, records read back in order,
// wrap-around, dropping without wrap, cut texts, and trace lines reaching it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Trace/CaptureSink.h"
#include "platform/Trace/Facility.h"
#include "platform/Zephlog/Reader.h"
#include "platform/Zephlog/Zephlog.h"

namespace {

namespace fs = std::filesystem;
using Zephlog::Record;

// Each test gets a directory of its own and a clock it moves by hand, so file paths and time
// stamps can be compared exactly.
struct ZephlogTest : testing::Test {
   fs::path dir;
   double now = 500.0;

   void SetUp() override {
      // mkdtemp writes the chosen name over the six X characters, so the pattern has to be a
      // mutable string, and dir may be taken from it only after the call.
      std::string pattern = (fs::temp_directory_path() / "zephlog-test-XXXXXX").string();
      ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
      dir = pattern;
      // The clock reads the member at each call, so a test moves time for later records just by
      // assigning now.
      Zephlog::clockIs([this] { return now; });
   }
   void TearDown() override {
      Zephlog::shutdown();  // the file before its folder
      fs::remove_all(dir);
   }

   // Every level gets `kib`, unless `sizes` says otherwise.
   Zephlog::TraceHandle* open(bool wrap = true, std::uint32_t kib = 32, unsigned maxName = 24,
                              unsigned maxText = 512) {
      // The process number 77 replaces %d, so the file is Test-77.zl. A test that builds the path
      // by hand relies on that.
      Zephlog::SizeSpec sizes;
      sizes.fill(kib);
      return Zephlog::initialize("Test-%d.zl", sizes, dir.c_str(), 77, maxName, 0, wrap, maxText);
   }
   // Opens a new reader on the file at each call, while the writer still has it open. There must
   // be a current file, as its path is asked for without a check.
   std::vector<Record> records() { return Zephlog::Reader(Zephlog::current()->path()).records(); }
   static std::vector<std::string> texts(std::vector<Record> const& rs) {
      std::vector<std::string> out;
      for (auto const& r : rs) out.push_back(r.text);
      return out;
   }
};

TEST_F(ZephlogTest, FileNameCarriesThePidAndNothingIsFormattedFromIt) {
   Zephlog::SizeSpec sizes;
   sizes.fill(1);
   // Only %d is replaced, here by 4242. The %s and %n have to come through as plain characters,
   // because a printf-style call would look for arguments that nobody passes.
   auto* h = Zephlog::initialize("Qos-%d%s%n.zl", sizes, dir.c_str(), 4242, 24, 0, true, 512);
   ASSERT_NE(h, nullptr);
   EXPECT_EQ(h->path(), (dir / "Qos-4242%s%n.zl").string());
   EXPECT_TRUE(fs::exists(h->path()));

   // A process number of 0 stands for the running process, in the file name as well as in the
   // header that the reader reports.
   h = Zephlog::initialize("Qos-%d.zl", sizes, dir.c_str(), 0, 24, 0, true, 512);
   ASSERT_NE(h, nullptr);
   EXPECT_EQ(h->path(), (dir / ("Qos-" + std::to_string(::getpid()) + ".zl")).string());
   EXPECT_EQ(Zephlog::Reader(h->path()).info().pid, static_cast<std::uint32_t>(::getpid()));
}

TEST_F(ZephlogTest, DirectoryComesFromTheEnvironmentWhenNotGiven) {
   Zephlog::SizeSpec sizes;
   sizes.fill(1);
   char const* before = std::getenv("ZEPHLOGDIR");
   // Copied at once, since the setenv below may invalidate the pointer that getenv returned.
   std::string const saved = before ? before : "";
   ::setenv("ZEPHLOGDIR", dir.c_str(), 1);
   auto* h = Zephlog::initialize("Qos.zl", sizes, nullptr, 0, 24, 0, true, 512);
   // Put back before the first assertion: a failing ASSERT leaves the test at once, and later
   // tests would then see this directory. A variable that was not set is removed again, not set to
   // an empty text.
   before ? ::setenv("ZEPHLOGDIR", saved.c_str(), 1) : ::unsetenv("ZEPHLOGDIR");
   ASSERT_NE(h, nullptr);
   EXPECT_EQ(h->path(), (dir / "Qos.zl").string());
}

TEST_F(ZephlogTest, FileThatCannotBeMadeLeavesNoCurrentFile) {
   // A good file is opened first, so the null current() further down shows that a failed
   // initialize also gives up the file before it.
   ASSERT_NE(open(), nullptr);
   Zephlog::SizeSpec sizes;
   sizes.fill(1);
   testing::internal::CaptureStderr();
   auto* h = Zephlog::initialize("Qos.zl", sizes, (dir / "missing").c_str(), 1, 24, 0, true, 512);
   std::string const err = testing::internal::GetCapturedStderr();
   EXPECT_EQ(h, nullptr);
   EXPECT_EQ(Zephlog::current(), nullptr);
   EXPECT_NE(err.find("cannot create trace file"), std::string::npos) << err;
   Zephlog::record("QosSm", 8, "goes nowhere");  // and does not crash
}

TEST_F(ZephlogTest, RecordsReadBackInOrderAcrossLevels) {
   // The sizes are indexed by level, 0 to 9. Level 7 has size 0 and therefore no ring, while 10
   // and -1 lie outside the table.
   Zephlog::SizeSpec sizes{1, 1, 1, 1, 1, 1, 1, 0, 1, 1};
   ASSERT_NE(Zephlog::initialize("Test.zl", sizes, dir.c_str(), 9, 24, 0, true, 512), nullptr);
   Zephlog::record("QosAgent", 8, "void Qos::Agent::Agent::doInit()");
   now = 501.25;
   Zephlog::record("QosSm", 0, "first at level 0");
   Zephlog::record("QosSm", 7, "level 7 has no ring");
   Zephlog::record("QosSm", 10, "no such level");
   Zephlog::record("QosSm", -1, "no such level");
   Zephlog::record("", 9, "");
   Zephlog::Reader reader(Zephlog::current()->path());
   // The records of three rings come back merged by sequence number, so level 8 stands before
   // level 0. The three calls that were ignored use up no number, which is why the empty record
   // has number 2 and not 5. An empty name and text still make a record.
   EXPECT_EQ(reader.records(), (std::vector<Record>{
                                   {0, 8, 500.0, "QosAgent", "void Qos::Agent::Agent::doInit()"},
                                   {1, 0, 501.25, "QosSm", "first at level 0"},
                                   {2, 9, 501.25, "", ""},
                               }));
   EXPECT_EQ(reader.info().pid, 9u);
   EXPECT_EQ(reader.info().ringBytes[0], 1024u);
   EXPECT_EQ(reader.info().ringBytes[7], 0u);
   EXPECT_TRUE(reader.info().wrap);
}

TEST_F(ZephlogTest, FullRingWrapsKeepingTheNewestRecords) {
   ASSERT_NE(open(true, 1), nullptr);
   // Records of varied length so that the end of the ring is padded unevenly.
   std::vector<std::string> written;
   // The padding grows from 0 to 22 characters and starts again. The texts alone come to 3634
   // bytes, over three times the ring of 1024, so the writer passes the end of the ring several
   // times.
   for (int i = 0; i < 200; ++i) {
      written.push_back("line " + std::to_string(i) + std::string(i % 23, 'x'));
      Zephlog::record("QosSm", 8, written.back());
   }
   auto const rs = records();
   ASSERT_GT(rs.size(), 10u);
   ASSERT_LT(rs.size(), 200u);
   std::vector<std::string> newest(written.end() - static_cast<long>(rs.size()), written.end());
   EXPECT_EQ(texts(rs), newest);
   EXPECT_EQ(rs.back().seq, 199u);
   // Records overwritten by wrapping do not count as dropped.
   EXPECT_EQ(Zephlog::Reader(Zephlog::current()->path()).info().dropped[8], 0u);
}

TEST_F(ZephlogTest, WithoutWrapNewRecordsAreDroppedAndCounted) {
   ASSERT_NE(open(false, 1), nullptr);
   for (int i = 0; i < 100; ++i) Zephlog::record("QosSm", 3, "line " + std::to_string(i));
   Zephlog::Reader reader(Zephlog::current()->path());
   auto const& rs = reader.records();
   ASSERT_FALSE(rs.empty());
   EXPECT_EQ(rs.front().text, "line 0");
   EXPECT_EQ(rs.back().text, "line " + std::to_string(rs.size() - 1));
   EXPECT_EQ(reader.info().dropped[3], 100 - rs.size());
   EXPECT_FALSE(reader.info().wrap);
}

TEST_F(ZephlogTest, LongNamesAndTextsAreCutWithoutSplittingCharacters) {
   // The limits are 4 for the name and 6 for the text, both counted in bytes and not in
   // characters.
   ASSERT_NE(open(true, 1, 4, 6), nullptr);
   Zephlog::record("InterfacePolicingCodef", 8, "abcd\xC3\xA9z");  // "abcdéz": é is two bytes
   // This text has 7 bytes. A cut at 6 would keep half of the last character, so the cut moves
   // back to 5. The text above reaches 6 exactly at the end of its two-byte character and loses
   // only the z.
   Zephlog::record("QosSm", 8, "abcde\xC3\xA9");
   auto const rs = records();
   ASSERT_EQ(rs.size(), 2u);
   EXPECT_EQ(rs[0].facility, "Inte");
   EXPECT_EQ(rs[0].text, "abcd\xC3\xA9");
   EXPECT_EQ(rs[1].text, "abcde");
}

TEST_F(ZephlogTest, RecordLargerThanItsRingIsDropped) {
   // The text limit of 4000 keeps the 2000 bytes from being cut, so the record is larger than the
   // whole ring of 1024 bytes. Wrapping cannot make room for it, and the ring must still take the
   // short record that follows.
   ASSERT_NE(open(true, 1, 24, 4000), nullptr);
   Zephlog::record("QosSm", 8, std::string(2000, 'y'));
   Zephlog::record("QosSm", 8, "fits");
   EXPECT_EQ(texts(records()), std::vector<std::string>{"fits"});
   EXPECT_EQ(Zephlog::Reader(Zephlog::current()->path()).info().dropped[8], 1u);
}

TEST_F(ZephlogTest, TraceLinesOfEnabledLevelsGoToTheRing) {
   ASSERT_NE(open(), nullptr);
   Trace::CaptureSink capture("ZephlogTrace/8");
   auto& f = Trace::facility("ZephlogTrace");
   // The three calls differ in where they go: trace reaches both the capture and the ring, text
   // only the capture, and record only the ring. The level 9 line reaches neither, as the capture
   // asks for level 8.
   f.trace(8, "ConfigSm::handleInitialized {}", 1);
   f.text(8, "text only");
   f.record(8, "void Qos::Agent::ConfigSm::handleInitialized()");
   f.trace(9, "disabled");
   EXPECT_EQ(capture.texts(),
             (std::vector<std::string>{"ConfigSm::handleInitialized 1", "text only"}));
   auto const rs = records();
   EXPECT_EQ(texts(rs),
             (std::vector<std::string>{"ConfigSm::handleInitialized 1",
                                       "void Qos::Agent::ConfigSm::handleInitialized()"}));
   EXPECT_EQ(rs[0].facility, "ZephlogTrace");
   EXPECT_EQ(rs[0].level, 8);
}

TEST_F(ZephlogTest, ReaderRefusesOtherFiles) {
   auto const path = (dir / "other.zl").string();
   // The temporary stream closes at the end of the statement, so the bytes are on disk before the
   // reader opens the file.
   std::ofstream(path) << std::string(1024, 'z');
   EXPECT_THROW(Zephlog::Reader{path}, Zephlog::FormatError);
   std::ofstream(path) << "short";
   EXPECT_THROW(Zephlog::Reader{path}, Zephlog::FormatError);
   EXPECT_THROW(Zephlog::Reader{(dir / "absent.zl").string()}, Zephlog::FormatError);
}

TEST_F(ZephlogTest, DamagedRingIsRefusedNotWalked) {
   ASSERT_NE(open(true, 1), nullptr);
   Zephlog::record("QosSm", 0, "one");
   // The writer lets go of the file before it is altered. After this there is no current file to
   // ask, so the path is spelled out.
   Zephlog::shutdown();
   auto const path = (dir / "Test-77.zl").string();
   {
      // Opening for both reading and writing keeps the existing contents, where writing alone
      // would empty the file. The inner block closes the stream, and so flushes it, before the
      // reader looks.
      std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(512);  // the first record's length word
      // This is 1048560, far beyond the ring of 1024 bytes, so a reader that trusted it would step
      // outside the ring.
      std::uint32_t const huge = 0xFFFF0;
      file.write(reinterpret_cast<char const*>(&huge), sizeof huge);
   }
   EXPECT_THROW(Zephlog::Reader{path}, Zephlog::FormatError);
}

}  // namespace
