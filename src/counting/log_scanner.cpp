#include "counting/log_scanner.h"

#include <array>
#include <cstring>
#include <tuple>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bbsdata/base_table.h"
#include "bbsdata/node_status.h"
#include "counting/progress_meter.h"
#include "run/config.h"
#include "support/colour_writer.h"
#include "support/console.h"
#include "support/run_end.h"
#include "support/run_error.h"

std::string LogFileName(int day) {
    return day == 0 ? std::string("SYSOP.LOG") : "SYSOP" + IntToText(day) + ".LOG";
}

namespace log_scanner {

uint8_t FileTextBuffer[kFileTextBufferSize];
int16_t LogsDone = 0;
int MeterRow = 0;
std::string CurrentLogName;
std::string CurrentBaseName;

namespace {

constexpr size_t kMaxLogLine = 255;
constexpr std::string_view kPostMarker = "   Message ";
constexpr std::string_view kBaseMarker = "posted on ";

const uint8_t* Find(const uint8_t* from, const uint8_t* to, uint8_t byte) {
    return static_cast<const uint8_t*>(std::memchr(from, byte, static_cast<size_t>(to - from)));
}

uint32_t Load32(const void* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

uint64_t Load64(const void* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// "   Message " in two loads that overlap at the 'M'.
bool MarkerAt(const uint8_t* p) {
    static_assert(kPostMarker.size() == 11);
    return Load32(p) == Load32(kPostMarker.data()) &&
           Load64(p + 3) == Load64(kPostMarker.data() + 3);
}

bool BaseMarkerAt(const char* p) {
    static_assert(kBaseMarker.size() == 10);
    return Load64(p) == Load64(kBaseMarker.data()) &&
           Load32(p + 6) == Load32(kBaseMarker.data() + 6);
}

// Just past the CR at cr: an LF right after it, if the block holds it, belongs to the line end.
const uint8_t* AfterLineEnd(const uint8_t* cr, const uint8_t* end) {
    const uint8_t* p = cr + 1;
    return p < end && *p == '\n' ? p + 1 : p;
}

#if defined(__SSE2__)
unsigned HighestBit(unsigned mask) {
    return 31u - static_cast<unsigned>(__builtin_clz(mask));
}

unsigned Matches(const uint8_t* p, __m128i byte) {
    return static_cast<unsigned>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), byte)));
}
#endif

// The searches of the block scan, sixteen bytes a step (byte by byte without SSE2).
struct Steps16 {
    // The next post marker at or after pos, in the line that starts at lineStart; both move
    // along. Without a marker in the block, null, and lineStart is the start of its last line:
    // end when the block ends with a line end. A step tests the first space, the 'M' and the
    // 'g' of sixteen places, which leaves almost none to compare in full but the markers ("Read
    // Message" fails the space). Of the CRs on the way it keeps only the last group, without a
    // branch: line ends come too often and too irregularly to predict.
    static const uint8_t* NextMarker(const uint8_t*& pos, const uint8_t* end,
                                     const uint8_t*& lineStart) {
        constexpr ptrdiff_t n = kPostMarker.size();
#if defined(__SSE2__)
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i space = _mm_set1_epi8(' ');
        const __m128i m = _mm_set1_epi8('M');
        const __m128i g = _mm_set1_epi8('g');
        const uint8_t* crGroup = nullptr;  // the last 16 bytes seen that hold a CR
        unsigned crBits = 0;
        // Markers that start at pos to pos + 15 end by pos + 15 + n; the loads reach pos + 24.
        while (end - pos >= 15 + n) {
            __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pos));
            unsigned ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr)));
            unsigned candidates =
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, space))) &
                Matches(pos + 3, m) & Matches(pos + 8, g);
            while (candidates != 0) {
                unsigned at = static_cast<unsigned>(__builtin_ctz(candidates));
                if (MarkerAt(pos + at)) {
                    unsigned before = ends & ((1u << at) - 1);
                    if (before != 0) {
                        lineStart = AfterLineEnd(pos + HighestBit(before), end);
                    } else if (crGroup != nullptr) {
                        lineStart = AfterLineEnd(crGroup + HighestBit(crBits), end);
                    }
                    return pos + at;
                }
                candidates &= candidates - 1;
            }
            crGroup = ends != 0 ? pos : crGroup;
            crBits = ends != 0 ? ends : crBits;
            pos += 16;
        }
        if (crGroup != nullptr) lineStart = AfterLineEnd(crGroup + HighestBit(crBits), end);
#endif
        for (; pos < end; ++pos) {
            if (*pos == '\r') {
                lineStart = AfterLineEnd(pos, end);
            } else if (end - pos >= n && pos[3] == 'M' && MarkerAt(pos)) {
                return pos;
            }
        }
        return nullptr;
    }

    // The first CR in [p, end), or null.
    static const uint8_t* LineEnd(const uint8_t* p, const uint8_t* end) {
#if defined(__SSE2__)
        const __m128i cr = _mm_set1_epi8('\r');
        for (; end - p >= 16; p += 16) {
            if (unsigned ends = Matches(p, cr)) return p + __builtin_ctz(ends);
        }
#endif
        for (; p < end; ++p) {
            if (*p == '\r') return p;
        }
        return nullptr;
    }
};

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define POSTPEAK_HAVE_AVX2 1
// The same searches thirty-two bytes a step, for processors that have AVX2.
struct Steps32 {
    __attribute__((target("avx2"))) static const uint8_t* NextMarker(const uint8_t*& pos,
                                                                     const uint8_t* end,
                                                                     const uint8_t*& lineStart) {
        constexpr ptrdiff_t n = kPostMarker.size();
        const __m256i cr = _mm256_set1_epi8('\r');
        const __m256i space = _mm256_set1_epi8(' ');
        const __m256i m = _mm256_set1_epi8('M');
        const __m256i g = _mm256_set1_epi8('g');
        const uint8_t* crGroup = nullptr;
        unsigned crBits = 0;
        // Markers that start at pos to pos + 31 end by pos + 31 + n; the loads reach pos + 40.
        while (end - pos >= 31 + n) {
            __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pos));
            __m256i atM = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pos + 3));
            __m256i atG = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pos + 8));
            unsigned ends =
                static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, cr)));
            unsigned candidates = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(
                _mm256_cmpeq_epi8(bytes, space),
                _mm256_and_si256(_mm256_cmpeq_epi8(atM, m), _mm256_cmpeq_epi8(atG, g)))));
            while (candidates != 0) {
                unsigned at = static_cast<unsigned>(__builtin_ctz(candidates));
                if (MarkerAt(pos + at)) {
                    unsigned before = at == 0 ? 0 : ends & (~0u >> (32 - at));
                    if (before != 0) {
                        lineStart = AfterLineEnd(pos + HighestBit(before), end);
                    } else if (crGroup != nullptr) {
                        lineStart = AfterLineEnd(crGroup + HighestBit(crBits), end);
                    }
                    return pos + at;
                }
                candidates &= candidates - 1;
            }
            crGroup = ends != 0 ? pos : crGroup;
            crBits = ends != 0 ? ends : crBits;
            pos += 32;
        }
        if (crGroup != nullptr) lineStart = AfterLineEnd(crGroup + HighestBit(crBits), end);
        // The rest, less than 42 bytes.
        return Steps16::NextMarker(pos, end, lineStart);
    }

    // After a marker the rest of a post line mostly fits in one step.
    __attribute__((target("avx2"))) static const uint8_t* LineEnd(const uint8_t* p,
                                                                  const uint8_t* end) {
        const __m256i cr = _mm256_set1_epi8('\r');
        for (; end - p >= 32; p += 32) {
            __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            unsigned ends =
                static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, cr)));
            if (ends != 0) return p + __builtin_ctz(ends);
        }
        return Steps16::LineEnd(p, end);
    }
};
#endif

// The position of the first "   Message " in a line, or npos. By its 'M', which few characters
// of a log are, where a search by its first character would stop at every space.
size_t FindMarkerIn(std::string_view line) {
    constexpr size_t n = kPostMarker.size();
    if (line.size() < n) return std::string_view::npos;
    const auto* begin = reinterpret_cast<const uint8_t*>(line.data());
    const uint8_t* last = begin + line.size() - n;  // the last place a marker can start
    for (const uint8_t* p = begin + 3; p <= last + 3;) {
        p = static_cast<const uint8_t*>(std::memchr(p, 'M', static_cast<size_t>(last + 4 - p)));
        if (p == nullptr) break;
        if (MarkerAt(p - 3)) return static_cast<size_t>(p - 3 - begin);
        ++p;
    }
    return std::string_view::npos;
}

// The first "posted on " in [from, to), or null; the 'p' and the 'd' sixteen places at a time.
const char* FindBaseMarker(const char* from, const char* to) {
    constexpr ptrdiff_t n = kBaseMarker.size();
    const char* p = from;
#if defined(__SSE2__)
    const __m128i letterP = _mm_set1_epi8('p');
    const __m128i letterD = _mm_set1_epi8('d');
    for (; to - p >= 15 + n; p += 16) {
        const auto* q = reinterpret_cast<const uint8_t*>(p);
        unsigned candidates = Matches(q, letterP) & Matches(q + 5, letterD);
        while (candidates != 0) {
            const char* candidate = p + __builtin_ctz(candidates);
            if (BaseMarkerAt(candidate)) return candidate;
            candidates &= candidates - 1;
        }
    }
#endif
    for (; to - p >= n; ++p) {
        if (*p == 'p' && BaseMarkerAt(p)) return p;
    }
    return nullptr;
}

// The base name of a post line, cut to the characters examined, whose first marker starts at
// marker. "posted on " cannot start within the marker, which holds no 'p', and one that starts
// before it ends at the marker's first space at the latest: only with nine characters or more
// before the marker is there anything to search before it. After it, "posted on " mostly
// follows at once.
std::string_view PostName(std::string_view line, size_t marker) {
    constexpr ptrdiff_t n = kBaseMarker.size();
    const char* begin = line.data();
    const char* end = begin + line.size();
    const char* posted = marker >= 9 ? FindBaseMarker(begin, begin + marker + 1) : nullptr;
    if (posted == nullptr) {
        const char* after = begin + marker + kPostMarker.size();
        posted = end - after >= n && BaseMarkerAt(after) ? after : FindBaseMarker(after, end);
    }
    size_t start = posted == nullptr ? 9 : static_cast<size_t>(posted - begin) + n;
    return start < line.size() ? line.substr(start) : std::string_view();
}

std::string_view View(const uint8_t* from, size_t size) {
    return std::string_view(reinterpret_cast<const char*>(from), size);
}

// The slots of the BaseTable by name, so that a post finds its slots without comparing all 301
// names. It holds a copy of the names it was built from: whoever may have changed the table
// since (the fill, a test, the ranking) makes it check them and rebuild when they differ.
class NameIndex {
  public:
    NameIndex() { buckets_.fill(kEmpty); }

    // Compares every slot's name with the copy; rebuilds on a difference.
    void Refresh() {
        if (built_) {
            bool same = true;
            for (size_t i = 0; i < kSlots && same; ++i) {
                same = base_table::BaseTable[i].name == names_[i];
            }
            if (same) return;
        }
        Build();
    }

    // Adds one to every slot named name; the index must be fresh.
    void Count(std::string_view name) const {
        uint64_t hash = Hash(name);
        for (size_t b = Bucket(hash);; b = (b + 1) & kBucketMask) {
            uint16_t e = buckets_[b];
            if (e == kEmpty) return;
            const Entry& entry = entries_[e];
            if (entry.hash != hash || entry.length != name.size() ||
                !SameBytes(entry.name, name.data(), name.size())) {
                continue;
            }
            for (size_t k = entry.firstSlot; k < entry.firstSlot + entry.slotCount; ++k) {
                BaseSlot& slot = base_table::BaseTable[slots_[k]];
                slot.postCount = static_cast<int32_t>(static_cast<uint32_t>(slot.postCount) + 1u);
            }
            return;
        }
    }

  private:
    static constexpr size_t kSlots = std::tuple_size_v<decltype(base_table::BaseTable)>;
    // So sparse that few lookups probe a second bucket.
    static constexpr int kBucketBits = 12;
    static constexpr size_t kBuckets = size_t{1} << kBucketBits;
    static constexpr size_t kBucketMask = kBuckets - 1;
    static constexpr uint16_t kEmpty = 0xFFFF;

    // One distinct name and the slots that bear it.
    struct Entry {
        uint64_t hash = 0;
        const char* name = nullptr;  // into names_
        size_t length = 0;
        uint16_t firstSlot = 0;  // into slots_
        uint16_t slotCount = 0;
    };

    // Most names are 4 to 16 bytes long: two loads from each, overlapping, rather than a call.
    static bool SameBytes(const char* a, const char* b, size_t n) {
        if (n >= 8 && n <= 16) {
            return Load64(a) == Load64(b) && Load64(a + n - 8) == Load64(b + n - 8);
        }
        if (n >= 4 && n < 8) {
            return Load32(a) == Load32(b) && Load32(a + n - 4) == Load32(b + n - 4);
        }
        return n == 0 || std::memcmp(a, b, n) == 0;  // an empty name may have no bytes at all
    }

    // Head, tail and length: base names differ there; names alike in all three probe further.
    static uint64_t Hash(std::string_view s) {
        size_t n = s.size();
        uint64_t head = 0, tail = 0;
        if (n >= 8) {
            head = Load64(s.data());
            tail = Load64(s.data() + n - 8);
        } else if (n >= 4) {
            head = Load32(s.data());
            tail = Load32(s.data() + n - 4);
        } else {
            for (size_t i = 0; i < n; ++i) {
                head = head << 8 | static_cast<uint8_t>(s[i]);
            }
        }
        return ((head + n) ^ tail * 0x9E3779B97F4A7C15ull) * 0xBF58476D1CE4E5B9ull;
    }

    // The high bits of the product: they depend on all the bits of its factors.
    static size_t Bucket(uint64_t hash) { return static_cast<size_t>(hash >> (64 - kBucketBits)); }

    void Build() {
        buckets_.fill(kEmpty);
        size_t distinct = 0;
        std::array<uint16_t, kSlots> entryOf{};
        for (size_t i = 0; i < kSlots; ++i) {
            names_[i] = base_table::BaseTable[i].name;
            const std::string& name = names_[i];
            uint64_t hash = Hash(name);
            for (size_t b = Bucket(hash);; b = (b + 1) & kBucketMask) {
                uint16_t e = buckets_[b];
                if (e == kEmpty) {
                    e = static_cast<uint16_t>(distinct++);
                    buckets_[b] = e;
                    entries_[e] = Entry{hash, name.data(), name.size(), 0, 0};
                } else if (entries_[e].hash != hash ||
                           name != std::string_view(entries_[e].name, entries_[e].length)) {
                    continue;
                }
                entryOf[i] = e;
                ++entries_[e].slotCount;
                break;
            }
        }
        // The slots of each name side by side, in table order.
        uint16_t next = 0;
        for (size_t e = 0; e < distinct; ++e) {
            entries_[e].firstSlot = next;
            next = static_cast<uint16_t>(next + entries_[e].slotCount);
            entries_[e].slotCount = 0;
        }
        for (size_t i = 0; i < kSlots; ++i) {
            Entry& entry = entries_[entryOf[i]];
            slots_[entry.firstSlot + entry.slotCount++] = static_cast<uint16_t>(i);
        }
        built_ = true;
    }

    bool built_ = false;
    std::array<std::string, kSlots> names_;
    std::array<Entry, kSlots> entries_;
    std::array<uint16_t, kSlots> slots_{};
    std::array<uint16_t, kBuckets> buckets_{};
};

NameIndex Names;

// A line that holds the post marker, first at marker, within its first 255 characters, cut to
// them.
void CountPostLine(std::string_view line, size_t marker) {
    std::string_view name = PostName(line, marker);
    CurrentBaseName.assign(name);
    Names.Count(name);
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
    size_t room = kMaxLogLine - text.carry.size();
    size_t size = static_cast<size_t>(to - from);
    text.carry.append(reinterpret_cast<const char*>(from), size < room ? size : room);
}

void EndCarriedLine(LogText& text) {
    size_t marker = FindMarkerIn(text.carry);
    if (marker != std::string::npos) CountPostLine(text.carry, marker);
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
        const uint8_t* lineEnd = Steps::LineEnd(hit + kPostMarker.size(), end);
        if (lineEnd == nullptr) {
            CarryFrom(text, lineStart, end);
            text.inLine = true;
            return counted;
        }
        // The hit is the line's first marker: it counts only within the part examined.
        size_t marker = static_cast<size_t>(hit - lineStart);
        if (marker + kPostMarker.size() <= kMaxLogLine) {
            size_t length = static_cast<size_t>(lineEnd - lineStart);
            lastName =
                PostName(View(lineStart, length < kMaxLogLine ? length : kMaxLogLine), marker);
            Names.Count(lastName);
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
    return ScanLines<Steps16>(text, p, end, lastName);
}

#if POSTPEAK_HAVE_AVX2
// Flattened, so that the wide steps are inlined where AVX2 is allowed.
__attribute__((target("avx2"), flatten)) bool ScanBlockAvx2(LogText& text, const uint8_t* p,
                                                            const uint8_t* end,
                                                            std::string_view& lastName) {
    return ScanLines<Steps32>(text, p, end, lastName);
}
#endif

}  // namespace

void ScanLogLine(std::string_view line) {
    size_t marker = FindMarkerIn(line);
    if (marker == std::string_view::npos) return;
    Names.Refresh();
    CountPostLine(line, marker);
}

void CountPost() {
    Names.Refresh();
    Names.Count(CurrentBaseName);
}

void StartLogText(LogText& text) {
    text.carry.clear();
    text.carry.reserve(kMaxLogLine);
    text.inLine = false;
    text.skipLineFeed = false;
    text.ended = false;
    text.namesChecked = false;
}

void FeedLogText(LogText& text, const uint8_t* data, size_t size) {
    if (text.ended || size == 0) return;
    if (!text.namesChecked) {
        Names.Refresh();
        text.namesChecked = true;
    }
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
    if (counted) CurrentBaseName.assign(lastName);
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

namespace {

void WriteAt(int column, int row, int colour, const std::string& text) {
    console::MoveCursor(column, row);
    console::SetTextColour(colour);
    console::WriteText(text);
}

std::string Repeat(uint8_t character, size_t count) {
    return std::string(count, static_cast<char>(character));
}

void DrawMeterFrame() {
    const std::string rule16 = Repeat(196, 16);
    // Appended piece by piece: "literal" + std::string trips a false -Wrestrict in GCC 12.
    std::string top = "\xDA";
    top += Repeat(196, 1) + "0%" + rule16 + "50%" + rule16 + "100%" + Repeat(196, 6) + "\xBF";
    WriteAt(16, MeterRow, 12, top);
    WriteAt(16, MeterRow + 1, 12, "\xB3");
    WriteAt(65, MeterRow + 1, 12, "\xB3");
    std::string bottom = "\xC0";
    bottom += Repeat(196, 48) + "\xD9";
    WriteAt(16, MeterRow + 2, 12, bottom);
    WriteAt(67, MeterRow + 1, 31, "Node " + IntToText(node_status::NodeNumber) + " Logs");
}

}  // namespace

void ScanNodeLogs() {
    const RunSettings& s = config::Settings;
    console::SetTextColour(14);
    console::WriteText("[> Node " + IntToText(node_status::NodeNumber) +
                       " SysOp Log path set to \"" + node_status::LogDirectory + "\".");
    NewLine();
    console::WriteText("[> Scanning sysop logs for posts: ");
    NewLine();
    MeterRow = console::CursorRow();
    DrawMeterFrame();

    if (s.LASTLOG < s.FIRSTLOG || s.FIRSTLOG < 0 || s.LASTLOG > 255) {
        console::ClearWindow();
        console::SetTextColour(28);
        console::WriteText("Invalid values!");
        NewLine();
        // Nothing was written, so the batch file that started the run must not see success.
        StopRun(1, "Invalid values!");
    }

    LogsDone = 0;
    for (int day = s.FIRSTLOG; day <= s.LASTLOG; ++day) {
        CurrentLogName = LogFileName(day);
        WriteAt(1, MeterRow + 1, 14, "[> ");
        WriteAt(4, MeterRow + 1, 15, CurrentLogName);
        console::UpdateScreen();

        host::TextFile log;
        bool opened = host::OpenTextForReading(log, node_status::LogDirectory + CurrentLogName,
                                               host::FileKinds::RegularOnly, FileTextBuffer,
                                               kFileTextBufferSize) == 0;
        if (opened) {
            CheckOutcome(ScanOpenLog(log));
            ++LogsDone;
            CheckOutcome(host::CloseText(log));
            WriteAt(18, MeterRow + 1, 11, ProgressBarText(s.LASTLOG, LogsDone));
        } else {
            ++LogsDone;
            WriteAt(18, MeterRow + 1, 11, ProgressBarText(s.LASTLOG, LogsDone));
            NewLine();
            NewLine();
        }
    }
    console::SetTextColour(14);
    console::MoveCursor(79, MeterRow + 2);
    NewLine();
}

}  // namespace log_scanner
