// A browser that records the pages it is asked to open and answers as told.
#pragma once

#include <string>
#include <vector>

#include "platform/browser.h"

class RecordingBrowser : public Browser {
 public:
  RecordingBrowser() { SetBrowser(this); }
  ~RecordingBrowser() override { SetBrowser(nullptr); }
  bool Open(const std::string& address) override {
    Opened.push_back(address);
    return Opens;
  }
  std::vector<std::string> Opened;
  bool Opens = true;  // false: the desktop has no browser
};
