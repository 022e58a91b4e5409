// The windows' sections of the settings file. Each window that keeps values
// there adds its section when it is made and removes it when it goes; the
// main window applies every section after reading the file and collects
// every one before writing it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "mainwindow/settings_file.h"

struct TWindowSettingsSection {
  std::string Header;  // "[Texture]", "[Preview]", "[Frames]" ...
  std::function<void(const TSettings&)> Apply;
  std::function<void(TSettings&)> Collect;
};

class TWindowSettingsList {
 public:
  // Returns the section's handle for Remove.
  int Add(TWindowSettingsSection section);
  void Remove(int handle);
  void ApplyAll(const TSettings& settings) const;
  void CollectAll(TSettings& settings) const;
  // The headers registered, in the order they were added.
  std::vector<std::string> Headers() const;

 private:
  struct Entry {
    int Handle;
    TWindowSettingsSection Section;
  };
  std::vector<Entry> entries_;
  int nextHandle_ = 1;
};
