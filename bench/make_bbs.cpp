// Writes a large synthetic BBS for the benchmarks: five nodes with a sysop log for each of the
// days 0 to 255, a board file of 300 boards and a configuration that reads all of it.
//
//   postpeak_make_bbs DIR [--size MB] [--seed N] [--long-lines]
//
// DIR stands for drive C: run `POSTPEAK_DRIVE_C=DIR postpeak DIR/POSTPEAK.CFG`.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/fixture.h"
#include "synthetic_bbs.h"

namespace {

constexpr int kNodes = 5;
constexpr int kLastLog = 255;
// Node 5 came on line later: its oldest days have no log.
constexpr int kNode5LastDay = 200;

[[noreturn]] void Usage() {
    std::fprintf(stderr, "usage: postpeak_make_bbs DIR [--size MB] [--seed N] [--long-lines]\n");
    std::exit(2);
}

std::string Config(uint64_t seed) {
    std::string config = "; benchmark tree, seed " + std::to_string(seed) + "\r\n" +
                         "OUTPUTFILE C:\\POD\\DATA\\TOPBASES.BBS\r\n";
    for (int node = 1; node <= kNodes; ++node) {
        config +=
            "NODE" + std::to_string(node) + "BBSDIR C:\\POD\\NODE" + std::to_string(node) + "\r\n";
    }
    // Every board kind and level, all 256 days, and every counted board in the bulletin, so
    // that its hash covers every count. No date line: the bulletin is the same on every run.
    return config +
           "USELOCAL\r\nUSEECHO\r\nUSENET\r\nUSEGROUP\r\nTOPSL 255\r\nFIRSTLOG 0\r\n"
           "LASTLOG 255\r\nNUMBASES 300\r\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) Usage();
    std::string root = argv[1];
    uint64_t sizeMb = 500;
    uint64_t seed = 1;
    synthetic::LogShape shape;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--size" && i + 1 < argc) {
            sizeMb = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--seed" && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--long-lines") {
            shape.longLines = true;
        } else {
            Usage();
        }
    }
    if (sizeMb == 0) Usage();

    synthetic::Random random{seed};
    synthetic::BoardSet boards = synthetic::MakeBoards(random);
    fixture::WriteFile(root + "/POD/DATA/MBOARDS.DAT", fixture::BoardFile(boards.boards));
    for (int node = 1; node <= kNodes; ++node) {
        std::string dir = "C:\\POD\\NODE" + std::to_string(node) + "\\";
        fixture::WriteFile(root + "/POD/NODE" + std::to_string(node) + "/STATUS.DAT",
                           fixture::StatusRecord("C:\\POD\\DATA\\", dir, true));
    }
    fixture::WriteFile(root + "/POSTPEAK.CFG", Config(seed));

    const int logs = 4 * (kLastLog + 1) + (kNode5LastDay + 1);
    const uint64_t perLog = sizeMb * 1000000 / static_cast<uint64_t>(logs);
    uint64_t total = 0;
    synthetic::LogStats stats;
    for (int node = 1; node <= kNodes; ++node) {
        int lastDay = node == kNodes ? kNode5LastDay : kLastLog;
        for (int day = 0; day <= lastDay; ++day) {
            // Days differ in traffic, from half to one and a half times the mean.
            size_t size = perLog / 2 + random.Below(perLog + 1);
            std::string log = synthetic::MakeLog(random, boards, size, shape, stats);
            // Some DOS editors leave an end-of-file mark behind.
            if (day % 17 == 5) log += '\x1A';
            std::string name = day == 0 ? "SYSOP.LOG" : "SYSOP" + std::to_string(day) + ".LOG";
            fixture::WriteFile(root + "/POD/NODE" + std::to_string(node) + "/" + name, log);
            total += log.size();
        }
    }
    std::printf(
        "%s: %d logs, %llu bytes, %llu lines, %.1f %% post lines\n", root.c_str(), logs,
        static_cast<unsigned long long>(total), static_cast<unsigned long long>(stats.lines),
        stats.lines ? 100.0 * static_cast<double>(stats.posts) / static_cast<double>(stats.lines)
                    : 0.0);
    return 0;
}
