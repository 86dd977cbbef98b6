// The names in the host's directories as this run first listed them, for the DOS path layer's
// lookups that ignore the case of a-z: a directory is listed at most once a run, when a name is
// first looked for in it that is not there as given. A name that turns up under another case
// later in the run is not seen.
#pragma once

#include <string>
#include <vector>

namespace host {

// The entry of the host directory that is name ignoring the case of a-z: name itself when the
// listing holds it so, else the first in sorted order of those that match; empty when none does
// or when the directory could not be listed.
std::string ListedEntry(const std::string& directory, const std::string& name);

// Every entry of the host directory that is name ignoring the case of a-z, in sorted order
// (name itself among them when the listing holds it); none when the directory could not be
// listed.
std::vector<std::string> ListedEntries(const std::string& directory, const std::string& name);

// The errno of the host directory's listing, 0 when it could be listed. A listing that failed for
// want of a descriptor or of memory is not kept: the next lookup lists the directory again.
int ListingError(const std::string& directory);

#ifdef POSTPEAK_TEST_HOOKS
// Forgets every listing, for tests that change a directory's names within one process. The test
// build's only.
void ForgetListings();
#endif

}  // namespace host
