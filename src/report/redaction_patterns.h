#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "report/redaction.h"

namespace sorrel {

// What the redactor does with a span found by its shape.
enum class SpanRole : std::uint8_t {
  identity,    // replaced by its token
  kept,        // never changed, and nothing inside it is looked at (GUIDs, versions)
  removed,     // dropped without a token (the credentials of a URL)
  learn_only,  // not replaced here (a larger span covers it), but replaced wherever it stands alone
};

// One piece of text found by its shape: bytes [begin, end) of the text. `learn`: the value is a
// name (not a shape such as an address), to be looked for also where it stands alone.
struct IdentityMatch {
  std::size_t begin;
  std::size_t end;
  IdentityKind kind;
  SpanRole role = SpanRole::identity;
  bool learn = false;
};

// Everything `text` shows by its shape, in linear time. Rules, from the texts the tool collects
// (reports, w32tm and PowerShell answers, registry listings, the product log):
// - e-mail and UPN: local@domain.tld (the local part is learned as a user); "user:password@" of
//   a URL or proxy setting is removed;
// - IPv4: four dotted numbers 0-255 standing alone, except 0.x, 127.x and 255.x, which name
//   nobody, and a version (the word before ends with "version": kept);
// - IPv6 in every textual form (full, "::"-compressed, with an IPv4 tail, upper or lower case),
//   except ::1 and ::;
// - MAC: six two-digit groups joined by "-" or ":", three four-digit groups joined by ".", or
//   twelve hexadecimal digits standing alone;
// - SID: account SIDs S-1-5-21-... and S-1-12-1-... in any case, also before a suffix such as
//   "_Classes" (well-known ones such as S-1-5-18 stay);
// - GUIDs are kept whole, so no address is read into one;
// - user-profile paths: the name after "\Users\" (except Public, Default, All Users);
// - accounts DOMAIN\user (after "for", "user", "account", ..., or with a domain in capitals)
//   and UNC hosts \\HOST\share;
// - labelled values: the computer, user, domain, owner or SSID after its label
//   ("Hostname: PC", "\"CSName\": \"PC\"", "Computer Name . . : PC");
// - device names: the quoted name after "device" and the identifier in brackets after it.
// Matches may overlap; the caller picks.
std::vector<IdentityMatch> find_shapes(std::string_view text);

// Only the identities among find_shapes.
std::vector<IdentityMatch> find_identity_shapes(std::string_view text);

// Whether a name is a common word or built-in name, which is replaced only where it stands as the
// identity (after DOMAIN\, after its label, in a profile path), never as a word in a sentence.
// `folded_name` is case-folded.
bool is_common_word(std::string_view folded_name);

// Names every Windows computer has (SYSTEM, Public, WORKGROUP, ...): never identities.
bool is_builtin_name(std::string_view folded_name);

}  // namespace sorrel
