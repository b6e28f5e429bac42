#pragma once

#include <string_view>
#include <vector>

#include "report/redaction.h"

namespace sorrel {

// One piece of personal data found by its shape: bytes [begin, end) of the text.
struct IdentityMatch {
  std::size_t begin;
  std::size_t end;
  IdentityKind kind;
};

// Every identity that `text` (one line or more) shows by its shape. Rules, from the texts the
// tool collects (reports, w32tm and PowerShell answers, the product log):
// - e-mail: local@domain.tld;
// - IPv4: four dotted numbers 0-255 standing alone, except after "v" or the word "version" (a
//   product version such as 4.3.1.207) and except 0.0.0.0, 127.x and 255.x, which name nobody;
// - IPv6: hexadecimal groups with "::" or all eight groups (so 10:40:29 is a time of day and
//   Provider::Send a C++ name), except ::1;
// - MAC: six two-digit hexadecimal groups joined by "-" or ":";
// - SID: account SIDs S-1-5-21-... and S-1-12-1-... (well-known ones such as S-1-5-18 stay);
// - user-profile paths: the name after "\Users\" (except Public, Default, All Users);
// - DOMAIN\user after "for", "user", "account" or "by" (the product log's "succeeded for CONTOSO\jsmith");
// - device names: the quoted name after "device" and the identifier in brackets after it.
// Matches may overlap; the caller picks.
std::vector<IdentityMatch> find_identity_shapes(std::string_view text);

}  // namespace sorrel
