// The log scan alone, on one log held in memory and fed in blocks of the file buffer's size as
// a read of the file would hand them over: throughput in bytes per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "bbsdata/base_table.h"
#include "counting/log_scanner.h"
#include "counting/log_text.h"
#include "counting/name_index.h"
#include "synthetic_bbs.h"

namespace {

// One day's log of the 500 MB benchmark tree.
constexpr size_t kLogSize = 400 << 10;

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
    const std::string log = synthetic::MakeLog(random, boards, kLogSize, shape, stats);
    FillSlots(boards);
    const auto* bytes = reinterpret_cast<const uint8_t*>(log.data());
    log_text::LogText text;
    for (auto _ : state) {
        log_text::StartLogText(text);
        for (size_t at = 0; at < log.size(); at += log_scanner::kFileTextBufferSize) {
            log_text::FeedLogText(text, bytes + at,
                                  std::min(log_scanner::kFileTextBufferSize, log.size() - at));
        }
        log_text::FinishLogText(text);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(log.size()));
    state.counters["post_lines_%"] =
        100.0 * static_cast<double>(stats.posts) / static_cast<double>(stats.lines);
    state.counters["mean_line"] =
        static_cast<double>(log.size()) / static_cast<double>(stats.lines);
}

}  // namespace

BENCHMARK_CAPTURE(ScanLog, realistic_30pc_posts, synthetic::LogShape{});
BENCHMARK_CAPTURE(ScanLog, post_heavy, synthetic::LogShape{.mix = synthetic::LineMix::PostsOnly});
BENCHMARK_CAPTURE(ScanLog, post_free, synthetic::LogShape{.mix = synthetic::LineMix::NoPosts});
BENCHMARK_CAPTURE(ScanLog, long_lines, synthetic::LogShape{.longLines = true});

BENCHMARK_MAIN();
