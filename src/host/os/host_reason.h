// The host's own words for a failure, for the notes that name it to the sysop.
#pragma once

#include <string>

namespace host {

// The host's text for an errno value, in small letters as it stands inside a sentence.
std::string HostReason(int error);

}  // namespace host
