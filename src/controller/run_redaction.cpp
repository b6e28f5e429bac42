#include "controller/run_redaction.h"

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
  if (const auto profile = facts.environment_variable("USERPROFILE")) {
    redactor.add_identity(IdentityKind::user, platform::last_path_component(*profile));
  }
}

}  // namespace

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

}  // namespace sorrel
