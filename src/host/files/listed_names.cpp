#include "host/files/listed_names.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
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

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    }
    return true;
}

// Alike for names that differ only in the case of a-z, so that all the variants of a name lie on
// one probe sequence.
uint64_t FoldedHash(std::string_view name) {
    return std::accumulate(name.begin(), name.end(), uint64_t{0xCBF29CE484222325ull},
                           [](uint64_t hash, char c) {
                               return (hash ^ static_cast<uint8_t>(FoldCase(c))) * 0x100000001B3ull;
                           });
}

// One directory's names as the listing gives them, one text of NUL-ended names, found by their
// folded hash: a directory of 100,000 entries takes two megabytes and no allocation per name.
struct Listing {
    bool listed = false;          // false: the directory could not be listed
    int error = 0;                // why not
    std::string text;             // every name, each ended by a NUL
    std::vector<uint32_t> at;     // where each name starts in text
    std::vector<uint32_t> slots;  // 1 + the number of a name, 0 for none; a power of two long

    std::string_view Name(uint32_t slot) const { return text.c_str() + at[slot - 1]; }
};

// By host directory path, as the DOS path layer joins it.
std::map<std::string, Listing> Listings;

// The errno that a walk's failure stands for, as a listing by path would have failed.
int WalkError(int code) {
    if (code == kPathNotFound || code == kFileNotFound) return ENOENT;
    if (code == kTooManyOpenFiles) return EMFILE;
    return EACCES;
}

// A run as root lists a directory only where a path walk leads (path_walk.h).
int ListWalked(const std::string& directory, std::string& text) {
    FailureNote kept = LastFailure();  // a listing is a lookup: it notes nothing
    OutputTarget walked;
    int code = WalkPath(directory, WalkEnd::DirectoryToList, walked);
    int error =
        code != 0 ? WalkError(code) : file_io::ListDirectoryIn(walked.directory, directory, text);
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
    listing.error = file_io::RunningUser() == kRootOwner
                        ? ListWalked(directory, listing.text)
                        : file_io::ListDirectory(directory, listing.text);
    if (listing.error != 0) return listing;
    listing.listed = true;
    for (size_t start = 0; start < listing.text.size();
         start = listing.text.find('\0', start) + 1) {
        listing.at.push_back(static_cast<uint32_t>(start));
    }
    // At most three quarters full: the lookups are few, and the table stays small.
    size_t slots = 16;
    while (slots * 3 < listing.at.size() * 4) slots *= 2;
    listing.slots.assign(slots, 0);
    for (uint32_t i = 1; i <= listing.at.size(); ++i) {
        size_t s = FoldedHash(listing.Name(i)) & (slots - 1);
        while (listing.slots[s] != 0) s = (s + 1) & (slots - 1);
        listing.slots[s] = i;
    }
    return listing;
}

// The directory's listing, made on first need. A failure for want of a descriptor is not kept
// (transient holds it for this lookup alone): the next lookup lists the directory again.
const Listing& ListingOf(const std::string& directory, Listing& transient) {
    auto found = Listings.find(directory);
    if (found != Listings.end()) return found->second;
    Listing made = MakeListing(directory);
    if (made.error == EMFILE || made.error == ENFILE) {
        transient = std::move(made);
        return transient;
    }
    return Listings.emplace(directory, std::move(made)).first->second;
}

}  // namespace

std::string ListedEntry(const std::string& directory, const std::string& name) {
    Listing transient;
    const Listing& listing = ListingOf(directory, transient);
    if (!listing.listed) return std::string();
    const size_t mask = listing.slots.size() - 1;
    std::string_view best;
    bool matched = false;
    for (size_t s = FoldedHash(name) & mask; listing.slots[s] != 0; s = (s + 1) & mask) {
        std::string_view entry = listing.Name(listing.slots[s]);
        if (!SameIgnoringCase(entry, name)) continue;
        if (entry == name) return name;
        if (!matched || entry < best) best = entry;
        matched = true;
    }
    return std::string(best);
}

std::vector<std::string> ListedEntries(const std::string& directory, const std::string& name) {
    Listing transient;
    const Listing& listing = ListingOf(directory, transient);
    std::vector<std::string> entries;
    if (!listing.listed) return entries;
    const size_t mask = listing.slots.size() - 1;
    for (size_t s = FoldedHash(name) & mask; listing.slots[s] != 0; s = (s + 1) & mask) {
        std::string_view entry = listing.Name(listing.slots[s]);
        if (SameIgnoringCase(entry, name)) entries.emplace_back(entry);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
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
