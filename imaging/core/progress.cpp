#include "imaging/core/progress.h"

#include <algorithm>
#include <cstdint>

int ProgressPercent(int cur, int total, int pass, int passes) {
  // 64-bit so that a large current value cannot overflow the product.
  const int64_t within = int64_t{cur} * 101 / total;
  const int64_t percent = ((int64_t{pass} - 1) * 100 + within) / passes;
  return static_cast<int>(std::clamp<int64_t>(percent, 0, 100));
}

void ShowProgress(ProgressView& view, int cur, int total, int pass, int passes) {
  if (!view.Busy() || passes == 0 || view.FinishingBusy()) return;

  if (cur == 0 && pass == 1) view.EnterRunning();

  if (cur < total || pass < passes) {
    // Some effects reach here on tiny pictures with a total of 0 or less;
    // there is nothing sensible to show then.
    if (total > 0) {
      const int position = ProgressPercent(cur, total, pass, passes);
      view.ShowPosition(position, std::to_string(position) + "%");
      if (view.HasTaskbarProgress()) view.SetTaskbarProgress(position);
      if (cur < total && position >= view.StopPercent() && !view.AbortRendering())
        view.StopPercentReached();
    }
    return;
  }

  view.EnterIdle();
  if (view.HasTaskbarProgress()) view.ClearTaskbarProgress();
}
