#include "host/files/failure_note.h"

#include <algorithm>

#include "host/os/file_io.h"
#include "host/os/host_path.h"
#include "host/os/host_reason.h"
#include "host/screen/cp437.h"

namespace host {

namespace {

FailureNote last;

// Under cron the working directory is nowhere to be seen, so a path from it is shown whole.
std::string FromWorkingDirectory(const std::string& hostPath) {
    if (hostPath.empty() || IsAbsoluteHostPath(hostPath)) return hostPath;
    std::string directory;
    if (file_io::WorkingDirectory(directory) != 0) return hostPath;
    if (hostPath == ".") return directory;
    return HostPathIn(directory, hostPath);
}

// Host names are shown as their bytes are, but a control character (an escape sequence in a
// directory's name) must not reach the sysop's terminal.
std::string Printable(std::string text) {
    std::replace_if(
        text.begin(), text.end(),
        [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }, '?');
    return text;
}

// The host path in the host's own form (Windows shows "\" where the program joined paths with
// "/"); the reason as it was worded, its paths already so.
std::string HostPart(const std::string& hostPath, const std::string& reason) {
    std::string part;
    if (!hostPath.empty()) part = "host " + ShownHostText(Printable(hostPath));
    if (!reason.empty()) part += (part.empty() ? "" : ": ") + Printable(reason);
    return part.empty() ? part : " (" + part + ")";
}

}  // namespace

int NoteFailure(int code, std::string_view operation, const std::string& dosPath,
                const std::string& hostPath, const std::string& reason) {
    last =
        FailureNote{code, std::string(operation), dosPath, FromWorkingDirectory(hostPath), reason};
    return code;
}

int NoteHostFailure(int code, std::string_view operation, const std::string& dosPath,
                    const std::string& hostPath, int error) {
    return NoteFailure(code, operation, dosPath, hostPath, HostReason(error));
}

int NoteOperation(int code, std::string_view operation, const std::string& dosPath) {
    if (last.code == code && (last.operation.empty() || last.dosPath.empty())) {
        if (last.operation.empty()) last.operation = operation;
        if (last.dosPath.empty()) last.dosPath = dosPath;
        return code;
    }
    return NoteFailure(code, operation, dosPath, "", "");
}

void ClearFailureNote() {
    last = FailureNote{};
}

const FailureNote& LastFailure() {
    return last;
}

std::string FailureText(const FailureNote& note) {
    std::string text = note.operation;
    if (!note.dosPath.empty()) text += (text.empty() ? "" : " ") + Cp437Text(note.dosPath);
    return text + HostPart(note.hostPath, note.reason);
}

void RestoreFailureNote(const FailureNote& note) {
    last = note;
}

}  // namespace host
