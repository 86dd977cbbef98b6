/*
 * Holds one line of advice for the whole process; a later SetAdvice replaces it.
 */
#include "support/entry_advice.h"

#include <utility>

namespace entry_advice {

namespace {

std::string advice;

}  // namespace

void SetAdvice(std::string line) {
    advice = std::move(line);
}

const std::string& Advice() {
    return advice;
}

}  // namespace entry_advice
