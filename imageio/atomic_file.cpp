#include "imageio/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <random>

namespace fs = std::filesystem;

NotAFileError::NotAFileError(const fs::path& path, bool folder)
    : std::system_error(folder ? EISDIR : EINVAL, std::generic_category(), path.string()),
      path_(path),
      folder_(folder) {}

ReadOnlyFileError::ReadOnlyFileError(const fs::path& path)
    : std::system_error(EACCES, std::generic_category(), path.string()), path_(path) {}

namespace {

[[noreturn]] void ThrowErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Closes a descriptor when it goes out of scope.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  int Release() {
    const int f = fd;
    fd = -1;
    return f;
  }
};

// Follows a chain of symbolic links to the file that would be written.
fs::path ResolveLinks(fs::path target) {
  for (int depth = 0; depth < 40; ++depth) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(target, ec))) return target;
    fs::path next = fs::read_symlink(target, ec);
    if (ec) return target;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  errno = ELOOP;
  ThrowErrno(target.string());
}

void WriteAll(int fd, const uint8_t* data, size_t size, const std::string& name) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(name);
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
}

// The hidden name of a temporary for target: "." + its name + the marker +
// six letters or digits, the name shortened so the whole fits a file name.
std::string TemporaryName(const fs::path& target, const std::string& tail) {
  std::string name = target.filename().string();
  const size_t room = 255 - 1 - std::strlen(AtomicTemporaryMarker) - tail.size();
  if (name.size() > room) name.resize(room);
  return "." + name + AtomicTemporaryMarker + tail;
}

std::string RandomTail() {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::mt19937 generator{std::random_device{}()};
  std::string tail(6, 'a');
  for (char& c : tail) c = letters[generator() % (sizeof letters - 1)];
  return tail;
}

bool IsTemporaryName(const char* name) {
  const size_t n = std::strlen(name), marker = std::strlen(AtomicTemporaryMarker);
  if (n < 2 + marker + 6 || name[0] != '.') return false;
  if (std::strncmp(name + n - 6 - marker, AtomicTemporaryMarker, marker) != 0) return false;
  return std::all_of(name + n - 6, name + n, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Removes the temporaries that an interrupted save left in dir. A save in
// progress holds a lock on its temporary, so only abandoned ones go.
void RemoveAbandonedTemporaries(const fs::path& dir) {
  DIR* listing = ::opendir(dir.c_str());
  if (!listing) return;
  const int dirFd = ::dirfd(listing);
  while (const dirent* entry = ::readdir(listing)) {
    if (!IsTemporaryName(entry->d_name)) continue;
    Fd file{::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0) continue;
    struct stat st {};
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if (::flock(file.fd, LOCK_EX | LOCK_NB) != 0) continue;
    ::unlinkat(dirFd, entry->d_name, 0);
  }
  ::closedir(listing);
}

mode_t ModeFor(const fs::path& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// A written, flushed and locked temporary under a hidden name in dir; the
// name is set only once the bytes are safe. Returns the descriptor.
int WriteTemporary(const fs::path& dir, const fs::path& target, std::span<const uint8_t> bytes, mode_t mode,
                   std::string& tmpPath) {
#ifdef O_TMPFILE
  // Where an unnamed file cannot be given a name (no /proc), the bytes would
  // be written twice; after the first such save they go the named way.
  static std::atomic<bool> cannotName{false};
  if (!cannotName) {
    // Unnamed until complete: a crash while writing leaves nothing to see.
    Fd fd{::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode)};
    if (fd.fd >= 0) {
      ::flock(fd.fd, LOCK_EX);
      if (::fchmod(fd.fd, mode) != 0) ThrowErrno(target.string());
      WriteAll(fd.fd, bytes.data(), bytes.size(), target.string());
      if (::fsync(fd.fd) != 0) ThrowErrno(target.string());
      const std::string self = "/proc/self/fd/" + std::to_string(fd.fd);
      for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = (dir / TemporaryName(target, RandomTail())).string();
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
          tmpPath = candidate;
          return fd.Release();
        }
        if (errno != EEXIST) break;
      }
      // No way to name it: write a named temporary instead.
      cannotName = true;
    }
  }
#endif
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string pattern = (dir / TemporaryName(target, "XXXXXX")).string();
    Fd fd{::mkstemp(pattern.data())};
    if (fd.fd < 0) ThrowErrno(target.string());
    ::flock(fd.fd, LOCK_EX);
    // Another save may have taken it for abandoned before the lock held.
    struct stat mine {}, named {};
    if (::fstat(fd.fd, &mine) != 0 || ::stat(pattern.c_str(), &named) != 0 || mine.st_ino != named.st_ino) continue;
    tmpPath = pattern;
    try {
      if (::fchmod(fd.fd, mode) != 0) ThrowErrno(target.string());
      WriteAll(fd.fd, bytes.data(), bytes.size(), target.string());
      if (::fsync(fd.fd) != 0) ThrowErrno(target.string());
    } catch (...) {
      ::unlink(pattern.c_str());
      throw;
    }
    return fd.Release();
  }
  errno = EEXIST;
  ThrowErrno(target.string());
}

}  // namespace

void CheckWritableTarget(const fs::path& requested) {
  const fs::path target = ResolveLinks(requested);
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) return;
  if (!S_ISREG(st.st_mode)) throw NotAFileError(requested, S_ISDIR(st.st_mode));
  if (::access(target.c_str(), W_OK) != 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
    throw ReadOnlyFileError(requested);
}

void WriteFileAtomically(const fs::path& requested, std::span<const uint8_t> bytes) {
  CheckWritableTarget(requested);
  const fs::path target = ResolveLinks(requested);
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  RemoveAbandonedTemporaries(dir);
  std::string tmp;
  Fd fd{WriteTemporary(dir, target, bytes, ModeFor(target), tmp)};
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(tmp.c_str());
    errno = error;
    ThrowErrno(target.string());
  }
  // The new name must survive a power cut as well as the bytes.
  Fd dirFd{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dirFd.fd >= 0) ::fsync(dirFd.fd);
}

void WriteFileAtomically(const fs::path& target, const std::string& text) {
  WriteFileAtomically(target, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

uintmax_t RegularFileSize(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) ThrowErrno(path.string());
  if (!S_ISREG(st.st_mode)) throw NotAFileError(path, S_ISDIR(st.st_mode));
  return static_cast<uintmax_t>(st.st_size);
}

std::vector<uint8_t> ReadWholeFile(const fs::path& path) {
  // Looked at before it is opened: opening a FIFO for reading would wait
  // for a writer, and a device gives bytes without end.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) ThrowErrno(path.string());
  if (!S_ISREG(st.st_mode)) throw NotAFileError(path, S_ISDIR(st.st_mode));
  Fd fd{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (fd.fd < 0) ThrowErrno(path.string());
  // It may have been swapped between the look and the open.
  if (::fstat(fd.fd, &st) != 0) ThrowErrno(path.string());
  if (!S_ISREG(st.st_mode)) throw NotAFileError(path, S_ISDIR(st.st_mode));
  // One read where the size is known; whatever a growing file adds after
  // that, in chunks.
  std::vector<uint8_t> bytes;
  size_t chunk = static_cast<size_t>(std::min<off_t>(st.st_size, off_t{1} << 30)) + 1;
  for (;;) {
    const size_t at = bytes.size();
    bytes.resize(at + chunk);
    ssize_t got;
    do {
      got = ::read(fd.fd, bytes.data() + at, chunk);
    } while (got < 0 && errno == EINTR);
    if (got < 0) ThrowErrno(path.string());
    bytes.resize(at + static_cast<size_t>(got));
    if (static_cast<size_t>(got) < chunk) break;
    chunk = size_t{1} << 20;
  }
  return bytes;
}
