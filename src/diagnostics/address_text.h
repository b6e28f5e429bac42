#pragma once

#include <string_view>

namespace sorrel {

// Dotted-decimal IPv4 ("192.168.1.1") or IPv6 text (RFC 4291 forms, "::" once, an embedded IPv4
// tail allowed), with no zone, prefix, blank or anything else. Only such texts go into command text.
bool is_ipv4_address_text(std::string_view text);
bool is_ipv6_address_text(std::string_view text);
bool is_ip_address_text(std::string_view text);

}  // namespace sorrel
