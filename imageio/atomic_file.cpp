#include "imageio/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void ThrowErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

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

}  // namespace

void WriteFileAtomically(const fs::path& requested, std::span<const uint8_t> bytes) {
  const fs::path target = ResolveLinks(requested);
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  std::string pattern = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) ThrowErrno(target.string());
  const std::string tmp = pattern;
  try {
    struct stat st {};
    mode_t mode = 0666;
    if (::stat(target.c_str(), &st) == 0) {
      mode = st.st_mode & 07777;
    } else {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) ThrowErrno(tmp);
    WriteAll(fd, bytes.data(), bytes.size(), tmp);
    if (::fsync(fd) != 0) ThrowErrno(tmp);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) ThrowErrno(tmp);
    if (::rename(tmp.c_str(), target.c_str()) != 0) ThrowErrno(target.string());
  } catch (...) {
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    throw;
  }
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}

void WriteFileAtomically(const fs::path& target, const std::string& text) {
  WriteFileAtomically(target, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::vector<uint8_t> ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::system_error(errno ? errno : ENOENT, std::generic_category(), path.string());
  // One read where the size is known (a 36 MB picture file byte by byte
  // through a stream iterator took a good part of a second); whatever
  // follows, from a file that grew or one without a size, in chunks.
  std::error_code sizeError;
  const uintmax_t size = fs::file_size(path, sizeError);
  size_t chunk = sizeError ? size_t{1} << 16 : static_cast<size_t>(std::min<uintmax_t>(size, uintmax_t{1} << 30)) + 1;
  std::vector<uint8_t> bytes;
  for (;;) {
    const size_t at = bytes.size();
    bytes.resize(at + chunk);
    in.read(reinterpret_cast<char*>(bytes.data() + at), static_cast<std::streamsize>(chunk));
    const size_t got = static_cast<size_t>(in.gcount());
    bytes.resize(at + got);
    if (got < chunk || in.bad()) break;
    chunk = size_t{1} << 20;
  }
  if (in.bad()) throw std::system_error(EIO, std::generic_category(), path.string());
  return bytes;
}
