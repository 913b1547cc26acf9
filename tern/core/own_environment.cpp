#include "tern/core/own_environment.hpp"

#include <glib.h>

#include <algorithm>
#include <mutex>

namespace tern {
namespace {

std::mutex& table_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<OwnVariable>& table() {
  static std::vector<OwnVariable> variables;
  return variables;
}

}  // namespace

void set_own_variable(const char* name, const char* value) {
  std::lock_guard lock(table_mutex());
  auto& variables = table();
  // Setting one twice must not lose the value the person started the process with.
  const bool known = std::ranges::any_of(variables, [name](const OwnVariable& v) { return v.first == name; });
  if (!known) {
    const char* before = g_getenv(name);
    variables.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
  }
  g_setenv(name, value, TRUE);
}

std::vector<OwnVariable> own_variables() {
  std::lock_guard lock(table_mutex());
  return table();
}

}  // namespace tern
