/*
 * Collects the names that identify a computer and its user in one Redactor, then uses it to
 * rewrite the texts of JSON values. make_run_redactor creates that shared object and seeds it from
 * the process environment. gather_identities walks a record and adds what its keys and texts
 * reveal. redacted_value then builds a rewritten copy. A record has to be gathered before it is
 * redacted, because a plain name known only from its field has no shape to be recognised by.
 */
#include "controller/run_redaction.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/paths.h"

namespace sorrel {
namespace {

void seed_from_facts(const platform::SystemFacts& facts, Redactor& redactor) {
  redactor.add_identity(IdentityKind::host, facts.computer_name());
  const auto seed = [&](const char* variable, IdentityKind kind) {
    if (const auto value = facts.environment_variable(variable)) redactor.add_identity(kind, *value);
  };
  seed("COMPUTERNAME", IdentityKind::host);
  seed("USERNAME", IdentityKind::user);
  seed("USERDOMAIN", IdentityKind::domain);
  seed("USERDNSDOMAIN", IdentityKind::domain);
  seed("USERDOMAIN_ROAMINGPROFILE", IdentityKind::domain);
  // The folder name can differ from USERNAME, so it is added as a user name of its own:
  // "C:\Users\jdoe" gives "jdoe".
  if (const auto profile = facts.environment_variable("USERPROFILE")) {
    redactor.add_identity(IdentityKind::user, platform::last_path_component(*profile));
  }
  if (const auto server = facts.environment_variable("LOGONSERVER")) {
    // Drops the leading backslashes, so "\\DC01" is added as "DC01"; a value of backslashes alone
    // adds nothing.
    const std::size_t name = server->find_first_not_of('\\');
    if (name != std::string::npos) redactor.add_identity(IdentityKind::host, server->substr(name));
  }
  // These hold paths rather than bare names, so the redactor searches them instead of taking the
  // whole value as an identity.
  for (const char* variable : {"HOMESHARE", "HOMEPATH", "TEMP", "TMP", "APPDATA", "LOCALAPPDATA", "ONEDRIVE"}) {
    if (const auto value = facts.environment_variable(variable)) redactor.learn(*value);
  }
}

// Lets one spelling in the lists of gather_field match many keys: "DNS-Suffix", "dns_suffix" and
// "DnsSuffix" all become "dnssuffix". Only ASCII capitals are lowered; other bytes pass unchanged.
std::string key_form(std::string_view key) {
  std::string form;
  for (const char c : key) {
    if (c == '_' || c == ' ' || c == '-') continue;
    form += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  return form;
}

// Compares the whole key, so listed names must be written as key_form leaves them: lower case,
// without separators.
bool one_of(const std::string& form, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), form) != names.end();
}

// True for "10.0.19045", false for "19045" (no dot) and "1.2-beta". IPv4 addresses pass too, which
// is why gather_proxy_hosts skips them as host names.
bool is_dotted_number(std::string_view text) {
  return !text.empty() && text.find('.') != std::string_view::npos &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

// "http://svc:pw@proxy.corp.example:3128;<local>;*.corp.example": the hosts and domains named.
void gather_proxy_hosts(std::string_view setting, Redactor& redactor) {
  std::size_t at = 0;
  while (at < setting.size()) {
    const std::size_t end = std::min(setting.find_first_of("; \t,", at), setting.size());
    std::string_view entry = setting.substr(at, end - at);
    at = end + 1;
    // Per-protocol settings look like "http=proxy.corp.example:3128"; only the part after the
    // equals sign names a host.
    if (const std::size_t equals = entry.find('='); equals != std::string_view::npos) entry.remove_prefix(equals + 1);
    if (const std::size_t scheme = entry.find("://"); scheme != std::string_view::npos) entry.remove_prefix(scheme + 3);
    if (const std::size_t credentials = entry.rfind('@'); credentials != std::string_view::npos) {
      entry.remove_prefix(credentials + 1);  // never gathered: they are removed, not mapped
    }
    // The colon is looked for first, so front() is never called on an empty entry. A leading
    // bracket marks an IPv6 literal, whose colons do not introduce a port.
    const bool has_port = entry.find(':') != std::string_view::npos && entry.front() != '[';
    if (has_port) entry = entry.substr(0, entry.find(':'));
    if (const std::size_t slash = entry.find('/'); slash != std::string_view::npos) entry = entry.substr(0, slash);
    bool domain = false;
    while (!entry.empty() && (entry.front() == '*' || entry.front() == '.')) {
      entry.remove_prefix(1);
      domain = true;
    }
    if (entry.empty() || entry.front() == '<' || entry.front() == '[' || is_dotted_number(entry)) continue;
    // A single word counts as a host only with a port: "proxy01:8080" is added, "proxy01" is not.
    if (entry.find('.') == std::string_view::npos && !has_port) continue;  // a word of a sentence
    redactor.add_identity(domain ? IdentityKind::domain : IdentityKind::host, std::string(entry));
    // "proxy.corp.example": the organisation's DNS suffix is named too.
    const std::size_t dot = entry.find('.');
    // Needs a second dot, so "proxy.corp.example" also adds "corp.example", while "corp.example"
    // does not add the bare "example".
    if (!domain && dot != std::string_view::npos && entry.find('.', dot + 1) != std::string_view::npos) {
      redactor.add_identity(IdentityKind::domain, std::string(entry.substr(dot + 1)));
    }
  }
}

// Chooses the kind of identity from the key; the first matching branch wins. `form` and `parent`
// must both have been through key_form. A plain "name" counts as a network name only directly
// under an adapter or wireless entry, since elsewhere it could be anything.
void gather_field(std::string form, const std::string& parent, const std::string& text, Redactor& redactor) {
  if (form == "value") form = parent;  // a registry value's entry: {"value": ..., "type": ...}
  if (one_of(form, {"hostname", "computername", "csname", "dnshostname", "machinename", "computer"})) {
    redactor.add_identity(IdentityKind::host, text);
  } else if (one_of(form, {"username", "registeredowner", "owner", "accountname", "samaccountname",
                           "lastloggedondisplayname"})) {
    // Text like "CORP\jdoe" is not one user name; gather passes the same text to learn, which
    // looks at its shape.
    if (text.find('\\') == std::string::npos) redactor.add_identity(IdentityKind::user, text);
  } else if (one_of(form, {"userdomain", "domain", "dnsdomain", "userdnsdomain", "dnssuffix", "primarydnssuffix",
                           "connectionspecificsuffix", "domainname", "dnsdomainname", "registeredorganization"})) {
    redactor.add_identity(IdentityKind::domain, text);
  } else if (one_of(form, {"ssid", "interfacealias", "profilename"}) ||
             (form == "name" && one_of(parent, {"adapter", "wireless", "wifi", "wlan"}))) {
    redactor.add_identity(IdentityKind::network, text);
  } else if (form.find("proxy") != std::string::npos || one_of(form, {"autoconfigurl", "proxyoverride"})) {
    gather_proxy_hosts(text, redactor);
  } else if ((form.find("version") != std::string::npos || form == "build") && is_dotted_number(text)) {
    redactor.keep(text);
  }
}

// `parent` is the normalised key of the enclosing object. For {"ProxyServer": {"value":
// "proxy01:8080"}} the text arrives with key "value" and parent "proxyserver", which lets
// gather_field treat it as a proxy setting.
void gather(const Value& value, const std::string& key, const std::string& parent, Redactor& redactor, int depth) {
  // Bounds the recursion; texts nested deeper than this are not gathered.
  if (depth > 64) return;
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    gather_field(key_form(key), parent, text, redactor);
    redactor.learn(text);
  } else if (value.is_object()) {
    for (auto entry = value.begin(); entry != value.end(); ++entry) {
      redactor.learn(entry.key());  // a registry listing's value names may hold names too
      gather(entry.value(), entry.key(), key_form(key), redactor, depth + 1);
    }
  } else if (value.is_array()) {
    // Items keep the key and parent of their array, so each string in a "DnsSuffix" list is
    // handled as a DNS suffix.
    for (const Value& item : value) gather(item, key, parent, redactor, depth + 1);
  }
}

}  // namespace

// Never returns null: without facts the redactor starts empty, and if reading them throws, the
// identities added up to then remain.
std::shared_ptr<Redactor> make_run_redactor(const platform::Host& host) {
  auto redactor = std::make_shared<Redactor>();
  if (!host.facts) return redactor;
  try {
    seed_from_facts(*host.facts, *redactor);
  } catch (...) {
    // What the facts could not tell is still found by its shape.
  }
  return redactor;
}

void gather_identities(const Value& record, Redactor& redactor) { gather(record, "", "", redactor, 0); }

// Recurses into objects and arrays and leaves the input untouched; numbers, booleans and nulls are
// returned as they are.
Value redacted_value(const Value& value, Redactor& redactor) {
  if (value.is_string()) return redactor.redact(value.get_ref<const std::string&>());
  if (value.is_object()) {
    Value out = Value::object();
    for (auto entry = value.begin(); entry != value.end(); ++entry)
      out[entry.key()] = redacted_value(entry.value(), redactor);
    return out;
  }
  if (value.is_array()) {
    Value out = Value::array();
    for (const Value& item : value) out.push_back(redacted_value(item, redactor));
    return out;
  }
  return value;
}

}  // namespace sorrel
