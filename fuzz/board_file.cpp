// MBOARDS.DAT of any size and content under any selection settings: FillBaseTable must fill
// exactly the slots that a hand reading of the records selects, with the names stripped of colour
// codes by a left-to-right model of StripColourCodes, and never fail on a readable file.
//
// Input: byte 0 holds the four area-kind switches, bytes 1 and 2 TOPSL, bytes 3 to 6 the FlagSet
// bits; the rest is the file.
#include <cstdint>
#include <string>
#include <string_view>

#include "bbsdata/base_table.h"
#include "bbsdata/node_status.h"
#include "run/config.h"
#include "support.h"
#include "support/run_end.h"
#include "support/run_error.h"

namespace {

constexpr const char* kTarget = "board_file";

// Byte 3 and the character after it go; a byte 3 at the end goes alone.
std::string ModelStrip(std::string_view text) {
    text = text.substr(0, 255);
    std::string kept;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == 3) {
            ++i;
        } else {
            kept += text[i];
        }
    }
    return kept;
}

void CheckStrip(std::string_view text) {
    std::string stripped = base_table::StripColourCodes(text);
    FUZZ_CHECK(stripped == ModelStrip(text), kTarget, "StripColourCodes differs from the model");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 7) return 0;
    CheckStrip(fuzz_support::AsText(data, size));

    fuzz_support::ResetProgramState();
    RunSettings& s = config::Settings;
    s.USELOCAL = data[0] & 1;
    s.USEECHO = data[0] & 2;
    s.USENET = data[0] & 4;
    s.USEGROUP = data[0] & 8;
    s.TOPSL = static_cast<int16_t>(data[1] | data[2] << 8);
    config::Flags.bits = uint32_t(data[3]) | uint32_t(data[4]) << 8 | uint32_t(data[5]) << 16 |
                         uint32_t(data[6]) << 24;
    const uint8_t* file = data + 7;
    size_t fileSize = size - 7;
    fuzz_support::WriteScratchFile("MBOARDS.DAT", fuzz_support::AsText(file, fileSize));
    node_status::BoardFilePath = fuzz_support::ScratchDirectory() + "MBOARDS.DAT";

    try {
        base_table::FillBaseTable();
    } catch (const RunError& error) {
        fuzz_support::Fail(
            kTarget, "a readable board file ended the run with " + std::to_string(error.code));
    } catch (const RunStop& stop) {
        fuzz_support::Fail(kTarget, "the run stopped with " + std::to_string(stop.exitCode));
    }
    host::CloseRecordFile(base_table::BoardFile);

    size_t records = fileSize / base_table::kBoardRecordSize;
    for (int i = 1; i <= base_table::kBaseSlots; ++i) {
        const BaseSlot& slot = base_table::Slot(i);
        std::string where = "slot " + std::to_string(i) + ": ";
        FUZZ_CHECK(slot.postCount == 0 && slot.recordNumber == i - 1, kTarget,
                   where + "count or record number");
        bool exists = static_cast<size_t>(i) <= records;
        const uint8_t* record = exists ? file + (i - 1) * base_table::kBoardRecordSize : nullptr;
        if (exists) {
            BoardFields fields = base_table::DecodeBoardRecord(record);
            size_t length = std::min<size_t>(record[0], 64);
            std::string_view name(reinterpret_cast<const char*>(record + 1), length);
            FUZZ_CHECK(fields.name == name, kTarget, where + "name is not the field");
            CheckStrip(name);
        }
        uint8_t kind = exists ? record[65] : 0;
        bool kindOn = (kind == 1 && s.USELOCAL) || (kind == 2 && s.USEECHO) ||
                      (kind == 3 && s.USENET) || (kind == 4 && s.USEGROUP);
        bool selected = exists && kindOn && record[201] <= s.TOPSL && record[199] >= 64 &&
                        record[199] <= 95 && ((config::Flags.bits >> (record[199] - 64)) & 1);
        if (selected) {
            std::string name(reinterpret_cast<const char*>(record + 1),
                             std::min<size_t>(record[0], 64));
            FUZZ_CHECK(slot.areaKind == kind, kTarget, where + "area kind");
            FUZZ_CHECK(slot.name == ModelStrip(name).substr(0, 64), kTarget, where + "name");
        } else {
            FUZZ_CHECK(slot.areaKind == 0 && slot.name == base_table::kNotDefinedName, kTarget,
                       where + "filled though not selected");
        }
    }
    return 0;
}
