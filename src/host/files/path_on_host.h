// A DOS path shown with where it is on the host, for the warnings that name a directory or a file
// without any failure of their own.
#pragma once

#include <string>

namespace host {

// A DOS directory or file path with what it is on the host: "C:\\POD\\NODE1\\ (host
// /srv/dos/c/pod/node1)", or the reason it maps to nothing there. Notes nothing.
std::string PathOnHost(const std::string& dosPath);

}  // namespace host
