/*
 * Writes small files of five-byte records and checks counting, seeking, reading and the error
 * codes of the record file operations. Each record repeats one letter, so the text read back shows
 * which record it came from. Codes are compared as plain numbers, which pins the values themselves
 * and not just the names of the constants.
 */
#include "host/files/record_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixture.h"

namespace {

constexpr size_t kSize = 5;

// Record k of a test file: five bytes of the letter 'a' + k.
std::string Records(int count, const std::string& tail = "") {
    // Records(1, "abc") gives "aaaaaabc": one whole record and three bytes of a second.
    std::string bytes;
    for (int k = 0; k < count; ++k) bytes += std::string(kSize, static_cast<char>('a' + k));
    return bytes + tail;
}

// Gives back five characters even when the read fails, so the text means something only when code
// is 0.
std::string ReadOne(host::RecordFile& file, int& code) {
    std::vector<uint8_t> record(kSize, 0);
    code = host::ReadRecord(file, record.data());
    return std::string(record.begin(), record.end());
}

TEST(RecordFile, CountsWholeRecordsOnly) {
    struct CountCase {
        std::string bytes;
        int32_t records;
    };
    // The four-byte tails are one short of a record, the nearest a length comes without counting:
    // 4 bytes give 0 records and 9 give 1.
    const CountCase cases[] = {
        {"", 0}, {"abcd", 0}, {Records(1), 1}, {Records(1, "abcd"), 1}, {Records(3), 3},
    };
    fixture::TempDir dir;
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        fixture::WriteFile(dir / "r.dat", c.bytes);
        // Made anew for each case, so its destructor lets go of the file before the next case
        // rewrites it.
        host::RecordFile file;
        ASSERT_EQ(host::OpenRecordFile(file, dir / "r.dat", kSize), 0);
        // Not a possible count, so an expected 0 must have been written by the call.
        int32_t count = -1;
        ASSERT_EQ(host::RecordCount(file, count), 0);
        EXPECT_EQ(count, c.records);
    }
}

TEST(RecordFile, ReadsByRecordNumberAndOnInSequence) {
    fixture::TempDir dir;
    fixture::WriteFile(dir / "r.dat", Records(3));
    host::RecordFile file;
    ASSERT_EQ(host::OpenRecordFile(file, dir / "r.dat", kSize), 0);
    int code = -1;
    EXPECT_EQ(ReadOne(file, code), "aaaaa");  // an open file starts at record 0
    EXPECT_EQ(code, 0);
    ASSERT_EQ(host::SeekRecord(file, 2), 0);
    EXPECT_EQ(ReadOne(file, code), "ccccc");
    ASSERT_EQ(host::SeekRecord(file, 1), 0);
    EXPECT_EQ(ReadOne(file, code), "bbbbb");
    // No seek before this one: reading record 1 left the file at byte 10, where record 2 starts.
    EXPECT_EQ(ReadOne(file, code), "ccccc");
    EXPECT_EQ(host::CloseRecordFile(file), 0);
}

TEST(RecordFile, ShortReadIsCode100) {
    fixture::TempDir dir;
    fixture::WriteFile(dir / "r.dat", Records(1, "abc"));
    host::RecordFile file;
    ASSERT_EQ(host::OpenRecordFile(file, dir / "r.dat", kSize), 0);
    int code = -1;
    // Seeking to byte 5 of 8 succeeds; only the read finds 3 bytes in place of 5.
    ASSERT_EQ(host::SeekRecord(file, 1), 0);  // the partial record
    ReadOne(file, code);
    EXPECT_EQ(code, 100);
    // Byte 35 lies beyond the end, and seeking there succeeds too; the read then gets nothing and
    // ends in the same code as the partial record.
    ASSERT_EQ(host::SeekRecord(file, 7), 0);  // past the end
    ReadOne(file, code);
    EXPECT_EQ(code, 100);
}

// One file object goes through three failed openings: a missing file gives 2, a missing directory
// on the way 3. It must still count as not open afterwards, so the four operations below each
// return 103.
TEST(RecordFile, OpenFailuresAndClosedFiles) {
    fixture::TempDir dir;
    fixture::MakeDirectories(dir / "sub");
    host::RecordFile file;
    EXPECT_EQ(host::OpenRecordFile(file, dir / "missing.dat", kSize), 2);
    EXPECT_EQ(host::OpenRecordFile(file, dir / "none/r.dat", kSize), 3);
    EXPECT_EQ(host::OpenRecordFile(file, dir / "sub", kSize), 5);  // a directory holds no records

    int32_t count = 0;
    uint8_t record[kSize];
    EXPECT_EQ(host::RecordCount(file, count), 103);
    EXPECT_EQ(host::SeekRecord(file, 0), 103);
    EXPECT_EQ(host::ReadRecord(file, record), 103);
    EXPECT_EQ(host::CloseRecordFile(file), 103);
}

}  // namespace
