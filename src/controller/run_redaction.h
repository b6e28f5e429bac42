#pragma once

#include <memory>

#include "platform/host.h"
#include "report/redaction.h"

namespace sorrel {

// The redactor of one run, knowing the identities the computer states of itself: its name, the
// user and domain of the process (USERNAME, USERDOMAIN, USERDNSDOMAIN) and the profile folder.
std::shared_ptr<Redactor> make_run_redactor(const platform::Host& host);

}  // namespace sorrel
