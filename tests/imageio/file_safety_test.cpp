// What reading and writing do with files that are not what they seem: GIFs
// cut short, folders, FIFOs and devices under picture names, read-only
// targets, and the temporaries a crash leaves behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imageio/atomic_file.h"
#include "imageio/picture_codec.h"
#include "tests/support/pictures.h"
#include "tests/support/tiny_gif.h"

namespace fs = std::filesystem;

namespace {

class FileSafetyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vellumine_safety_" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  static void Put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  static std::string Get(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir;
};

// Qt's reader gives the rows a cut GIF lacks as black, silently; a GIF whose
// first frame ends before its block terminator is refused like a cut JPEG.
TEST(GifCompleteness, AGifCutBeforeItsFirstFrameEndsIsRefused) {
  const int w = 24, h = 16;
  std::vector<uint8_t> bits(static_cast<size_t>(w * h));
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<uint8_t>((i / 3 + i / 7) % 2);
  const std::vector<uint8_t> gif = TinyGif(w, h, bits);
  const Bitmap24 whole = DecodePicture(gif);
  ASSERT_EQ(whole.Width(), w);
  EXPECT_EQ(PixelAt(whole, 0, 0), (Bgr{0, 0, 255}));   // bit 0: red
  EXPECT_EQ(PixelAt(whole, 3, 0), (Bgr{255, 0, 0}));   // bit 1: blue
  EXPECT_EQ(PixelAt(whole, w - 1, h - 1), bits.back() ? (Bgr{255, 0, 0}) : (Bgr{0, 0, 255}));
  // Without its trailer it is still whole, and so with bytes after it.
  std::vector<uint8_t> noTrailer(gif.begin(), gif.end() - 1), padded = gif;
  padded.insert(padded.end(), 10, 0x55);
  EXPECT_TRUE(DecodePicture(noTrailer).SamePixels(whole));
  EXPECT_TRUE(DecodePicture(padded).SamePixels(whole));
  for (const size_t keep : {size_t{8}, size_t{13}, size_t{17}, size_t{25}, size_t{30}, gif.size() / 2, gif.size() - 3, gif.size() - 2}) {
    const std::vector<uint8_t> cut(gif.begin(), gif.begin() + static_cast<ptrdiff_t>(keep));
    EXPECT_THROW(DecodePicture(cut), PictureFileError) << keep;
    EXPECT_THROW(DecodePictureRgba(cut), PictureFileError) << keep;
  }
}

// Only regular files are read: the kind is looked at before any byte, so a
// FIFO without a writer never blocks and a device never floods memory.
TEST_F(FileSafetyTest, OnlyRegularFilesAreRead) {
  Put(dir / "good.jpg", "bytes");
  EXPECT_EQ(ReadWholeFile(dir / "good.jpg").size(), 5u);
  ASSERT_EQ(::mkfifo((dir / "x.jpg").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / ".jpg");
  fs::create_directory(dir / "folder.jpg");
  fs::create_symlink(dir / "folder.jpg", dir / "link-to-folder.png");
  const struct {
    const char* name;
    bool folder;
  } cases[] = {{"x.jpg", false}, {".jpg", false}, {"folder.jpg", true}, {"link-to-folder.png", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ReadWholeFile(dir / c.name);
      ADD_FAILURE() << "read";
    } catch (const NotAFileError& e) {
      EXPECT_EQ(e.IsFolder(), c.folder);
    }
    EXPECT_THROW(RegularFileSize(dir / c.name), NotAFileError);
    EXPECT_THROW(WriteFileAtomically(dir / c.name, std::string("new")), NotAFileError);
  }
  EXPECT_THROW(ReadWholeFile(dir / "none.jpg"), std::system_error);
  EXPECT_EQ(RegularFileSize(dir / "good.jpg"), 5u);
}

// A file the user may not write is refused as a direct write would refuse
// it, even in a folder where it could be replaced; a replaced file keeps
// its permission bits. Root writes anything, so the writes run in a child
// that drops to an ordinary user when the tests run as root.
TEST_F(FileSafetyTest, AReadOnlyTargetIsRefusedAndAReplacedOneKeepsItsMode) {
  fs::permissions(dir, fs::perms::all);  // writable for the child's user too
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(77);
    int failures = 0;
    const fs::path locked = dir / "locked.jpg", open = dir / "open.jpg";
    Put(locked, "old");
    ::chmod(locked.c_str(), 0444);
    try {
      WriteFileAtomically(locked, std::string("new"));
      failures |= 1;
    } catch (const ReadOnlyFileError&) {
    } catch (...) {
      failures |= 2;
    }
    try {
      CheckWritableTarget(locked);
      failures |= 4;
    } catch (const ReadOnlyFileError&) {
    }
    if (Get(locked) != "old") failures |= 8;
    Put(open, "old");
    ::chmod(open.c_str(), 0640);
    WriteFileAtomically(open, std::string("new"));
    struct stat st {};
    ::stat(open.c_str(), &st);
    if (Get(open) != "new" || (st.st_mode & 07777) != 0640) failures |= 16;
    ::_exit(failures);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no ordinary user to write as";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "failure bits";
  EXPECT_EQ(Names(), (std::vector<std::string>{"locked.jpg", "open.jpg"}));  // no temporary left
}

// A save cut short by a crash may leave a hidden temporary; the next save
// into that folder removes it, but never one a save in progress still holds.
TEST_F(FileSafetyTest, TheNextSaveRemovesTemporariesACrashLeft) {
  const std::string abandoned = std::string(".a.png") + AtomicTemporaryMarker + "Ab12cd";
  const std::string held = std::string(".b.png") + AtomicTemporaryMarker + "Zz9yX8";
  const std::string lookalike = std::string(".c.png") + AtomicTemporaryMarker + "12";  // not ours
  for (const std::string& name : {abandoned, held, lookalike}) Put(dir / name, "part");
  const int holder = ::open((dir / held).c_str(), O_RDONLY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  WriteFileAtomically(dir / "new.png", std::string("picture"));
  EXPECT_EQ(Get(dir / "new.png"), "picture");
  std::vector<std::string> expected = {held, lookalike, "new.png"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(), expected);
  ::close(holder);
}

}  // namespace
