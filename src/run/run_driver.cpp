/*
 * Runs the job in one fixed order, with the steps passing their results through state in their own
 * namespaces. RunProgram and CheckProgram both set the configuration's name first and then share
 * ReadAndRank; only RunProgram goes on to write the bulletin.
 */
#include "run/run_driver.h"

#include "bbsdata/base_table.h"
#include "bbsdata/node_status.h"
#include "bulletin/bulletin_writer.h"
#include "bulletin/ranking.h"
#include "counting/log_scanner.h"
#include "run/banner.h"
#include "run/check_report.h"
#include "run/config.h"
#include "run/info_request.h"
#include "run/run_timer.h"

namespace run_driver {

std::string FirstCommandWord(std::string_view tail) {
    size_t start = 0;
    while (start < tail.size() && static_cast<unsigned char>(tail[start]) <= 32) ++start;
    size_t end = start;
    while (end < tail.size() && static_cast<unsigned char>(tail[end]) > 32) ++end;
    // For a blank tail start equals the size, which substr accepts, giving an empty string.
    return std::string(tail.substr(start, end - start)).substr(0, 255);
}

namespace {

// The run's steps up to the ranking; a check notes each node's findings after its scan.
void ReadAndRank(bool checking) {
    run_timer::NoteStartTime();
    banner::ShowBanner();
    config::ReadConfiguration();
    node_status::ReadFirstNodeStatus();
    base_table::FillBaseTable();
    // The first node's status is read before the loop, so the body runs at least once; MoreNodes
    // is tested only after the advance.
    do {
        log_scanner::ScanNodeLogs();
        if (checking) check_report::NoteNode();
        node_status::AdvanceToNextNode();
    } while (node_status::MoreNodes);
    ranking::RankBases();
    base_table::CloseBoardFile();
}

}  // namespace

void RunProgram(std::string_view commandTail) {
    config::ConfigFileName = FirstCommandWord(commandTail);  // the configuration reader's file name
    if (config::ConfigFileName.empty()) banner::ShowUsage();
    // Set before ReadAndRank, which reads the configuration.
    config::OpenAdvice = info_request::MisuseAdvice(commandTail);
    ReadAndRank(false);
    bulletin_writer::WriteBulletin();
}

void CheckProgram(const std::string& configName) {
    // The name is taken whole, so blanks within it stay.
    config::ConfigFileName = configName.substr(0, 255);
    ReadAndRank(true);
}

}  // namespace run_driver
