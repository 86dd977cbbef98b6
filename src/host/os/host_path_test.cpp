// Joining a name under a host directory: one rule at the root and for the working directory.
#include "host/os/host_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HostPathIn, OneSeparatorBetweenDirectoryAndName) {
    struct Case {
        const char* directory;
        const char* name;
        const char* joined;
    } cases[] = {
        {"/srv/dos/c", "POD", "/srv/dos/c/POD"},
        {"/", "BULLETIN.TXT", "/BULLETIN.TXT"},  // not "//BULLETIN.TXT"
        {"/", ".BULLETIN.TXT.a1b2c3", "/.BULLETIN.TXT.a1b2c3"},
        {"/srv/dos/c/", "POD", "/srv/dos/c/POD"},  // a drive mapped with its trailing "/"
        {"", "POD", "POD"},                        // from the working directory
        {".", "POD", "./POD"},
        {"C:/BBS", "POD", "C:/BBS/POD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::HostPathIn(c.directory, c.name), c.joined) << c.directory << " " << c.name;
    }
}

}  // namespace
