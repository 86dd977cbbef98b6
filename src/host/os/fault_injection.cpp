// Faults on demand, for the test build only (POSTPEAK_FAULT_INJECTION). Steered by the environment:
//
//   POSTPEAK_FAULT=write:3:ENOSPC     the 3rd write fails with ENOSPC; several faults may be given,
//                                     separated by commas; the errno by name or number, EIO when
//                                     left out ("read:1")
//   POSTPEAK_FAULT=rename:1:SIGKILL   the 1st rename raises SIGKILL instead (any signal by name:
//                                     SIGINT, SIGTERM, SIGXFSZ...; on Windows what stands for it,
//                                     fault_signals.h); a run that lives on sees the call fail
//                                     with EINTR
//   POSTPEAK_FAULT_LOG=path           appends "op ordinal file" for every operation call, so that a
//                                     test learns every file operation a run makes
//   POSTPEAK_PAUSE_MS=n               pauses last n milliseconds instead of what was asked
//   POSTPEAK_FAULT=write:2:short      the 2nd write writes the first half of its bytes and then
//                                     fails with ENOSPC, as on a disk that fills meanwhile
//   POSTPEAK_FAULT=read:9:hold        the 9th read waits (up to 20 s, less when a signal is
//                                     handled meanwhile or a keyboard break comes) and then goes
//                                     ahead, so that a test can act on a run at that point: resize
//                                     it, stop it, kill it
//
// Ordinals count the calls of each operation from 1, in the order of the run.
#ifndef POSTPEAK_FAULT_INJECTION
#error "fault_injection.cpp belongs to the fault-injection build only"
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/os/fault_seam.h"
#include "host/os/fault_signals.h"
#include "host/os/handle_path.h"
#include "host/os/host_path.h"

namespace host {

namespace {

// The signal of that name (SIGKILL, SIGINT...), 0 for a name the host has none for.
int FaultSignalNamed(std::string_view name) {
    std::span<const FaultSignal> signals = FaultSignals();
    auto found = std::find_if(signals.begin(), signals.end(),
                              [&](const FaultSignal& signal) { return name == signal.name; });
    return found == signals.end() ? 0 : found->value;
}

// In the order of FileOp, so that an operation's number picks its entry.
struct OpName {
    FileOp op;
    const char* name;
};
constexpr OpName kOps[] = {
    {FileOp::Open, "open"},
    {FileOp::Create, "create"},
    {FileOp::Read, "read"},
    {FileOp::Size, "size"},
    {FileOp::Seek, "seek"},
    {FileOp::Write, "write"},
    {FileOp::Flush, "flush"},
    {FileOp::Close, "close"},
    {FileOp::Rename, "rename"},
    {FileOp::List, "list"},
    {FileOp::Permissions, "permissions"},
    {FileOp::Lock, "lock"},
};
constexpr size_t kOpCount = sizeof(kOps) / sizeof(kOps[0]);

struct ErrnoName {
    int value;
    const char* name;
};
constexpr ErrnoName kErrnos[] = {
    {EPERM, "EPERM"},
    {ENOENT, "ENOENT"},
    {EINTR, "EINTR"},
    {EIO, "EIO"},
    {ENXIO, "ENXIO"},
    {EBADF, "EBADF"},
    {EAGAIN, "EAGAIN"},
    {ENOMEM, "ENOMEM"},
    {EACCES, "EACCES"},
    {EBUSY, "EBUSY"},
    {EEXIST, "EEXIST"},
    {EXDEV, "EXDEV"},
    {ENOTDIR, "ENOTDIR"},
    {EISDIR, "EISDIR"},
    {EINVAL, "EINVAL"},
    {ENFILE, "ENFILE"},
    {EMFILE, "EMFILE"},
    {ETXTBSY, "ETXTBSY"},
    {EFBIG, "EFBIG"},
    {ENOSPC, "ENOSPC"},
    {ESPIPE, "ESPIPE"},
    {EROFS, "EROFS"},
    {EPIPE, "EPIPE"},
    {ENAMETOOLONG, "ENAMETOOLONG"},
    {ELOOP, "ELOOP"},
#ifdef EDQUOT
    {EDQUOT, "EDQUOT"},
#endif
    {EWOULDBLOCK, "EWOULDBLOCK"},
    {EOPNOTSUPP, "EOPNOTSUPP"},
    {ENOLCK, "ENOLCK"},
};

struct Fault {
    FileOp op;
    long ordinal;
    int error;
    int signal;  // raised instead, when not 0
};

struct Plan {
    std::vector<Fault> faults;
    std::string logPath;
    long counts[kOpCount] = {};
    int pauseMilliseconds = -1;  // -1: pauses as asked
};

[[noreturn]] void Misuse(const std::string& what) {
    std::string line = "PostPeak fault injection: " + what + "\n";
    (void)std::fputs(line.c_str(), stderr);  // nothing is left to tell of a failure here
    std::_Exit(125);
}

bool ParseNumber(std::string_view text, long& value) {
    if (text.empty() || text.size() > 9) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// In place of an errno: the operation waits, then succeeds.
constexpr int kHold = -1;

int ParseErrno(std::string_view text) {
    if (text == "hold") return kHold;
    if (text == "short") return kShortWrite;
    long number = 0;
    if (ParseNumber(text, number) && number > 0) return static_cast<int>(number);
    const auto* entry = std::find_if(std::begin(kErrnos), std::end(kErrnos),
                                     [&](const ErrnoName& e) { return text == e.name; });
    if (entry != std::end(kErrnos)) return entry->value;
    Misuse("unknown errno \"" + std::string(text) + "\"");
}

Fault ParseFault(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t colon = text.find(':', start);
        parts.push_back(text.substr(start, colon - start));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    if (parts.size() < 2 || parts.size() > 3) {
        Misuse("a fault is op:ordinal[:errno or signal], not \"" + std::string(text) + "\"");
    }
    Fault fault{FileOp::Open, 0, EIO, 0};
    bool known = false;
    for (const OpName& entry : kOps) {
        if (parts[0] == entry.name) {
            fault.op = entry.op;
            known = true;
        }
    }
    if (!known) Misuse("unknown operation \"" + std::string(parts[0]) + "\"");
    if (!ParseNumber(parts[1], fault.ordinal) || fault.ordinal < 1) {
        Misuse("bad ordinal \"" + std::string(parts[1]) + "\"");
    }
    if (parts.size() == 3) {
        if (int signal = FaultSignalNamed(parts[2])) {
            fault.signal = signal;
            fault.error = EINTR;
        } else {
            fault.error = ParseErrno(parts[2]);
        }
        if (fault.error == kShortWrite && fault.op != FileOp::Write) {
            Misuse("only a write can end short, not \"" + std::string(text) + "\"");
        }
    }
    return fault;
}

Plan ReadPlan() {
    Plan plan;
    if (const char* setting = std::getenv("POSTPEAK_FAULT");
        setting != nullptr && setting[0] != '\0') {
        std::string_view text(setting);
        size_t start = 0;
        for (;;) {
            size_t comma = text.find(',', start);
            plan.faults.push_back(ParseFault(text.substr(start, comma - start)));
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
    }
    if (const char* log = std::getenv("POSTPEAK_FAULT_LOG")) plan.logPath = log;
    if (const char* pause = std::getenv("POSTPEAK_PAUSE_MS");
        pause != nullptr && pause[0] != '\0') {
        long value = 0;
        if (!ParseNumber(pause, value)) Misuse("bad POSTPEAK_PAUSE_MS");
        plan.pauseMilliseconds = static_cast<int>(value);
    }
    return plan;
}

Plan& ThePlan() {
    static Plan plan = ReadPlan();
    return plan;
}

// Opened anew for every line, so that no descriptor of ours is held across the run and none of the
// program's own files can land on it.
void Record(const Plan& plan, size_t op, long ordinal, const std::string& subject) {
    std::string line = kOps[op].name;
    line += ' ';
    line += std::to_string(ordinal);
    line += ' ';
    line += subject;
    line += '\n';
    std::FILE* log = std::fopen(plan.logPath.c_str(), "ab");  // "b": no CR added on Windows
    if (log == nullptr) Misuse("cannot open POSTPEAK_FAULT_LOG " + plan.logPath);
    size_t written = std::fwrite(line.data(), 1, line.size(), log);
    if (std::fclose(log) != 0 || written != line.size()) {
        Misuse("cannot write POSTPEAK_FAULT_LOG");
    }
}

template <typename Subject>
int Consult(FileOp op, Subject describe) {
    int savedErrno = errno;
    Plan& plan = ThePlan();
    size_t index = static_cast<size_t>(op);
    long ordinal = ++plan.counts[index];
    if (!plan.logPath.empty()) Record(plan, index, ordinal, describe());
    auto fault = std::find_if(plan.faults.rbegin(), plan.faults.rend(),
                              [&](const Fault& f) { return f.op == op && f.ordinal == ordinal; });
    if (fault != plan.faults.rend() && fault->error == kHold) {
        HoldFaultedCall();
        errno = savedErrno;
        return 0;
    }
    errno = savedErrno;
    if (fault == plan.faults.rend()) return 0;
    if (fault->signal != 0) RaiseFaultSignal(fault->signal);  // a failure to raise: the EINTR
    return fault->error;
}

}  // namespace

int InjectedFault(FileOp op, const std::string& path) {
    return Consult(op, [&] { return path; });
}

int InjectedFault(FileOp op, int directory, const std::string& name) {
    return Consult(op,
                   [&] { return directory < 0 ? name : HostPathIn(HandlePath(directory), name); });
}

int InjectedFault(FileOp op, int fd) {
    return Consult(op, [fd] { return HandlePath(fd); });
}

int PauseMilliseconds(int requested) {
    int pause = ThePlan().pauseMilliseconds;
    return pause < 0 ? requested : pause;
}

void ReloadFaultPlan() {
    ThePlan() = ReadPlan();
}

}  // namespace host
