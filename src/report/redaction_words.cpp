// Names that are words or built into every Windows computer: never identities by themselves.
#include <algorithm>

#include "report/redaction_scan.h"

namespace sorrel {

using redaction_scan::name_in;
using redaction_scan::non_ascii;

// The narrower of the two tests: what it accepts, is_common_word accepts too, but not the reverse.
// "administrator" passes both, while "admin" passes is_common_word alone. Choose between them by
// whether ordinary words should count as well. The argument is handed on as it comes, so folding
// it is up to the caller.
bool is_builtin_name(std::string_view folded_name) {
  // The entries are in lower case, to match folded text. Some accounts stand here both with and
  // without the space, such as "local service" and "localservice", so keep both forms when
  // editing. A name added here also changes the answer of is_common_word, which asks this function
  // first.
  return name_in(folded_name,
                 {"system", "local service", "network service", "localservice", "networkservice", "systemprofile",
                  "public", "default", "workgroup", "nt authority", "builtin", "administrator", "administrators",
                  "guest", "n/a", "defaultuser0", "wdagutilityaccount"});
}

// Accepts three groups: very short ASCII names, the built-in names, and the everyday words listed
// below. A true answer speaks of the text alone: a computer that really is called "laptop" gets
// the same answer as the word in a sentence, so a caller that knows where a name came from has to
// weigh that itself.
bool is_common_word(std::string_view folded_name) {
  // The size is in bytes, not characters. "dc" has two ASCII bytes and is accepted without a look
  // at the lists. "é" also has two bytes in UTF-8, but they are not ASCII, so it goes on to the
  // lists like any longer name: one accented letter or a short name in another script is not
  // dismissed for its length.
  if (folded_name.size() <= 2 &&
      std::all_of(folded_name.begin(), folded_name.end(), [](char c) { return !non_ascii(c); })) {
    // An empty name ends here as well, since all_of holds for an empty range; callers get true for
    // it, not a special case.
    return true;
  }
  // The built-in names are tried first, and the words only when that fails. A word belongs in this
  // list, not the other, when it is ordinary language or a usual role, device or network label
  // that is_builtin_name should still refuse. Each addition has a price: with "sales" here, a user
  // or host of exactly that name counts as a word too. Keep new entries in lower case like the
  // rest.
  return is_builtin_name(folded_name) || name_in(folded_name, {"admin",
                                                               "user",
                                                               "users",
                                                               "test",
                                                               "tester",
                                                               "testing",
                                                               "demo",
                                                               "home",
                                                               "office",
                                                               "laptop",
                                                               "desktop",
                                                               "notebook",
                                                               "computer",
                                                               "workstation",
                                                               "server",
                                                               "client",
                                                               "local",
                                                               "localhost",
                                                               "domain",
                                                               "dev",
                                                               "lab",
                                                               "support",
                                                               "service",
                                                               "services",
                                                               "sales",
                                                               "finance",
                                                               "owner",
                                                               "student",
                                                               "kiosk",
                                                               "windows",
                                                               "microsoft",
                                                               "true",
                                                               "false",
                                                               "enabled",
                                                               "disabled",
                                                               "yes",
                                                               "none",
                                                               "null",
                                                               "unknown",
                                                               "wi-fi",
                                                               "wifi",
                                                               "wlan",
                                                               "ethernet",
                                                               "lan",
                                                               "internet",
                                                               "network",
                                                               "bluetooth",
                                                               "net",
                                                               "web",
                                                               "www",
                                                               "mail",
                                                               "api",
                                                               "proxy",
                                                               "info",
                                                               "sorrel",
                                                               "pc",
                                                               "it",
                                                               "hr",
                                                               "ethernet 2",
                                                               "local area connection",
                                                               "bluetooth network connection",
                                                               "the",
                                                               "and",
                                                               "for",
                                                               "noreply",
                                                               "no-reply",
                                                               "helpdesk",
                                                               "servicedesk",
                                                               "postmaster",
                                                               "webmaster",
                                                               "security",
                                                               "privacy",
                                                               "contact",
                                                               "hello",
                                                               "team",
                                                               "root",
                                                               "operator",
                                                               "backup",
                                                               "scanner",
                                                               "printer"});
}

}  // namespace sorrel
