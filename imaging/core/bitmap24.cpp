/*
 * Allocates Bitmap24 pixel blocks against one process-wide byte budget and implements the bitmap's
 * copy, move, resize and fill. Each block comes from AllocatePicture, which charges gInUse, and
 * goes back through FreePicture, which parks blocks of a megabyte or more in a small pool that
 * still counts as in use. When a charge or a system allocation fails, the pool is emptied and the
 * step is tried once more before std::bad_alloc is thrown. Reservation charges the same counter
 * for tables that are not pictures. Fills and copies of pictures of 4 MB or more are split into
 * row bands that run through ParallelFor.
 */
#include "imaging/core/bitmap24.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "imaging/core/numeric.h"
#include "imaging/core/parallel.h"

#if defined(__SANITIZE_ADDRESS__)
#define VELLUMINE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELLUMINE_ASAN 1
#endif
#endif
#ifdef VELLUMINE_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Three quarters of physical memory, dividing the page count before multiplying to keep the
// product small. Example: 4,000,000 pages of 4096 bytes gives 3,000,000 x 4096 bytes. When sysconf
// reports nothing usable, the budget is 8 GiB.
size_t DefaultBudget() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return size_t{8} << 30;
  return static_cast<size_t>(pages) / 4 * 3 * static_cast<size_t>(pageSize);
}

constexpr size_t kLargeBlock = size_t{1} << 20;
constexpr size_t kPage = 4096;
constexpr size_t kHugePage = size_t{2} << 20;
// Pool limits: six blocks, and 512 MB or an eighth of the budget, whichever is smaller (see
// Pool::Keep).
constexpr size_t kMaxPooledBlocks = 6;
constexpr size_t kMaxPooledBytes = size_t{512} << 20;

std::atomic<size_t> gBudget{DefaultBudget()};
std::atomic<size_t> gInUse{0};
// -1 leaves kEveryPixelWritten pictures as their block holds them; 0..255 fills them with that
// byte.
std::atomic<int> gUnfilledPattern{-1};
// A function-local static, so the hook exists on first use whatever order static objects are built
// in.
std::function<bool(size_t)>& FailureHook() {
  static std::function<bool(size_t)> hook;
  return hook;
}

// The block size a request of this many bytes gets.
size_t CapacityFor(size_t bytes) { return bytes >= kLargeBlock ? (bytes + kPage - 1) / kPage * kPage : bytes; }

// A block of capacity may serve a request of bytes without wasting more
// than an eighth of it.
bool Fits(size_t capacity, size_t bytes) {
  const size_t need = CapacityFor(bytes);
  // Example: a 2,000,000-byte request rounds to 489 pages (2,002,944 bytes), so blocks from
  // 2,002,944 up to 2,253,312 bytes fit.
  return capacity >= need && capacity - need <= need / 8;
}

// Adds bytes to gInUse only if the total stays within the budget; compare_exchange_weak reloads
// used and retries when another thread changed it in the meantime.
bool Charge(size_t bytes) {
  size_t used = gInUse.load();
  do {
    const size_t budget = gBudget.load();
    // Written as used > budget - bytes so the test itself cannot overflow.
    if (bytes > budget || used > budget - bytes) return false;
  } while (!gInUse.compare_exchange_weak(used, used + bytes));
  return true;
}

// capacity, not the request, decides how a block is freed: below kLargeBlock it came from new[],
// otherwise from posix_memalign.
struct Block {
  uint8_t* data = nullptr;
  size_t capacity = 0;
};

// Large blocks start on a huge-page boundary so the kernel can back them
// with 2 MB pages where it does so on request.
uint8_t* SystemAllocate(size_t capacity) {
  if (capacity < kLargeBlock) return new (std::nothrow) uint8_t[capacity];
  void* p = nullptr;
  // Alignment is 2 MB for blocks of 2 MB or more and 4096 otherwise.
  if (posix_memalign(&p, capacity >= kHugePage ? kHugePage : kPage, capacity) != 0) return nullptr;
#if defined(MADV_HUGEPAGE)
  // Only whole huge pages are advised, and the madvise result is not checked.
  if (capacity >= kHugePage) madvise(p, capacity / kHugePage * kHugePage, MADV_HUGEPAGE);
#endif
  return static_cast<uint8_t*>(p);
}

void SystemFree(Block b) {
  if (b.capacity < kLargeBlock)
    delete[] b.data;
  else
    std::free(b.data);
}

// Freed large blocks, newest last. A pooled block is poisoned under
// AddressSanitizer, so a stale pointer into it is caught like one into freed
// memory.
class Pool {
 public:
  std::size_t Bytes() const { return bytes_; }

  // Best fit: takes the smallest pooled block that Fits. gInUse is left alone because a pooled
  // block never stopped being charged.
  bool Take(size_t bytes, Block& out) {
    std::lock_guard lock(mutex_);
    size_t best = blocks_.size();
    for (size_t i = 0; i < blocks_.size(); ++i)
      if (Fits(blocks_[i].capacity, bytes) && (best == blocks_.size() || blocks_[i].capacity < blocks_[best].capacity))
        best = i;
    if (best == blocks_.size()) return false;
    out = blocks_[best];
    blocks_.erase(blocks_.begin() + static_cast<ptrdiff_t>(best));
    bytes_ -= out.capacity;
#ifdef VELLUMINE_ASAN
    ASAN_UNPOISON_MEMORY_REGION(out.data, out.capacity);
#endif
    return true;
  }

  // Keeps the block, giving back the oldest ones if it needs the room;
  // false when the block is too large for the pool.
  bool Keep(Block b) {
    // Example: an 8 GB budget allows 512 MB of pooled blocks; a 2 GB budget allows 256 MB.
    const size_t limit = std::min(kMaxPooledBytes, gBudget.load() / 8);
    if (b.capacity > limit) return false;
    std::vector<Block> evicted;
    {
      std::lock_guard lock(mutex_);
      // Evicts the oldest blocks until there are fewer than six and b fits under the limit.
      while (!blocks_.empty() && (blocks_.size() >= kMaxPooledBlocks || bytes_ + b.capacity > limit)) {
        evicted.push_back(blocks_.front());
        bytes_ -= blocks_.front().capacity;
        blocks_.erase(blocks_.begin());
      }
#ifdef VELLUMINE_ASAN
      ASAN_POISON_MEMORY_REGION(b.data, b.capacity);
#endif
      blocks_.push_back(b);
      bytes_ += b.capacity;
    }
    // Evicted blocks are freed after the lock is released, so system frees never hold up other
    // threads.
    GiveBack(evicted);
    return true;
  }

  void Clear() {
    std::vector<Block> all;
    {
      std::lock_guard lock(mutex_);
      // Swaps the whole list out under the lock and frees it outside.
      all.swap(blocks_);
      bytes_ = 0;
    }
    GiveBack(all);
  }

 private:
  static void GiveBack(std::vector<Block>& blocks) {
    for (Block& b : blocks) {
#ifdef VELLUMINE_ASAN
      ASAN_UNPOISON_MEMORY_REGION(b.data, b.capacity);
#endif
      SystemFree(b);
      // Blocks are uncharged only here, when they actually leave the pool.
      gInUse -= b.capacity;
    }
  }

  std::mutex mutex_;
  std::vector<Block> blocks_;
  // Atomic so Bytes() can read it without taking the lock.
  std::atomic<size_t> bytes_{0};
};

// Never destroyed: pictures held by static objects are freed after every
// function-local static is gone.
Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}

// Order: failure hook, then the pool for large requests, then charging and system allocation. Each
// of the last two empties the pool and retries once on failure.
Block AllocatePicture(size_t bytes) {
  if (bytes == 0) return {};
  if (FailureHook() && FailureHook()(bytes)) throw std::bad_alloc();
  Block b;
  // A pooled block is already charged, so it returns without Charge.
  if (CapacityFor(bytes) >= kLargeBlock && ThePool().Take(bytes, b)) return b;
  b.capacity = CapacityFor(bytes);
  // Under pressure the pool goes first.
  if (!Charge(b.capacity)) {
    // Clearing uncharges every pooled block, which may make room.
    ThePool().Clear();
    if (!Charge(b.capacity)) throw std::bad_alloc();
  }
  b.data = SystemAllocate(b.capacity);
  if (!b.data) {
    ThePool().Clear();
    b.data = SystemAllocate(b.capacity);
  }
  if (!b.data) {
    // Undoes the charge before throwing, so a failed allocation leaves InUse as it was.
    gInUse -= b.capacity;
    throw std::bad_alloc();
  }
  return b;
}

void FreePicture(Block b) {
  if (!b.data) return;
  // A block the pool accepts keeps its charge; any other block is freed and uncharged.
  if (b.capacity >= kLargeBlock && ThePool().Keep(b)) return;
  SystemFree(b);
  gInUse -= b.capacity;
}

void FillRow(uint8_t* row, int width, TColor colour) {
  const uint8_t b = GetBValue(colour), g = GetGValue(colour), r = GetRValue(colour);
  if (width <= 0) return;
  // Grey colours have equal bytes, so one memset fills the row.
  if (b == g && g == r) {
    std::memset(row, b, static_cast<size_t>(width) * 3);
    return;
  }
  for (int x = 0; x < width; ++x) {
    row[3 * x] = b;
    row[3 * x + 1] = g;
    row[3 * x + 2] = r;
  }
}

// Calls f(first, last) on bands of whole rows covering [0, height). A large
// picture's rows are filled or copied by every thread: the first touch of a
// fresh block costs its page faults, and those are spread too. Each byte is
// written once whatever the cut, so the bytes never depend on it.
template <class F>
void ForRowBands(int height, size_t rowBytes, F&& f) {
  constexpr size_t kParallelBytes = size_t{4} << 20;
  if (height <= 0) return;
  if (rowBytes * static_cast<size_t>(height) < kParallelBytes) {
    f(0, height);
    return;
  }
  // About 256 KB of rows per task. Example: a 4000-pixel row (12,000 bytes) gives 262,144 / 12,000
  // = 21 rows.
  const int grain = static_cast<int>(std::max<size_t>(1, (size_t{256} << 10) / std::max<size_t>(rowBytes, 1)));
  ParallelFor(0, height, grain, f);
}

// The first `bytes` of a block of `stride`-byte rows, copied by bands.
void CopyBlock(uint8_t* to, const uint8_t* from, size_t bytes, size_t stride) {
  if (bytes == 0) return;
  const int rows = static_cast<int>(bytes / stride);
  ForRowBands(rows, stride, [&](int first, int last) {
    std::memcpy(to + static_cast<size_t>(first) * stride, from + static_cast<size_t>(first) * stride,
                static_cast<size_t>(last - first) * stride);
  });
  // Any tail shorter than a whole row is copied after the bands.
  const size_t rest = bytes - static_cast<size_t>(rows) * stride;
  if (rest > 0) std::memcpy(to + bytes - rest, from + bytes - rest, rest);
}

size_t BytesFor(int width, int height, size_t& stride) {
  stride = Bitmap24::StrideFor(width);
  // A size whose product would overflow size_t throws as a failed allocation would.
  if (height > 0 && stride > std::numeric_limits<size_t>::max() / static_cast<size_t>(height)) throw std::bad_alloc();
  return (width > 0 && height > 0) ? stride * static_cast<size_t>(height) : 0;
}

}  // namespace

namespace PictureMemory {
// Lowering the budget frees nothing; later charges fail until enough is released.
void SetBudget(size_t bytes) { gBudget = bytes; }
size_t Budget() { return gBudget; }
size_t InUse() { return gInUse; }
size_t Pooled() { return ThePool().Bytes(); }
void ReleasePool() { ThePool().Clear(); }
void SetFailureHook(std::function<bool(size_t)> hook) { FailureHook() = std::move(hook); }
void SetUnfilledPattern(int byte) { gUnfilledPattern = byte; }

Reservation::Reservation(size_t bytes) {
  if (bytes == 0) return;
  if (FailureHook() && FailureHook()(bytes)) throw std::bad_alloc();
  // Under pressure the pool goes first, as for a picture.
  if (!Charge(bytes)) {
    ThePool().Clear();
    if (!Charge(bytes)) throw std::bad_alloc();
  }
  // Set only after the charge succeeds, so a constructor that throws leaves nothing charged.
  bytes_ = bytes;
}

// The source is zeroed, so only one destructor uncharges the bytes.
Reservation::Reservation(Reservation&& other) noexcept : bytes_(std::exchange(other.bytes_, 0)) {}

Reservation& Reservation::operator=(Reservation&& other) noexcept {
  if (this != &other) {
    // Gives up this reservation's own charge before taking the other's.
    gInUse -= bytes_;
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

Reservation::~Reservation() { gInUse -= bytes_; }
}  // namespace PictureMemory

// Goes through SetSize from the empty state, so every pixel takes Canvas.Brush.Color.
Bitmap24::Bitmap24(int width, int height) { SetSize(width, height); }

Bitmap24::Bitmap24(int width, int height, EveryPixelWrittenTag) {
  Allocate(std::max(width, 0), std::max(height, 0));
  const int pattern = gUnfilledPattern.load();
  // Padding was already zeroed by Allocate; only pixel bytes take the pattern.
  if (pattern >= 0)
    for (int y = 0; y < height_; ++y) std::memset(Row(y), pattern, static_cast<size_t>(width_) * 3);
}

// Overwrites data_ without freeing it, so it is called only on a bitmap that holds no block.
void Bitmap24::Allocate(int width, int height) {
  size_t stride = 0;
  const size_t bytes = BytesFor(width, height, stride);
  const Block b = AllocatePicture(bytes);
  data_ = b.data;
  capacity_ = b.capacity;
  bytes_ = bytes;
  stride_ = stride;
  width_ = width;
  height_ = height;
  const size_t used = static_cast<size_t>(width) * 3;
  // Example: width 5 uses 15 bytes with a stride of 16, so one padding byte per row is zeroed.
  if (stride > used)
    for (int y = 0; y < height; ++y) std::memset(Row(y) + used, 0, stride - used);
}

// The block is sized to other's bytes, not its capacity; Canvas is copied too.
Bitmap24::Bitmap24(const Bitmap24& other) : Canvas(other.Canvas) {
  const Block b = AllocatePicture(other.bytes_);
  data_ = b.data;
  capacity_ = b.capacity;
  if (data_) CopyBlock(data_, other.data_, other.bytes_, other.stride_);
  width_ = other.width_;
  height_ = other.height_;
  stride_ = other.stride_;
  bytes_ = other.bytes_;
}

Bitmap24& Bitmap24::operator=(const Bitmap24& other) {
  if (this == &other) return *this;
  // Reuses this block when the copy Fits it; otherwise it copies, then moves, so a failed
  // allocation leaves *this unchanged.
  if (data_ && other.bytes_ > 0 && Fits(capacity_, other.bytes_)) {
    CopyBlock(data_, other.data_, other.bytes_, other.stride_);
    Canvas = other.Canvas;
    width_ = other.width_;
    height_ = other.height_;
    stride_ = other.stride_;
    bytes_ = other.bytes_;
    return *this;
  }
  Bitmap24 copy(other);
  *this = std::move(copy);
  return *this;
}

// The source is left empty with zero sizes; its Canvas stays as it was.
Bitmap24::Bitmap24(Bitmap24&& other) noexcept
    : Canvas(other.Canvas),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      stride_(std::exchange(other.stride_, 0)),
      bytes_(std::exchange(other.bytes_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      data_(std::exchange(other.data_, nullptr)) {}

Bitmap24& Bitmap24::operator=(Bitmap24&& other) noexcept {
  if (this != &other) {
    // The old block is freed (perhaps into the pool) before other's is taken.
    Release();
    Canvas = other.Canvas;
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    stride_ = std::exchange(other.stride_, 0);
    bytes_ = std::exchange(other.bytes_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    data_ = std::exchange(other.data_, nullptr);
  }
  return *this;
}

Bitmap24::~Bitmap24() { Release(); }

// Width, height and stride are left alone; each caller either sets them next or is the destructor.
void Bitmap24::Release() {
  FreePicture({data_, capacity_});
  data_ = nullptr;
  bytes_ = 0;
  capacity_ = 0;
}

void Bitmap24::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  size_t stride = 0;
  const size_t bytes = BytesFor(width, height, stride);
  // Example: 1000 x 1000 (a 3,002,368-byte block) shrunk to 1000 x 960 needs 2,883,584, within an
  // eighth, so it is reshaped in place. At 1000 x 500 it needs 1,503,232, so a fresh block is
  // taken.
  if (data_ && bytes > 0 && Fits(capacity_, bytes)) {
    Reshape(width, height, stride);
    return;
  }
  Bitmap24 fresh;
  fresh.Allocate(width, height);
  const int keepW = std::min(width, width_), keepH = std::min(height, height_);
  // Each new row takes up to keepW old pixels; the rest of the row is filled with the brush
  // colour.
  ForRowBands(height, stride, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      uint8_t* row = fresh.Row(y);
      int from = 0;
      if (y < keepH && keepW > 0) {
        std::memcpy(row, Row(y), static_cast<size_t>(keepW) * 3);
        from = keepW;
      }
      FillRow(row + 3 * from, width - from, Canvas.Brush.Color);
    }
  });
  // Canvas is copied into fresh first, because the move assignment takes fresh's Canvas.
  fresh.Canvas = Canvas;
  *this = std::move(fresh);
}

void Bitmap24::Reshape(int width, int height, size_t stride) {
  const int keepW = std::min(width, width_), keepH = std::min(height, height_);
  const size_t keepBytes = static_cast<size_t>(std::max(keepW, 0)) * 3;
  // Narrower rows move down the block front to back, wider ones back to
  // front, so no row is overwritten before it has moved.
  auto move = [&](int y) {
    // memmove, because a row's old and new places can overlap.
    if (keepBytes > 0) std::memmove(data_ + static_cast<size_t>(y) * stride, Row(y), keepBytes);
  };
  if (stride <= stride_)
    for (int y = 0; y < keepH; ++y) move(y);
  else
    for (int y = keepH - 1; y >= 0; --y) move(y);
  stride_ = stride;
  width_ = width;
  height_ = height;
  // capacity_ is unchanged; the block stays the same.
  bytes_ = stride * static_cast<size_t>(height);
  const size_t used = static_cast<size_t>(width) * 3;
  ForRowBands(height, stride, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      const int from = y < keepH ? keepW : 0;
      FillRow(Row(y) + 3 * static_cast<size_t>(from), width - from, Canvas.Brush.Color);
      // Padding is zeroed again, since old pixel bytes may now lie there.
      if (stride > used) std::memset(Row(y) + used, 0, stride - used);
    }
  });
}

uint8_t* Bitmap24::ScanLine(int y) {
  if (y < 0 || y >= height_) throw RangeError("Scan line index out of range");
  return Row(y);
}

const uint8_t* Bitmap24::ScanLine(int y) const {
  if (y < 0 || y >= height_) throw RangeError("Scan line index out of range");
  return Row(y);
}

// Only pixel bytes are written; padding keeps its zeros.
void Bitmap24::Fill(TColor colour) {
  ForRowBands(height_, stride_, [&](int first, int last) {
    for (int y = first; y < last; ++y) FillRow(Row(y), width_, colour);
  });
}

bool Bitmap24::SamePixels(const Bitmap24& other) const {
  if (width_ != other.width_ || height_ != other.height_) return false;
  for (int y = 0; y < height_; ++y)
    if (std::memcmp(Row(y), other.Row(y), static_cast<size_t>(width_) * 3) != 0) return false;
  return true;
}
