// The undo/redo history: one interleaved list of source (kind 1) and result
// (kind 2) steps, each picture kept in memory as a JPEG stream. Undo goes back
// to the previous picture of the latest step's kind; redo forward again.
// The main window encodes and decodes the pictures; this keeps the order.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

inline constexpr int HistoryCapacity = 512;
// Before a step is added at this position or later, the oldest step goes.
inline constexpr int HistoryRoomAt = 510;

enum THistoryKind { hkNone = 0, hkSource = 1, hkResult = 2 };

// A step's JPEG stream; steps that keep the same picture (the source and
// the result of a newly opened file) share one.
class THistoryPicture {
 public:
  THistoryPicture() = default;
  THistoryPicture(std::vector<uint8_t> bytes)  // NOLINT: a stream is a picture
      : bytes_(std::make_shared<const std::vector<uint8_t>>(std::move(bytes))) {}
  const std::vector<uint8_t>& Bytes() const { return bytes_ ? *bytes_ : None(); }
  operator const std::vector<uint8_t>&() const { return Bytes(); }  // NOLINT
  std::vector<uint8_t>::const_iterator begin() const { return Bytes().begin(); }
  std::vector<uint8_t>::const_iterator end() const { return Bytes().end(); }
  size_t size() const { return Bytes().size(); }
  // Whether two steps hold the very same stream.
  bool SharedWith(const THistoryPicture& other) const { return bytes_ && bytes_ == other.bytes_; }

 private:
  static const std::vector<uint8_t>& None() {
    static const std::vector<uint8_t> none;
    return none;
  }
  std::shared_ptr<const std::vector<uint8_t>> bytes_;
};

struct THistoryStep {
  int Kind = hkNone;
  THistoryPicture Jpeg;
  std::string Name;
};

class THistory {
 public:
  THistory() { Reset(); }

  void Reset();

  // Adds a step of kind 1 or 2 at the next position; the steps after the
  // current position (undone ones) are given up. Other kinds add nothing.
  bool Save(int kind, THistoryPicture jpeg, std::string name);

  // The step to restore, or nothing when there is nothing to go back to.
  // At the first remaining step of a kind it is reloaded and nothing moves.
  const THistoryStep* Undo();
  // The step to restore, or nothing when no undone step follows.
  const THistoryStep* Redo();

  // The step of a kind in effect now (the one the panes show), or nothing.
  const THistoryStep* CurrentStep(int kind) const;

  bool CanUndo() const;
  bool CanRedo() const;

  int Pos() const { return HistoryPos; }
  int KindAt(int position) const { return position >= 0 && position < HistoryCapacity ? HistoryKinds[position] : 0; }
  int SourceStepIndex() const { return sourceIndex_; }
  int ResultStepIndex() const { return resultIndex_; }
  size_t SourceStepCount() const { return sources_.size(); }
  size_t ResultStepCount() const { return results_.size(); }

 private:
  std::vector<THistoryStep>& Steps(int kind) { return kind == hkSource ? sources_ : results_; }
  int& Index(int kind) { return kind == hkSource ? sourceIndex_ : resultIndex_; }
  int IndexOf(int kind) const { return kind == hkSource ? sourceIndex_ : resultIndex_; }
  void DropOldest();

  std::array<int, HistoryCapacity> HistoryKinds{};
  int HistoryPos = 0;
  std::vector<THistoryStep> sources_, results_;
  int sourceIndex_ = -1, resultIndex_ = -1;
};
