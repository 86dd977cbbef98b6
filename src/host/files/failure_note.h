// What the host layer last failed at, in words for the sysop: the operation, the DOS path as the
// program used it, the host path it mapped to and the host's reason. A run-time error's code says
// what kind of failure ended the run; this says which file, so that standard error can name it.
#pragma once

#include <string>
#include <string_view>

namespace host {

struct FailureNote {
    int code = 0;           // the run-time error code the operation returned; 0 for none
    std::string operation;  // "opening", "creating", "reading", "writing", "closing", ...
    std::string dosPath;    // as the program used it (code page 437)
    std::string hostPath;   // as far as it could be mapped; empty when it could not be at all
    std::string reason;     // "no directory pod/BULL", "permission denied", ...
};

// Each records a failure in place of the one before and gives back code, so that a failure
// return notes it on its way out. A relative host path is noted from the working directory.
int NoteFailure(int code, std::string_view operation, const std::string& dosPath,
                const std::string& hostPath, const std::string& reason);
// The reason in the host's words for an errno value.
int NoteHostFailure(int code, std::string_view operation, const std::string& dosPath,
                    const std::string& hostPath, int error);
// Completes the note of a lower layer (the path mapping, the checked open), which knows the host
// side but not what the program was doing: when the last note is of this code and names no
// operation or no DOS path yet, it gets what it lacks; otherwise a note of them alone replaces it.
int NoteOperation(int code, std::string_view operation, const std::string& dosPath);

void ClearFailureNote();
const FailureNote& LastFailure();

// "opening C:\POD\X.DAT (host /srv/dos/c/pod/X.DAT: no such file)", in UTF-8; the parenthesis
// holds what is known of the host path and the reason.
std::string FailureText(const FailureNote& note);
// Puts back a note kept from LastFailure, after a lookup that notes what it meets.
void RestoreFailureNote(const FailureNote& note);

}  // namespace host
