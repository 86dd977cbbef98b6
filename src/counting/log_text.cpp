#include "counting/log_text.h"

#include <cstring>
#include <string_view>

#include "counting/block_steps.h"
#include "counting/name_index.h"
#include "counting/post_count.h"
#include "counting/post_line.h"

namespace log_text {

namespace {

const uint8_t* Find(const uint8_t* from, const uint8_t* to, uint8_t byte) {
    return static_cast<const uint8_t*>(std::memchr(from, byte, static_cast<size_t>(to - from)));
}

std::string_view View(const uint8_t* from, size_t size) {
    return std::string_view(reinterpret_cast<const char*>(from), size);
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

// Counts the post lines of a block from p, at a line start, to end, and carries the line that
// runs on. Returns whether it counted any, the name of the last in lastName: CurrentBaseName is
// set once per block rather than once per post.
template <class Steps>
inline __attribute__((always_inline)) bool ScanLines(LogText& text, const uint8_t* p,
                                                     const uint8_t* end,
                                                     std::string_view& lastName) {
    bool counted = false;
    const uint8_t* lineStart = p;
    for (;;) {
        const uint8_t* hit = Steps::NextMarker(p, end, lineStart);
        if (hit == nullptr) {
            if (lineStart < end) {
                CarryFrom(text, lineStart, end);
                text.inLine = true;
            } else if (end[-1] == '\r') {
                text.skipLineFeed = true;
            }
            return counted;
        }
        const uint8_t* lineEnd = Steps::LineEnd(hit + post_line::kPostMarker.size(), end);
        if (lineEnd == nullptr) {
            CarryFrom(text, lineStart, end);
            text.inLine = true;
            return counted;
        }
        // The hit is the line's first marker: it counts only within the part examined.
        size_t marker = static_cast<size_t>(hit - lineStart);
        if (marker + post_line::kPostMarker.size() <= post_line::kMaxLogLine) {
            size_t length = static_cast<size_t>(lineEnd - lineStart);
            lastName = post_line::PostName(
                View(lineStart, length < post_line::kMaxLogLine ? length : post_line::kMaxLogLine),
                marker);
            name_index::CountName(lastName);
            counted = true;
        }
        p = PastLineEnd(text, lineEnd, end);
        if (p == end) return counted;
        lineStart = p;
    }
}

// Counts the post lines of a block from p, at a line start, to end, and carries the line that
// runs on. Returns whether it counted any, the name of the last in lastName: CurrentBaseName is
// set once per block rather than once per post.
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

}  // namespace

void StartLogText(LogText& text) {
    text.carry.clear();
    text.carry.reserve(post_line::kMaxLogLine);
    text.inLine = false;
    text.skipLineFeed = false;
    text.ended = false;
}

void FeedLogText(LogText& text, const uint8_t* data, size_t size) {
    if (text.ended || size == 0) return;
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    if (const uint8_t* mark = Find(p, end, 26)) {
        end = mark;
        text.ended = true;
    }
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
    static const bool avx2 = __builtin_cpu_supports("avx2");
    bool counted = avx2 ? ScanBlockAvx2(text, p, end, lastName) : ScanBlock(text, p, end, lastName);
#else
    bool counted = ScanBlock(text, p, end, lastName);
#endif
    if (counted) post_count::CurrentBaseName.assign(lastName);  // the post count's, once per block
}

void FinishLogText(LogText& text) {
    if (text.inLine) EndCarriedLine(text);
}

int ScanOpenLog(host::TextFile& log) {
    static LogText text;
    StartLogText(text);
    for (;;) {
        const uint8_t* data = nullptr;
        size_t size = 0;
        if (int code = host::ReadTextBlock(log, data, size)) return code;
        if (size == 0) break;
        FeedLogText(text, data, size);
        if (text.ended) break;
    }
    FinishLogText(text);
    return 0;
}

}  // namespace log_text
