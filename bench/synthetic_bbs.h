// Synthetic sysop logs and boards for the benchmarks. Deterministic: the same seed gives the same
// bytes on every platform, so a bulletin hash can be kept for a seed and a size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/fixture.h"

namespace synthetic {

constexpr int kBoards = 300;

// splitmix64: the same numbers everywhere, unlike the std distributions.
struct Random {
    uint64_t state;
    uint64_t Next();
    uint64_t Below(uint64_t n) { return Next() % n; }
    bool Percent(unsigned p) { return Below(1000) < p * 10; }
};

struct BoardSet {
    std::vector<fixture::Board> boards;  // as stored in MBOARDS.DAT
    std::vector<std::string> logNames;   // the names post lines carry: colour codes removed
    std::vector<uint64_t> popularity;    // cumulative weights, a few boards take most posts
};

BoardSet MakeBoards(Random& random);

enum class LineMix {
    Realistic,  // about 30 % post lines among the other events of a BBS day
    PostsOnly,  // every line a post
    NoPosts,    // the same events without any post line
};

struct LogStats {
    uint64_t lines = 0;
    uint64_t posts = 0;
};

struct LogShape {
    LineMix mix = LineMix::Realistic;
    // Lines of 2 to 32 KB without a line end now and then (5 % of the lines).
    bool longLines = false;
};

// Appends one log line ending in CR LF.
void AppendLine(std::string& log, Random& random, const BoardSet& boards, int minutes,
                const LogShape& shape, LogStats& stats);

// Lines until the log holds at least size bytes.
std::string MakeLog(Random& random, const BoardSet& boards, size_t size, const LogShape& shape,
                    LogStats& stats);

}  // namespace synthetic
