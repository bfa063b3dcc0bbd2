// Collects content warnings for the life of the object instead of printing them.
#pragma once

#include <vector>

#include "assets/warning.h"

class WarningCatcher {
  public:
    WarningCatcher() {
        previous_ = SetWarningSink([this](const Warning& w) { warnings.push_back(w); });
    }
    ~WarningCatcher() { SetWarningSink(previous_); }
    WarningCatcher(const WarningCatcher&) = delete;
    WarningCatcher& operator=(const WarningCatcher&) = delete;

    std::vector<Warning> warnings;

  private:
    WarningSink previous_;
};
