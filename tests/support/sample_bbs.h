// A small P.O.D. BBS for whole-run tests, stored the way an emulator's drive C holds it: the host
// tree under <root>/c is all lower case, while STATUS.DAT and the configuration name DOS paths in
// capitals. Node n lives in C:\POD\NODEn\ (host <root>/c/pod/noden/), which is also its log
// directory; MBOARDS.DAT lies in node 1's directory. The program runs with <root> as its working
// directory and POSTPEAK_DRIVE_C set to <root>/c.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/fixture.h"
#include "support/program_run.h"

namespace sample_bbs {

class Bbs {
  public:
    explicit Bbs(std::string root);

    // C:\POD\NODEn\ and where it is on the host.
    static std::string DosDirectory(int node);
    std::string HostDirectory(int node) const;

    // Writes the node's STATUS.DAT, naming the node's own directory as its data directory.
    void AddNode(int node) const;
    // Writes MBOARDS.DAT into node 1's directory.
    void SetBoards(const std::vector<fixture::Board>& boards) const;
    // Writes the node's log of day (SYSOP.LOG for 0, SYSOPn.LOG otherwise) with CR LF line ends,
    // under its lower-case name.
    void WriteLog(int node, int day, const std::vector<std::string>& lines) const;

    // Writes <root>/postpeak.cfg with LF line ends: NODEnBBSDIR for each node given, USEECHO,
    // OUTPUTFILE C:\POD\BULLETIN.TXT, then the extra lines, which come later and so win.
    void WriteConfig(const std::vector<int>& nodes,
                     const std::vector<std::string>& extraLines = {}) const;

    // Runs the program in <root> with drive C mapped; the arguments default to the configuration.
    program_run::Outcome Run(const std::vector<std::string>& arguments = {"postpeak.cfg"}) const;
    // The same for a run that ends in a run-time error, without its five-second pause
    // (program_run::Options::shortPause).
    program_run::Outcome RunWithShortPause(const std::vector<std::string>& arguments = {
                                               "postpeak.cfg"}) const;

    // Where the bulletin of WriteConfig lands on the host.
    std::string BulletinPath() const;
    const std::string& root() const { return root_; }

  private:
    std::string root_;
};

// The post count of every rank line of a bulletin, by the base name shown there (colour codes
// included, as stored in MBOARDS.DAT).
std::map<std::string, int> RankedCounts(const std::string& bulletin);

}  // namespace sample_bbs
