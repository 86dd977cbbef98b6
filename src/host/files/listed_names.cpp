#include "host/files/listed_names.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <map>
#include <numeric>
#include <string_view>
#include <vector>

#include "host/files/case_fold.h"
#include "host/files/failure_note.h"
#include "host/files/path_walk.h"
#include "host/files/walk_rule.h"
#include "host/os/file_io.h"
#include "host/os/run_codes.h"

namespace host {

namespace {

// Alike for names that differ only in the case of a-z.
uint64_t FoldedHash(std::string_view name) {
    return std::accumulate(name.begin(), name.end(), uint64_t{0xCBF29CE484222325ull},
                           [](uint64_t hash, char c) {
                               return (hash ^ static_cast<uint8_t>(FoldCase(c))) * 0x100000001B3ull;
                           });
}

// A name of at most kMaskedLetters letters is kept as eight bytes: the upper 40 bits of its folded
// hash, and which of its letters are small. Together with the name asked for, whose folded form
// is the same, that gives the entry back, so that a directory of 300,000 names takes 2.4 MB, not
// the names themselves. Longer names are kept as they are.
constexpr int kMaskedLetters = 24;
constexpr uint64_t kMaskBits = (uint64_t{1} << kMaskedLetters) - 1;

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The packed form of a name, or false for one of too many letters.
bool Packed(std::string_view name, uint64_t& packed) {
    uint64_t small = 0;
    int letters = 0;
    for (char c : name) {
        if (!IsLetter(c)) continue;
        if (letters == kMaskedLetters) return false;
        if (c >= 'a') small |= uint64_t{1} << letters;
        ++letters;
    }
    packed = (FoldedHash(name) & ~kMaskBits) | small;
    return true;
}

// The name asked for, in the case of the entry packed.
std::string InCaseOf(std::string_view name, uint64_t packed) {
    std::string entry(name);
    int letter = 0;
    for (char& c : entry) {
        if (!IsLetter(c)) continue;
        bool small = (packed >> letter++ & 1) != 0;
        c = small ? static_cast<char>(c | 0x20) : static_cast<char>(c & ~0x20);
    }
    return entry;
}

// One directory's names as the listing gave them.
struct Listing {
    bool listed = false;          // false: the directory could not be listed
    int error = 0;                // why not
    std::deque<uint64_t> packed;  // sorted; a deque grows without copying what it holds
    std::string longNames;        // every name of more letters, each ended by a NUL
};

// By host directory path, as the DOS path layer joins it.
std::map<std::string, Listing> Listings;

void Keep(Listing& listing, std::string_view name) {
    uint64_t packed = 0;
    if (Packed(name, packed)) {
        listing.packed.push_back(packed);
    } else {
        listing.longNames.append(name);
        listing.longNames += '\0';
    }
}

// The errno that a walk's failure stands for, as a listing by path would have failed.
int WalkError(int code) {
    if (code == kPathNotFound || code == kFileNotFound) return ENOENT;
    if (code == kTooManyOpenFiles) return EMFILE;
    return EACCES;
}

// A run as root lists a directory only where a path walk leads (path_walk.h).
int OpenWalkedListing(const std::string& directory, file_io::Handle& handle) {
    FailureNote kept = LastFailure();  // a listing is a lookup: it notes nothing
    OutputTarget walked;
    int code = WalkPath(directory, WalkEnd::DirectoryToList, walked);
    int error =
        code != 0 ? WalkError(code) : file_io::OpenListingIn(walked.directory, directory, handle);
    LetGoOfTarget(walked);
    if (kept.code == 0) {
        ClearFailureNote();
    } else {
        NoteFailure(kept.code, kept.operation, kept.dosPath, kept.hostPath, kept.reason);
    }
    return error;
}

Listing MakeListing(const std::string& directory) {
    Listing listing;
    file_io::Handle handle = file_io::kNoHandle;
    listing.error = file_io::RunningUser() == kRootOwner ? OpenWalkedListing(directory, handle)
                                                         : file_io::OpenListing(directory, handle);
    std::string names;
    while (listing.error == 0) {
        listing.error = file_io::ReadListing(handle, names);
        if (names.empty()) break;
        for (size_t start = 0; start < names.size(); start = names.find('\0', start) + 1) {
            Keep(listing, names.c_str() + start);
        }
    }
    if (handle != file_io::kNoHandle) file_io::CloseListing(handle);
    if (listing.error != 0) return Listing{false, listing.error, {}, {}};
    listing.listed = true;
    std::sort(listing.packed.begin(), listing.packed.end());
    return listing;
}

// The directory's listing, made on first need. A failure for want of a descriptor or of memory is
// not kept (transient holds it for this lookup alone): the next lookup lists the directory again.
const Listing& ListingOf(const std::string& directory, Listing& transient) {
    auto found = Listings.find(directory);
    if (found != Listings.end()) return found->second;
    Listing made = MakeListing(directory);
    if (made.error == EMFILE || made.error == ENFILE || made.error == ENOMEM) {
        transient = std::move(made);
        return transient;
    }
    return Listings.emplace(directory, std::move(made)).first->second;
}

// Every entry of the listing that is name ignoring the case of a-z, in the listing's order.
std::vector<std::string> Matches(const Listing& listing, const std::string& name) {
    std::vector<std::string> matches;
    uint64_t packed = 0;
    if (Packed(name, packed)) {
        uint64_t hash = packed & ~kMaskBits;
        for (auto at = std::lower_bound(listing.packed.begin(), listing.packed.end(), hash);
             at != listing.packed.end() && (*at & ~kMaskBits) == hash; ++at) {
            matches.push_back(InCaseOf(name, *at));
        }
    } else {
        const std::string& names = listing.longNames;
        for (size_t start = 0; start < names.size(); start = names.find('\0', start) + 1) {
            std::string_view entry = names.c_str() + start;
            if (SameIgnoringCase(entry, name)) matches.emplace_back(entry);
        }
    }
    return matches;
}

}  // namespace

std::string ListedEntry(const std::string& directory, const std::string& name) {
    Listing transient;
    const Listing& listing = ListingOf(directory, transient);
    if (!listing.listed) return std::string();
    std::vector<std::string> matches = Matches(listing, name);
    if (std::find(matches.begin(), matches.end(), name) != matches.end()) return name;
    auto first = std::min_element(matches.begin(), matches.end());
    return first != matches.end() ? *first : std::string();
}

std::vector<std::string> ListedEntries(const std::string& directory, const std::string& name) {
    Listing transient;
    const Listing& listing = ListingOf(directory, transient);
    if (!listing.listed) return {};
    std::vector<std::string> matches = Matches(listing, name);
    std::sort(matches.begin(), matches.end());
    return matches;
}

int ListingError(const std::string& directory) {
    Listing transient;
    return ListingOf(directory, transient).error;
}

#ifdef POSTPEAK_TEST_HOOKS
void ForgetListings() {
    Listings.clear();
}
#endif

}  // namespace host
