// A root run has no more rights than the accounts that steer it. The configuration names the
// status files and the bulletin, a status file the board file and the logs: whoever may change
// one of them chooses what the run reads and writes. So a run as root that opens such a file
// belonging to another account takes that account's rights for good before it uses anything the
// file names, as cron does for a user's crontab; from then on it can read and write only what
// that account could. A later steering file of a third account is read with the rights already
// taken, as a run by that account would read it. A run whose steering files are all root's stays
// root.
#pragma once

#include <string>

#include "host/os/file_io.h"

namespace host {

// After a steering file at hostPath was opened, and found to be info: as root, the rights of its
// owner when that is another account. Returns 0, or 5 (noted) when the rights cannot be had.
int TakeRightsOfSteeringFile(const file_io::FileInfo& info, const std::string& hostPath);

// A configuration of root's that its group or others may change steers a root run as they
// please, and is refused (5, noted), as a privileged daemon refuses such a configuration. Returns
// 0 for any other, and for any configuration when the run is not root.
int CheckConfigurationOwner(const file_io::FileInfo& info, const std::string& hostPath);

}  // namespace host
