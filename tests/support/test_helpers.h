// Small helpers shared by the unit tests: a scoped environment variable, and the console's screen
// read back as text.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "support/console.h"

namespace test_helpers {

// Sets (or, with nullptr, removes) an environment variable for the life of the object.
class EnvSetting {
  public:
    EnvSetting(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    EnvSetting(const char* name, const std::string& value) : EnvSetting(name, value.c_str()) {}
    ~EnvSetting() {
        if (old_) {
            setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    EnvSetting(const EnvSetting&) = delete;
    EnvSetting& operator=(const EnvSetting&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
};

// The characters of a screen row (1-25), trailing blanks dropped.
inline std::string Row(int row) {
    std::string text;
    for (int column = 1; column <= 80; ++column) text += char(console::ScreenCharAt(row, column));
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

inline const host::Cell& CellAt(int row, int column) {
    return console::Cells()[row - 1][column - 1];
}

}  // namespace test_helpers
