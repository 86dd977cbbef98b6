// The log scan alone, on eight days of logs held in memory and fed in blocks of the file
// buffer's size as a read of the file would hand them over: throughput in bytes per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bbsdata/base_table.h"
#include "counting/log_scanner.h"
#include "counting/log_text.h"
#include "counting/name_index.h"
#include "synthetic_bbs.h"

namespace {

// One day's log of the 500 MB benchmark tree.
constexpr size_t kLogSize = 400 << 10;
// Days of different logs, one after another: scanned again and again, a single log's branches
// would be learnt by the processor as no night's logs are, and the scan would look faster than
// it runs.
constexpr int kLogs = 8;

void FillSlots(const synthetic::BoardSet& boards) {
    for (int i = 1; i <= base_table::kBaseSlots; ++i) {
        BaseSlot& slot = base_table::Slot(i);
        slot.name = i <= synthetic::kBoards ? boards.logNames[static_cast<size_t>(i - 1)]
                                            : base_table::kNotDefinedName;
        slot.postCount = 0;
        slot.areaKind = i <= synthetic::kBoards ? 2 : 0;
        slot.recordNumber = i - 1;
    }
    name_index::BuildNameIndex();
}

void ScanLog(benchmark::State& state, synthetic::LogShape shape) {
    synthetic::Random random{7};
    synthetic::BoardSet boards = synthetic::MakeBoards(random);
    synthetic::LogStats stats;
    std::vector<std::string> logs;
    for (int i = 0; i < kLogs; ++i) {
        logs.push_back(synthetic::MakeLog(random, boards, kLogSize, shape, stats));
    }
    FillSlots(boards);
    log_text::LogText text;
    size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& log : logs) {
            const auto* data = reinterpret_cast<const uint8_t*>(log.data());
            log_text::StartLogText(text);
            for (size_t at = 0; at < log.size(); at += log_scanner::kFileTextBufferSize) {
                log_text::FeedLogText(text, data + at,
                                      std::min(log_scanner::kFileTextBufferSize, log.size() - at));
            }
            log_text::FinishLogText(text);
            bytes += log.size();
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["post_lines_%"] =
        100.0 * static_cast<double>(stats.posts) / static_cast<double>(stats.lines);
    state.counters["mean_line"] =
        static_cast<double>(kLogSize * logs.size()) / static_cast<double>(stats.lines);
}

}  // namespace

BENCHMARK_CAPTURE(ScanLog, realistic_30pc_posts, synthetic::LogShape{});
BENCHMARK_CAPTURE(ScanLog, post_heavy, synthetic::LogShape{.mix = synthetic::LineMix::PostsOnly});
BENCHMARK_CAPTURE(ScanLog, post_free, synthetic::LogShape{.mix = synthetic::LineMix::NoPosts});
BENCHMARK_CAPTURE(ScanLog, long_lines, synthetic::LogShape{.longLines = true});

BENCHMARK_MAIN();
