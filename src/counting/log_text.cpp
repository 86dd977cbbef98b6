#include "counting/log_text.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "counting/block_steps.h"
#include "counting/name_index.h"
#include "counting/name_lookup.h"
#include "counting/post_count.h"
#include "counting/post_line.h"

namespace log_text {

namespace {

const uint8_t* Find(const uint8_t* from, const uint8_t* to, uint8_t byte) {
    return static_cast<const uint8_t*>(std::memchr(from, byte, static_cast<size_t>(to - from)));
}

// Past a line's CR: an LF right after it belongs to the line end.
const uint8_t* PastLineEnd(LogText& text, const uint8_t* cr, const uint8_t* end) {
    const uint8_t* p = cr + 1;
    if (p == end) {
        text.skipLineFeed = true;
    } else if (*p == '\n') {
        ++p;
    }
    return p;
}

void CarryFrom(LogText& text, const uint8_t* from, const uint8_t* to) {
    size_t room = post_line::kMaxLogLine - text.carry.size();
    size_t size = static_cast<size_t>(to - from);
    text.carry.append(reinterpret_cast<const char*>(from), size < room ? size : room);
}

void EndCarriedLine(LogText& text) {
    size_t marker = post_line::FindMarkerIn(text.carry);
    if (marker != std::string::npos) post_count::CountPostLine(text.carry, marker);
    text.carry.clear();
    text.inLine = false;
}

// The base name of a post line from start to its CR at lineEnd, whose first marker is at hit.
inline std::string_view BaseName(const uint8_t* start, const uint8_t* hit, const uint8_t* lineEnd) {
    size_t length = static_cast<size_t>(lineEnd - start);
    if (length > post_line::kMaxLogLine) length = post_line::kMaxLogLine;
    return post_line::PostName(std::string_view(reinterpret_cast<const char*>(start), length),
                               static_cast<size_t>(hit - start));
}

// A block is scanned a window at a time, in two passes: the first notes, 64 bytes a step, the
// places where a marker may start, without a branch for any; the second takes them in turn. A
// search that stopped at every candidate would mispredict a branch or two at each. Line ends are
// looked for only about the post lines: a line start a few bytes back, a line end a few on.
// Not noting every line end in the first pass takes the scan of ordinary logs from 4.4 to 4.8 GB/s
// (postpeak_scan_bench).
// The candidates kept as each 64 bytes' bits, with a word of the chunks that hold any (rather
// than listed one by one), take it from 5.4 to 5.7 GB/s, and logs without posts from 9 to 19 GB/s.
constexpr size_t kWindowChunks = kScanWindow / 64;
static_assert(kScanWindow % 64 == 0 && kWindowChunks <= 64);  // one bit a chunk

struct Window {
    uint64_t candidates[kWindowChunks];  // of each 64 bytes, bit i for byte i
    uint64_t chunks;                     // bit k: chunk k holds a candidate
};

Window TheWindow;

// Past a CR before end: an LF right after it belongs to the line end.
inline const uint8_t* AfterLineEnd(const uint8_t* cr, const uint8_t* end) {
    return cr + 1 < end && cr[1] == '\n' ? cr + 2 : cr + 1;
}

// The first pass, over [w, windowEnd) of the block that ends at end.
template <class Steps>
inline __attribute__((always_inline)) void FindCandidates(Window& window, const uint8_t* w,
                                                          const uint8_t* windowEnd,
                                                          const uint8_t* end) {
    // The chunks whose reads all lie before end come first, and take no test of their own: 9 %
    // off the scan of logs without posts, 3 % off that of ordinary logs.
    const ptrdiff_t lastWhole = std::min(windowEnd - w - 64, end - w - block_steps::kChunkReach);
    uint64_t chunks = 0;
    size_t k = 0;
    ptrdiff_t at = 0;
    for (; at <= lastWhole; at += 64, ++k) {
        uint64_t candidates = Steps::Candidates(w + at);
        window.candidates[k] = candidates;
        chunks |= uint64_t{candidates != 0} << k;
    }
    for (; at < windowEnd - w; at += 64, ++k) {
        size_t count = static_cast<size_t>(std::min<ptrdiff_t>(windowEnd - w - at, 64));
        uint64_t candidates = block_steps::CandidatesByByte(w + at, count, end);
        window.candidates[k] = candidates;
        chunks |= uint64_t{candidates != 0} << k;
    }
    window.chunks = chunks;
}

// The start of the line of a marker at hit, where a line starts at from at the latest and bytes
// from first (at most from) on may be read; null when the marker lies past the characters
// examined of its line, which the start need not be known for.
template <class Steps>
inline const uint8_t* LineStartOf(const uint8_t* first, const uint8_t* from, const uint8_t* hit) {
    // Mostly the line's start lies within 16 bytes of its marker: one step finds it, after the
    // last CR in them or at from, whichever is later (a CR before from ends a line before it).
    // A search that stopped at from went on byte by byte after a post line: this takes 11 % off
    // the scan of ordinary logs (postpeak_scan_bench).
    if (hit - first >= 16) {
        if (unsigned ends = Steps::LineEndsBefore(hit)) {
            const uint8_t* start = AfterLineEnd(hit - 16 + byte_search::HighestBit(ends), hit);
            return start > from ? start : from;
        }
        if (hit - 16 <= from) return from;
    }
    // A marker counts within the first 255 characters; a CR LF before the line goes back two more.
    constexpr ptrdiff_t kReach = post_line::kMaxLogLine - post_line::kPostMarker.size() + 2;
    const uint8_t* low = hit - from > kReach ? hit - kReach : from;
    const uint8_t* cr = Steps::LastLineEnd(low, hit);
    const uint8_t* start = cr != nullptr ? AfterLineEnd(cr, hit) : from;
    return start + post_line::kMaxLogLine - post_line::kPostMarker.size() >= hit ? start : nullptr;
}

// Counts the post lines of a block from p, at a line start, to end, and carries the line that
// runs on. Returns whether it counted any, the name of the last in lastName: CurrentBaseName is
// set once per block rather than once per post.
template <class Steps>
inline __attribute__((always_inline)) bool ScanLines(LogText& text, const uint8_t* p,
                                                     const uint8_t* end,
                                                     std::string_view& lastName) {
    constexpr size_t n = post_line::kPostMarker.size();
    constexpr ptrdiff_t kNameAt = n + post_line::kBaseMarker.size();
    Window& window = TheWindow;
    // Kept in registers, where lastName, which may be anywhere, would be stored for every post:
    // 2 % off the scan of ordinary logs.
    std::string_view last;
    const uint8_t* resume = p;  // a line start: of the line after the last post line, or p
    for (const uint8_t* w = p; w < end;) {
        const uint8_t* windowEnd =
            end - w > static_cast<ptrdiff_t>(kScanWindow) ? w + kScanWindow : end;
        FindCandidates<Steps>(window, w, windowEnd, end);
        for (uint64_t chunks = window.chunks; chunks != 0; chunks &= chunks - 1) {
            size_t k = static_cast<size_t>(__builtin_ctzll(chunks));
            for (uint64_t bits = window.candidates[k]; bits != 0; bits &= bits - 1) {
                const uint8_t* hit = w + 64 * k + __builtin_ctzll(bits);
                if (hit < resume || !post_line::MarkerAt(hit)) continue;
                // The hit is its line's first marker.
                const uint8_t* start = LineStartOf<Steps>(p, resume, hit);
                if (start == nullptr) continue;
                // Mostly "posted on " follows the marker at once, with too few characters before
                // the marker to hold another (the name is then what follows it), and the name
                // ends within 32 bytes: one step finds its CR, rather than a search for the line
                // end and the rule for the name. 5 % off the scan of ordinary logs, 6 % off that
                // of post lines alone (postpeak_scan_bench).
                if (hit - start < 9 && end - hit >= kNameAt + 32 &&
                    post_line::BaseMarkerAt(reinterpret_cast<const char*>(hit + n))) {
                    if (unsigned ends = Steps::LineEndsIn32(hit + kNameAt)) {
                        size_t length = static_cast<size_t>(__builtin_ctz(ends));
                        last =
                            std::string_view(reinterpret_cast<const char*>(hit + kNameAt), length);
                        name_lookup::NotePost(last);
                        resume = AfterLineEnd(hit + kNameAt + length, end);
                        continue;
                    }
                }
                const uint8_t* lineEnd = Steps::LineEnd(hit + n, end);
                if (lineEnd == nullptr) {
                    CarryFrom(text, start, end);
                    text.inLine = true;
                    lastName = last;
                    return resume != p;
                }
                last = BaseName(start, hit, lineEnd);
                name_lookup::NotePost(last);
                resume = AfterLineEnd(lineEnd, end);
            }
        }
        w = resume > windowEnd ? resume : windowEnd;  // a post line may run on past the window
    }
    // The line that runs on past the block starts after its last CR, and not before resume.
    const uint8_t* cr = resume < end ? Steps::LastLineEnd(resume, end) : nullptr;
    const uint8_t* lineStart = cr != nullptr ? AfterLineEnd(cr, end) : resume;
    if (lineStart < end) {
        CarryFrom(text, lineStart, end);
        text.inLine = true;
    } else if (end[-1] == '\r') {
        text.skipLineFeed = true;
    }
    lastName = last;
    return resume != p;  // it moves only past a post line
}

bool ScanBlock(LogText& text, const uint8_t* p, const uint8_t* end, std::string_view& lastName) {
    return ScanLines<block_steps::Steps16>(text, p, end, lastName);
}

#if POSTPEAK_HAVE_AVX2
// Flattened, so that the wide steps are inlined where AVX2 is allowed.
__attribute__((target("avx2"), flatten)) bool ScanBlockAvx2(LogText& text, const uint8_t* p,
                                                            const uint8_t* end,
                                                            std::string_view& lastName) {
    return ScanLines<block_steps::Steps32>(text, p, end, lastName);
}
#endif

bool ProcessorHasAvx2() {
#if POSTPEAK_HAVE_AVX2
    __builtin_cpu_init();  // before any constructor of the program's may ask
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

}  // namespace

bool WideSearches = ProcessorHasAvx2();

void StartLogText(LogText& text) {
    text.carry.clear();
    text.carry.reserve(post_line::kMaxLogLine);
    text.inLine = false;
    text.skipLineFeed = false;
    text.ended = false;
}

namespace {

// Text without a byte 26 in [p, end).
void FeedText(LogText& text, const uint8_t* p, const uint8_t* end) {
    if (text.skipLineFeed && p < end) {
        text.skipLineFeed = false;
        if (*p == '\n') ++p;
    }
    if (text.inLine) {
        const uint8_t* cr = Find(p, end, '\r');
        CarryFrom(text, p, cr ? cr : end);
        if (cr == nullptr) return;
        EndCarriedLine(text);
        p = PastLineEnd(text, cr, end);
    }
    if (p == end) return;
    std::string_view lastName;
#if POSTPEAK_HAVE_AVX2
    bool counted =
        WideSearches ? ScanBlockAvx2(text, p, end, lastName) : ScanBlock(text, p, end, lastName);
#else
    bool counted = ScanBlock(text, p, end, lastName);
#endif
    if (counted) post_count::CurrentBaseName.assign(lastName);  // the post count's, once per block
}

}  // namespace

void FeedLogText(LogText& text, const uint8_t* data, size_t size) {
    if (text.ended || size == 0) return;
    const uint8_t* end = data + size;
    if (const uint8_t* mark = Find(data, end, 26)) {
        end = mark;
        text.ended = true;
    }
    FeedText(text, data, end);
}

void FinishLogText(LogText& text) {
    if (text.inLine) EndCarriedLine(text);
    name_index::AddNotedPosts();
}

int OpenLog(host::DosDirectory& directory, host::TextFile& log, const std::string& path,
            uint8_t* buffer, size_t capacity) {
    int code = host::OpenTextForReadingIn(directory, log, path, buffer, capacity);
    if (code == 0) host::AskToReadAhead(log);
    return code;
}

int ScanOpenLog(host::TextFile& log, NextLog& next) {
    static LogText text;
    StartLogText(text);
    for (bool last = false; !last;) {
        const uint8_t* data = nullptr;
        size_t size = 0;
        if (int code = host::ReadTextHeld(log, data, size)) return code;
        last = log.physicalEnd || log.endMark;
        if (last) {
            if (int code = host::CloseText(log)) return code;
            if (next.directory != nullptr) {
                next.tried = true;
                next.code =
                    OpenLog(*next.directory, *next.file, next.path, log.buffer, log.capacity);
                if (next.code != 0) next.failure = host::LastFailure();
            }
        }
        // The held read ends its bytes before a byte 26, and has looked at each while it was
        // fresh in the cache: a second search over the whole part took 5 % of a warm run.
        FeedText(text, data, data + size);
    }
    FinishLogText(text);
    return 0;
}

}  // namespace log_text
