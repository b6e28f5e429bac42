/*
 * Runs the shape finders over a text and holds two of them, those built round "://" and "@". The
 * text is lowered and marked once, and this must come first, since the finders start from the
 * marked offsets. They all append to one list, which is therefore ordered by finder and not by
 * position, and one piece of text may appear in it more than once.
 */
#include "report/redaction_patterns.h"

#include "report/redaction_scan.h"

namespace sorrel {
namespace shapes {
namespace {

bool local_byte(char c) { return name_byte(c) || c == '%' || c == '+' || c == '\''; }
// Narrower than name_byte: "_" and "$" end a domain.
bool domain_byte(char c) { return non_ascii(c) || is_ascii_letter(c) || is_digit(c) || c == '-' || c == '.'; }

}  // namespace

void find_url_credentials(Scan& scan) {
  const std::string_view text = scan.text;
  for (const std::size_t at : scan.marks.punctuation) {
    if (text.compare(at, 3, "://") != 0) continue;
    const std::size_t begin = at + 3;
    std::size_t end = begin;
    // The limit bounds the work for each "://". A "/" stops the search too, so an "@" further on
    // in the path is not taken for the end of credentials.
    while (end < text.size() && end - begin < 512) {
      const char c = text[end];
      if (c == '/' || c == '?' || c == '#' || c == '@' || c == '\\' || c == ' ' || c == '\t' || c == '\r' ||
          c == '\n' || c == '"' || c == '\'' || c == '<' || c == '>') {
        break;
      }
      ++end;
    }
    if (end < text.size() && text[end] == '@' && end > begin)
      scan.out.push_back({begin, end + 1, IdentityKind::user, SpanRole::removed});
  }
}

void find_emails(Scan& scan) {
  const std::string_view text = scan.text;
  for (const std::size_t at : scan.marks.at_signs) {
    std::size_t begin = at;
    while (begin > 0 && local_byte(text[begin - 1])) --begin;
    // "svc:Passw0rd@proxy:3128": a proxy setting's credentials, not an address; a password may
    // hold any character but a space or a quote.
    std::size_t token = at;
    while (token > 0 && at - token < 256) {
      const char c = text[token - 1];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '"' || c == '\'' || c == '<' || c == '>' ||
          c == ';' || c == ',' || c == '=' || c == '/' || c == '@' || c == '(' || c == '[') {
        break;
      }
      --token;
    }
    // Only between the token's start and the "@": a search past it makes many "@" quadratic.
    if (const std::size_t colon = text.substr(token, at - token).find(':'); colon != npos && colon > 0) {
      // `colon` counts from `token`, so it is also the length of the part before it.
      const std::string_view user = text.substr(token, colon);
      const std::string_view scheme = scan.lowered.substr(token, colon);
      const bool address_scheme = scheme == "mailto" || scheme == "sip" || scheme == "sips" || scheme == "smtp";
      if (!address_scheme && std::all_of(user.begin(), user.end(), local_byte)) {
        scan.out.push_back({token, at + 1, IdentityKind::user, SpanRole::removed});
        continue;
      }
    }
    std::size_t end = at + 1;
    while (end < text.size() && domain_byte(text[end])) ++end;
    while (end > at + 1 && (text[end - 1] == '.' || text[end - 1] == '-')) --end;  // sentence end
    while (begin < at && (text[begin] == '.' || text[begin] == '\'')) ++begin;
    const std::string_view domain = text.substr(at + 1, end - at - 1);
    const std::size_t dot = domain.rfind('.');
    // The domain needs a dot with something on both sides: "example.org" passes, "localhost" does
    // not.
    if (begin == at || dot == npos || dot == 0 || dot + 2 > domain.size()) continue;
    scan.out.push_back({begin, end, IdentityKind::email});
    // The local part lies inside the e-mail's span, so it is only learned here, for the places
    // where it stands alone.
    scan.out.push_back({begin, at, IdentityKind::user, SpanRole::learn_only, true});
  }
}

}  // namespace shapes

// `lowered` and `marks` must come from this same `text`, as the finders use one offset in all of
// them. `found` is emptied first, so a caller can use it again.
void shapes::find_shapes(std::string_view text, std::string_view lowered, const Marks& marks, Matches& found) {
  found.clear();
  make_room(found, text.size() / 16);
  Scan scan{text, lowered, marks, found};
  find_url_credentials(scan);
  find_emails(scan);
  find_sids(scan);
  find_addresses(scan);
  find_profile_users(scan);
  find_accounts_and_unc_hosts(scan);
  find_labelled_values(scan);
  find_devices(scan);
}

// The lowered copy and the marks live only for this call; the matches hold offsets into `text`, so
// they outlast both.
std::vector<IdentityMatch> find_shapes(std::string_view text) {
  std::string lowered(text.size(), '\0');
  shapes::Marks marks;
  shapes::lower_and_mark(text, lowered.data(), marks);
  shapes::Matches found;
  shapes::find_shapes(text, lowered, marks, found);
  return {found.begin(), found.end()};
}

std::vector<IdentityMatch> find_identity_shapes(std::string_view text) {
  std::vector<IdentityMatch> shapes = find_shapes(text);
  std::erase_if(shapes, [](const IdentityMatch& match) { return match.role != SpanRole::identity; });
  return shapes;
}

}  // namespace sorrel
