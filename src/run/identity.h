// Who the program is: shown in the banner and written into the bulletin, byte for byte whatever the
// build's version (CMake's project VERSION, which --version, the package and the manual pages
// name).
#pragma once

namespace identity {

inline constexpr const char* ProgramVersion = "2.2";
inline constexpr const char* ProgramEdition = "Standard";
inline constexpr const char* BbsVersion = "2.7";
inline constexpr const char* ReleaseDate = "10/10/94";

}  // namespace identity
