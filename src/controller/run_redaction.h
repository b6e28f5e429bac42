#pragma once

#include <memory>
#include <string>

#include "diagnostics/records.h"
#include "platform/host.h"
#include "report/redaction.h"

namespace sorrel {

// The redactor of one run, knowing the identities the computer states of itself: its name, the
// user and domain of the process (USERNAME, USERDOMAIN, USERDNSDOMAIN), the profile folder and the
// logon server.
std::shared_ptr<Redactor> make_run_redactor(const platform::Host& host);

// Gathers the identities one probe's record holds, before anything of it is written or shown:
// named fields (computer, user, owner, domain and DNS suffix, SSID, adapter, the hosts of proxy
// settings), whatever any text in it shows by its shape (accounts, UNC hosts, addresses, ...), and
// the versions it states, which stay as they are.
void gather_identities(const Value& record, Redactor& redactor);

// The texts of a JSON value with personal data replaced, keys and other values as they are.
Value redacted_value(const Value& value, Redactor& redactor);

}  // namespace sorrel
