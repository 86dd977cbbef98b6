// The account whose rights the run has, and taking another's (steering_rights.h).
#pragma once

#include <cstdint>

namespace host::account {

// Takes the rights of the account user for good, in real, effective and saved identities: its
// group and groups from the password file when the account has an entry there, else group alone
// and no other. Only root can; returns 0 or an errno value, and on a failure the run may have
// given up some of its rights already.
int BecomeAccount(uint32_t user, uint32_t group);

}  // namespace host::account
