#include "host/screen/safe_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const char* name;
    std::string text;
    std::string inUtf8;
    std::string elsewhere;  // outside a UTF-8 terminal
};

const Case kCases[] = {
    {"PlainAscii", "host /srv/dos/c/pod: no such file", "host /srv/dos/c/pod: no such file",
     "host /srv/dos/c/pod: no such file"},
    {"C0AndDel", "a\x1b[2Jb\x07\x7f\tc", "a?[2Jb???c", "a?[2Jb???c"},
    // The 8-bit CSI as a byte of its own, and as the character U+009B.
    {"C1",
     "a\x9b"
     "2Jb\xc2\x9b"
     "2J\xc2\x80\xc2\x9f",
     "a?2Jb?2J??", "a?2Jb?2J??"},
    {"NoUtf8", "\xff\xfe\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80", "???????????", "???????????"},
    {"CutShort", "x\xe2\x94", "x??", "x??"},
    // What UTF-8 a terminal shows stays in a UTF-8 one; one character is one "?" elsewhere.
    {"Letters", "caf\xc3\xa9 \xe2\x94\x80 \xf0\x9f\x98\x80 \xc2\xa0",
     "caf\xc3\xa9 \xe2\x94\x80 \xf0\x9f\x98\x80 \xc2\xa0", "caf? ? ? ?"},
};

TEST(SafeText, ShowsEveryControlAndStrayByteAsAQuestionMark) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(host::SafeText(c.text, true), c.inUtf8);
        EXPECT_EQ(host::SafeText(c.text, false), c.elsewhere);
    }
}

}  // namespace
