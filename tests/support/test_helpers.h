// Small helpers shared by the unit tests: a scoped environment variable, and the console's screen
// read back as text.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "support/console.h"

namespace test_helpers {

// Sets a variable of the process's environment, or with nullptr removes it.
inline void SetEnvironmentValue(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value != nullptr ? value : "");  // the empty value removes it
#else
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
#endif
}

// Sets (or, with nullptr, removes) an environment variable for the life of the object.
class EnvSetting {
  public:
    EnvSetting(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        SetEnvironmentValue(name, value);
    }
    EnvSetting(const char* name, const std::string& value) : EnvSetting(name, value.c_str()) {}
    ~EnvSetting() { SetEnvironmentValue(name_.c_str(), old_ ? old_->c_str() : nullptr); }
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
