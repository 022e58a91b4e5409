/*
 * Tests the JFIF density helpers and the atomic file writer. JfifHead builds a small JPEG head
 * with the identifier at a chosen offset, which the density tests read and patch in memory and
 * through files. The TempDir fixture gives each file test a fresh folder under /tmp, and TearDown
 * gives the owner full permissions again before removing it, so a folder left without write
 * permission can still be deleted.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "imageio/atomic_file.h"
#include "imageio/jfif_density.h"
#include "imaging/core/numeric.h"

namespace fs = std::filesystem;

namespace {

// The head of a JPEG as a standard encoder writes it: SOI, APP0, "JFIF\0".
std::vector<uint8_t> JfifHead(int units, int x, int y, size_t identifierAt = 6) {
  // Only the SOI bytes are set; everything up to identifierAt stays zero, so no APP0 marker or
  // length comes before the identifier.
  std::vector<uint8_t> b(identifierAt, 0);
  b[0] = 0xFF;
  b[1] = 0xD8;
  // Offsets from the identifier: version 1.1 at 5–6, units at 7, X density big-endian at 8–9, Y at
  // 10–11, zero thumbnail sizes at 12–13; for example x = 600 is written as 0x02, 0x58.
  const uint8_t fields[] = {'J', 'F', 'I', 'F', 0, 1, 1, static_cast<uint8_t>(units),
                            static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(x), static_cast<uint8_t>(y >> 8),
                            static_cast<uint8_t>(y), 0, 0};
  b.insert(b.end(), std::begin(fields), std::end(fields));
  // The 40 filler bytes keep the head longer than the density fields, so a head only ends inside
  // them when a test resizes it.
  b.resize(b.size() + 40, 0xAB);
  return b;
}

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the XXXXXX in place, and dir copies the path before tmpl goes out of scope.
    char tmpl[] = "/tmp/vellumine-io-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
  }
  void Write(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  fs::path dir;
};

}  // namespace

TEST(JfifDensity, OpeningTable) {
  struct Case {
    int units, x, expected;
  } cases[] = {{1, 600, 600}, {1, 48, 300}, {1, 72, 72}, {1, 5000, 2400}, {2, 118, 118}, {0, 1, 300}};
  for (const Case& c : cases) EXPECT_EQ(DpiFromJfif(JfifHead(c.units, c.x, c.x)), c.expected) << c.x;
}

TEST(JfifDensity, IdentifierLateOrMissing) {
  // The identifier may start as late as byte 45; its fields lie past byte 50.
  EXPECT_EQ(DpiFromJfif(JfifHead(1, 600, 600, 45)), 600);
  EXPECT_EQ(FindJfifIdentifier(JfifHead(1, 600, 600, 46)), -1);
  EXPECT_EQ(DpiFromJfif(JfifHead(1, 600, 600, 46)), 300);
  // Bytes that end inside the density fields count as no density.
  std::vector<uint8_t> cut = JfifHead(1, 600, 600, 40);
  // Identifier at 40 plus 9 bytes keeps the units and only the first byte of X density.
  cut.resize(40 + 9);
  EXPECT_EQ(DpiFromJfif(cut), 300);
  EXPECT_EQ(DpiFromJfif({}), 300);
}

TEST(JfifDensity, PatchWritesUnitsAndBothDensities) {
  std::vector<uint8_t> b = JfifHead(0, 1, 1);
  ASSERT_TRUE(PatchJfifDensity(b, 300));
  // 300 is 0x012C: units 1, then X and Y, each as 0x01 0x2C.
  const std::vector<uint8_t> expected = {0x01, 0x01, 0x2C, 0x01, 0x2C};
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 6 + 7, b.begin() + 6 + 12), expected);
  EXPECT_EQ(b[6 + 5], 1);  // version untouched
  std::vector<uint8_t> none(60, 0);
  EXPECT_FALSE(PatchJfifDensity(none, 300));
  // With no identifier, the patch returns false and leaves the buffer unchanged.
  EXPECT_EQ(none, std::vector<uint8_t>(60, 0));
  // 65536 does not fit in the 16-bit density fields.
  EXPECT_THROW(PatchJfifDensity(b, 65536), RangeError);
}

TEST_F(TempDir, DensityThroughFiles) {
  const fs::path p = dir / "a.jpg";
  Write(p, JfifHead(1, 96, 96));
  EXPECT_EQ(ReadJpegDensity(p), 96);
  WriteJpegDensity(p, 1200);
  EXPECT_EQ(ReadJpegDensity(p), 1200);
  EXPECT_THROW(ReadJpegDensity(dir / "missing.jpg"), std::system_error);
}

TEST_F(TempDir, AtomicWriteKeepsModeAndFollowsLinks) {
  const fs::path target = dir / "picture.png";
  Write(target, {1, 2, 3});
  ::chmod(target.c_str(), 0640);
  const fs::path link = dir / "link.png";
  fs::create_symlink("picture.png", link);

  WriteFileAtomically(link, std::string("new"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadWholeFile(target), (std::vector<uint8_t>{'n', 'e', 'w'}));
  struct stat st {};
  ::stat(target.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Only picture.png and link.png remain.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);  // no temporary left
}

TEST_F(TempDir, FailedAtomicWriteLeavesTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  const fs::path target = dir / "keep.bmp";
  Write(target, {9, 9, 9});
  ::chmod(dir.c_str(), 0500);
  EXPECT_THROW(WriteFileAtomically(target, std::string("x")), std::system_error);
  ::chmod(dir.c_str(), 0700);
  EXPECT_EQ(ReadWholeFile(target), (std::vector<uint8_t>{9, 9, 9}));
}

TEST_F(TempDir, WriteIntoMissingFolderFails) {
  EXPECT_THROW(WriteFileAtomically(dir / "no" / "such.png", std::string("x")), std::system_error);
}

TEST_F(TempDir, FailedRenameLeavesNoTemporary) {
  // A folder in the way makes the final step fail even for root.
  fs::create_directory(dir / "busy.jpg");
  Write(dir / "busy.jpg" / "inside", {1});
  EXPECT_THROW(WriteFileAtomically(dir / "busy.jpg", std::string("x")), std::system_error);
  // Only the busy.jpg folder remains, so the failed step left no temporary behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  EXPECT_EQ(ReadWholeFile(dir / "busy.jpg" / "inside"), (std::vector<uint8_t>{1}));
}
