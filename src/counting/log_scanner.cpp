#include "counting/log_scanner.h"

#include <array>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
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

const uint8_t* FindLast(const uint8_t* from, const uint8_t* to, uint8_t byte) {
    return static_cast<const uint8_t*>(memrchr(from, byte, static_cast<size_t>(to - from)));
}

bool MarkerAt(const uint8_t* p) {
    return std::memcmp(p, kPostMarker.data(), kPostMarker.size()) == 0;
}

// The first "   Message " in [from, to). The 'M' and the 'g' of the word are rare enough in a
// log that testing both, sixteen positions at a time, leaves few places to compare in full.
const uint8_t* FindMarker(const uint8_t* from, const uint8_t* to) {
    constexpr size_t n = kPostMarker.size();
    const uint8_t* p = from;
#if defined(__SSE2__)
    const __m128i m = _mm_set1_epi8('M');
    const __m128i g = _mm_set1_epi8('g');
    // Sixteen candidate starts, whose markers end at most at p + 15 + n; the loads reach p + 24.
    while (to - p >= static_cast<ptrdiff_t>(15 + n)) {
        __m128i atM = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3));
        __m128i atG = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(atM, m), _mm_cmpeq_epi8(atG, g))));
        while (mask != 0) {
            const uint8_t* candidate = p + __builtin_ctz(mask);
            if (MarkerAt(candidate)) return candidate;
            mask &= mask - 1;
        }
        p += 16;
    }
#endif
    for (; to - p >= static_cast<ptrdiff_t>(n); ++p) {
        if (p[3] == 'M' && MarkerAt(p)) return p;
    }
    return nullptr;
}

// The first "posted on " in a line, or null.
const char* FindBaseMarker(const char* from, const char* to) {
    constexpr size_t n = kBaseMarker.size();
    while (to - from >= static_cast<ptrdiff_t>(n)) {
        const char* p = static_cast<const char*>(
            std::memchr(from, 'p', static_cast<size_t>(to - from) - n + 1));
        if (p == nullptr) return nullptr;
        if (std::memcmp(p, kBaseMarker.data(), n) == 0) return p;
        from = p + 1;
    }
    return nullptr;
}

std::string_view View(const uint8_t* from, size_t size) {
    return std::string_view(reinterpret_cast<const char*>(from), size);
}

// The slots of the BaseTable by name, so that a post finds its slots without comparing all 301
// names. It holds a copy of the names it was built from: whoever may have changed the table
// since (the fill, a test, the ranking) makes it check them and rebuild when they differ.
class NameIndex {
  public:
    NameIndex() { buckets_.fill(-1); }

    // Compares every slot's name with the copy; rebuilds on a difference.
    void Refresh() {
        if (built_) {
            bool same = true;
            for (size_t i = 0; i < base_table::BaseTable.size() && same; ++i) {
                same = base_table::BaseTable[i].name == names_[i];
            }
            if (same) return;
        }
        Build();
    }

    // Adds one to every slot named name; the index must be fresh.
    void Count(std::string_view name) const {
        uint64_t hash = Hash(name);
        for (size_t b = hash & kBucketMask;; b = (b + 1) & kBucketMask) {
            int16_t e = buckets_[b];
            if (e < 0) return;
            const Entry& entry = entries_[static_cast<size_t>(e)];
            if (entry.hash != hash || names_[slots_[entry.firstSlot]] != name) continue;
            for (size_t k = entry.firstSlot; k < entry.firstSlot + entry.slotCount; ++k) {
                BaseSlot& slot = base_table::BaseTable[slots_[k]];
                slot.postCount = static_cast<int32_t>(static_cast<uint32_t>(slot.postCount) + 1u);
            }
            return;
        }
    }

  private:
    static constexpr size_t kBuckets = 1024;  // a power of two, over three times the slots
    static constexpr size_t kBucketMask = kBuckets - 1;

    struct Entry {
        uint64_t hash = 0;
        uint16_t firstSlot = 0;  // into slots_
        uint16_t slotCount = 0;
    };

    static uint64_t Load(const char* p, size_t n) {
        uint64_t v = 0;
        std::memcpy(&v, p, n);
        return v;
    }

    // Head, tail and length: base names differ there. Names alike in both only probe further.
    static uint64_t Hash(std::string_view s) {
        size_t n = s.size();
        uint64_t head = Load(s.data(), n < 8 ? n : 8);
        uint64_t tail = n > 8 ? Load(s.data() + n - (n < 16 ? n - 8 : 8), n < 16 ? n - 8 : 8) : 0;
        uint64_t h = (head ^ (n * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
        h ^= (tail + (h >> 29)) * 0x94D049BB133111EBull;
        return h ^ (h >> 32);
    }

    void Build() {
        constexpr size_t kSlots = base_table::BaseTable.size();
        entries_.clear();
        buckets_.fill(-1);
        std::array<uint16_t, kSlots> entryOf{};
        for (size_t i = 0; i < kSlots; ++i) {
            names_[i] = base_table::BaseTable[i].name;
            uint64_t hash = Hash(names_[i]);
            size_t b = hash & kBucketMask;
            for (;; b = (b + 1) & kBucketMask) {
                int16_t e = buckets_[b];
                if (e < 0) {
                    buckets_[b] = static_cast<int16_t>(entries_.size());
                    entryOf[i] = static_cast<uint16_t>(entries_.size());
                    entries_.push_back(Entry{hash, static_cast<uint16_t>(i), 0});
                    break;
                }
                const Entry& entry = entries_[static_cast<size_t>(e)];
                // While building, firstSlot is still the slot that brought the name in.
                if (entry.hash == hash && names_[entry.firstSlot] == names_[i]) {
                    entryOf[i] = static_cast<uint16_t>(e);
                    break;
                }
            }
        }
        // The slots of each name side by side, in table order.
        for (size_t i = 0; i < kSlots; ++i) ++entries_[entryOf[i]].slotCount;
        uint16_t next = 0;
        for (Entry& entry : entries_) {
            entry.firstSlot = next;
            next = static_cast<uint16_t>(next + entry.slotCount);
            entry.slotCount = 0;
        }
        for (size_t i = 0; i < kSlots; ++i) {
            Entry& entry = entries_[entryOf[i]];
            slots_[entry.firstSlot + entry.slotCount++] = static_cast<uint16_t>(i);
        }
        built_ = true;
    }

    bool built_ = false;
    std::array<std::string, kBaseSlots> names_;
    std::array<uint16_t, kBaseSlots> slots_{};
    std::vector<Entry> entries_;
    std::array<int16_t, kBuckets> buckets_{};
};

NameIndex Names;

// A line known to hold the post marker within its first 255 characters, cut to them.
void CountPostLine(std::string_view line) {
    const char* begin = line.data();
    const char* end = begin + line.size();
    const char* posted = FindBaseMarker(begin, end);
    size_t start = posted == nullptr ? 9 : static_cast<size_t>(posted - begin) + kBaseMarker.size();
    if (start < line.size()) {
        CurrentBaseName.assign(line.substr(start));
    } else {
        CurrentBaseName.clear();
    }
    Names.Count(CurrentBaseName);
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
    if (text.carry.find(kPostMarker) != std::string::npos) CountPostLine(text.carry);
    text.carry.clear();
    text.inLine = false;
}

}  // namespace

void ScanLogLine(std::string_view line) {
    if (line.find(kPostMarker) == std::string_view::npos) return;
    Names.Refresh();
    CountPostLine(line);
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
    // p is at the start of a line. Lines without the marker cost nothing beyond the search.
    while (p < end) {
        const uint8_t* hit = FindMarker(p, end);
        if (hit == nullptr) {
            const uint8_t* cr = FindLast(p, end, '\r');
            const uint8_t* lineStart = cr ? PastLineEnd(text, cr, end) : p;
            if (lineStart < end) {
                CarryFrom(text, lineStart, end);
                text.inLine = true;
            }
            return;
        }
        const uint8_t* cr = FindLast(p, hit, '\r');
        const uint8_t* lineStart = cr ? cr + 1 : p;
        if (cr && *lineStart == '\n') ++lineStart;
        const uint8_t* lineEnd = Find(hit, end, '\r');
        if (lineEnd == nullptr) {
            CarryFrom(text, lineStart, end);
            text.inLine = true;
            return;
        }
        // The hit is the line's first marker: it counts only within the part examined.
        size_t length = static_cast<size_t>(lineEnd - lineStart);
        if (static_cast<size_t>(hit - lineStart) + kPostMarker.size() <= kMaxLogLine) {
            CountPostLine(View(lineStart, length < kMaxLogLine ? length : kMaxLogLine));
        }
        p = PastLineEnd(text, lineEnd, end);
    }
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
