// A replaced bulletin keeps what the sysop gave the old one beyond its mode and owner: its access
// control list (an account that reads the bulletin through user:NAME:r-- must still read it) and
// its extended attributes in the user namespace, as cp -a and rsync -AX keep them.
#ifndef _WIN32
#include <sys/xattr.h>
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "support/fixture.h"
#include "support/posix_only.h"
#include "support/program_run.h"
#include "support/sample_bbs.h"

namespace {

#ifndef _WIN32
const char* const kAcl = "system.posix_acl_access";

// The value of an attribute, or nullopt-like "(none)" when the file has none of that name.
std::string Attribute(const std::string& path, const char* name) {
    char value[4096];
    ssize_t size = lgetxattr(path.c_str(), name, value, sizeof value);
    if (size < 0) return "(none: " + std::string(std::strerror(errno)) + ")";
    return std::string(value, static_cast<size_t>(size));
}

// Every attribute the bulletin has, by name.
std::map<std::string, std::string> Attributes(const std::string& path) {
    std::map<std::string, std::string> attributes;
    char names[4096];
    ssize_t size = llistxattr(path.c_str(), names, sizeof names);
    for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
        attributes[names + at] = Attribute(path, names + at);
    }
    return attributes;
}

bool Shell(const std::string& command) {
    return std::system((command + " 2>/dev/null").c_str()) == 0;
}
#endif

class BulletinAttributes : public ::testing::Test {
  protected:
    BulletinAttributes() : bbs_(dir_.path()) {
        bbs_.AddNode(1);
        bbs_.SetBoards({{.name = "General"}});
        bbs_.WriteLog(1, 0, {fixture::PostLine("General")});
        bbs_.WriteConfig({1}, {"LASTLOG 0"});
    }

    fixture::TempDir dir_;
    sample_bbs::Bbs bbs_;
};

TEST_F(BulletinAttributes, AreKeptWhenTheBulletinIsReplaced) {
    POSTPEAK_SKIP_ON_WINDOWS("POSIX access lists and extended attributes");
#ifndef _WIN32
    const std::string bulletin = bbs_.BulletinPath();
    // The way the new file is made matters: unnamed, or named where there are no unnamed files.
    for (const char* faults : {"", "create:1:EOPNOTSUPP"}) {
        SCOPED_TRACE(*faults ? "named temporary file" : "unnamed temporary file");
        fixture::WriteFile(bulletin, "last night's bulletin\r\n");
        if (!Shell("setfacl -m u:65534:r--,g:65534:rw- '" + bulletin + "'") ||
            !Shell("setfattr -n user.postpeak.test -v kept '" + bulletin + "'")) {
            std::printf("[ skipped ] setfacl or setfattr does not work in %s\n",
                        dir_.path().c_str());
            GTEST_SKIP() << "setfacl or setfattr does not work in " << dir_.path()
                         << " (a file system without access lists or user attributes)";
        }
        const std::map<std::string, std::string> before = Attributes(bulletin);
        // What the old file had, so that a copy that keeps nothing fails rather than passes.
        ASSERT_EQ(before.count(kAcl), 1u);
        ASSERT_EQ(before.count("user.postpeak.test"), 1u);

        program_run::Options options{.workingDirectory = dir_.path(),
                                     .arguments = {"postpeak.cfg"},
                                     .environment = {{"POSTPEAK_DRIVE_C", dir_ / "c"}}};
        if (*faults) {
            options.binary = POSTPEAK_FAULTS_BINARY;
            options.environment["POSTPEAK_FAULT"] = faults;
        }
        program_run::Outcome outcome = program_run::Run(options);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
        ASSERT_NE(fixture::ReadFile(bulletin), "last night's bulletin\r\n") << "not replaced";
        EXPECT_EQ(Attributes(bulletin), before);
    }
#endif
}

}  // namespace
