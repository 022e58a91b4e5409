/*
 * Keeps the windows' sections in the order they were added, each under a handle that counts up
 * from 1 and is never reused, so removing one section leaves the others' handles valid. ApplyAll
 * and CollectAll call every non-empty callback in turn over a snapshot of the list.
 */
#include "mainwindow/window_settings.h"

#include <algorithm>

int TWindowSettingsList::Add(TWindowSettingsSection section) {
  entries_.push_back({nextHandle_, std::move(section)});
  return nextHandle_++;
}

void TWindowSettingsList::Remove(int handle) {
  // An unknown or already removed handle matches nothing and leaves the list unchanged.
  std::erase_if(entries_, [handle](const Entry& e) { return e.Handle == handle; });
}

void TWindowSettingsList::ApplyAll(const TSettings& settings) const {
  // A copy: applying may make or free a window, which edits the list.
  const std::vector<Entry> entries = entries_;
  for (const Entry& e : entries)
    if (e.Section.Apply) e.Section.Apply(settings);
}

void TWindowSettingsList::CollectAll(TSettings& settings) const {
  const std::vector<Entry> entries = entries_;
  for (const Entry& e : entries)
    if (e.Section.Collect) e.Section.Collect(settings);
}

std::vector<std::string> TWindowSettingsList::Headers() const {
  std::vector<std::string> headers;
  for (const Entry& e : entries_) headers.push_back(e.Section.Header);
  return headers;
}
