// Locales of other character sets for tests of the screen's glyphs. The host may have only C and
// C.UTF-8 installed; localedef builds others from the system's sources into a directory that
// LOCPATH then names.
#pragma once

#include <string>

namespace locales {

// Builds locale name (e.g. "en_US.ISO-8859-1", from the source "en_US" and the charmap
// "ISO-8859-1") into directory. Returns the empty text, or why it could not be built.
std::string Build(const std::string& directory, const std::string& source,
                  const std::string& charmap);

}  // namespace locales
