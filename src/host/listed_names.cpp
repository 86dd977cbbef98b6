#include "host/listed_names.h"

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "host/file_io.h"

namespace host {

namespace {

char FoldCase(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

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
    uint64_t hash = 0xCBF29CE484222325ull;
    for (char c : name) hash = (hash ^ static_cast<uint8_t>(FoldCase(c))) * 0x100000001B3ull;
    return hash;
}

// One directory's names, all in one text, found by their folded hash: a directory of 100,000
// entries takes a few megabytes and no allocation per name.
struct Listing {
    bool listed = false;          // false: the directory could not be listed
    std::string text;             // every name, one after another
    std::vector<uint32_t> at;     // where each name starts in text; one more for the end
    std::vector<uint32_t> slots;  // 1 + the number of a name, 0 for none; a power of two long

    std::string_view Name(uint32_t i) const {
        return std::string_view(text).substr(at[i], at[i + 1] - at[i]);
    }
};

// By host directory path, as the DOS path layer joins it.
std::map<std::string, Listing> Listings;

Listing MakeListing(const std::string& directory) {
    Listing listing;
    std::vector<std::string> names;
    if (file_io::ListDirectory(directory, names) != 0) return listing;
    listing.listed = true;
    size_t size = 0;
    for (const std::string& name : names) size += name.size();
    listing.text.reserve(size);
    listing.at.reserve(names.size() + 1);
    for (const std::string& name : names) {
        listing.at.push_back(static_cast<uint32_t>(listing.text.size()));
        listing.text += name;
    }
    listing.at.push_back(static_cast<uint32_t>(listing.text.size()));
    size_t slots = 16;
    while (slots < 2 * names.size()) slots *= 2;
    listing.slots.assign(slots, 0);
    for (uint32_t i = 0; i < names.size(); ++i) {
        size_t s = FoldedHash(listing.Name(i)) & (slots - 1);
        while (listing.slots[s] != 0) s = (s + 1) & (slots - 1);
        listing.slots[s] = i + 1;
    }
    return listing;
}

}  // namespace

std::string ListedEntry(const std::string& directory, const std::string& name) {
    auto found = Listings.find(directory);
    if (found == Listings.end()) found = Listings.emplace(directory, MakeListing(directory)).first;
    const Listing& listing = found->second;
    if (!listing.listed) return std::string();
    const size_t mask = listing.slots.size() - 1;
    std::string_view best;
    bool matched = false;
    for (size_t s = FoldedHash(name) & mask; listing.slots[s] != 0; s = (s + 1) & mask) {
        std::string_view entry = listing.Name(listing.slots[s] - 1);
        if (!SameIgnoringCase(entry, name)) continue;
        if (entry == name) return name;
        if (!matched || entry < best) best = entry;
        matched = true;
    }
    return std::string(best);
}

void ForgetListings() {
    Listings.clear();
}

}  // namespace host
