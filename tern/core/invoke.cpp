/*
 * Finds request headers by name and splits command keys into the parts that routing uses.
 */
#include "tern/core/invoke.hpp"

#include <algorithm>
#include <cctype>

namespace tern {

namespace {
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // std::tolower is undefined for negative values, which a plain char may hold, hence the
           // casts.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

std::optional<std::string> InvokeRequest::header(std::string_view name) const {
  // With duplicate headers, the first one wins.
  for (const auto& [key, value] : headers)
    if (equals_ignoring_case(key, name)) return value;
  return std::nullopt;
}

std::optional<CommandKey> parse_command_key(std::string_view key) {
  constexpr std::string_view prefix = "plugin:";
  if (key.empty()) return std::nullopt;
  if (key.substr(0, prefix.size()) != prefix) return CommandKey{"", std::string(key), false};
  auto rest = key.substr(prefix.size());
  // The first bar splits, so `plugin:a|b|c` gives group `a` and command `b|c`; an empty part on
  // either side is refused.
  auto bar = rest.find('|');
  if (bar == std::string_view::npos || bar == 0 || bar + 1 == rest.size()) return std::nullopt;
  return CommandKey{std::string(rest.substr(0, bar)), std::string(rest.substr(bar + 1)), true};
}

}  // namespace tern
