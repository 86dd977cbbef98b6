// Advice the run can give with its failure, where it knows the fix (a mistyped option): a line
// that closes the error's RUNERROR.LOG entry, after its screen capture, and follows the failure
// line on standard error.
#pragma once

#include <string>

namespace entry_advice {

void SetAdvice(std::string line);  // empty for none
const std::string& Advice();

}  // namespace entry_advice
