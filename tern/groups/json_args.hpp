#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tern/core/invoke.hpp"
#include "tern/core/result.hpp"

namespace tern::groups {

/// The required argument `name` as a list of texts, with the shell's argument error texts.
Result<std::vector<std::string>> required_string_list(const InvokeRequest& request, std::string_view name);

/// The optional argument `name` as a text; absent and null give nullopt.
Result<std::optional<std::string>> optional_string(const InvokeRequest& request, std::string_view name);

/// The optional object argument `name` (absent and null give an empty object).
Result<const Json*> optional_object(const InvokeRequest& request, std::string_view name);

/// `value` as an integer of type `T` from `least` to `most`; nullopt for anything else. Every
/// integer that the groups take is read here: the JSON reader keeps a number of 2^63 or more
/// unsigned, and reading that as signed, or cutting it down to a smaller type, would silently make
/// it another number.
template <std::integral T>
std::optional<T> integer_within(const Json& value, T least = std::numeric_limits<T>::min(),
                                T most = std::numeric_limits<T>::max()) {
  const auto fits = [&](auto n) { return std::cmp_greater_equal(n, least) && std::cmp_less_equal(n, most); };
  if (value.is_number_unsigned()) {
    if (const auto n = value.get<std::uint64_t>(); fits(n)) return static_cast<T>(n);
  } else if (value.is_number_integer()) {
    if (const auto n = value.get<std::int64_t>(); fits(n)) return static_cast<T>(n);
  }
  return std::nullopt;
}

/// Why `integer_within` refused `value`, naming it as it was sent: "invalid value: integer `N`,
/// expected WHAT" for an integer out of range, "invalid type: ..., expected WHAT" for anything else.
std::string integer_refusal(const Json& value, std::string_view expected);

/// The required unsigned integer argument `name`.
Result<std::uint64_t> required_unsigned(const InvokeRequest& request, std::string_view name);

/// "invalid type: FOUND, expected WHAT" as the JSON reader words it.
std::string invalid_type(const Json& found, std::string_view expected);

/// The boolean member `key` of a settings or options object; absent and null give nullopt. The
/// error names the key ("`KEY`: invalid type: ...") and leaves it to the caller to say where.
Result<std::optional<bool>> optional_bool_member(const Json& object, std::string_view key);

/// The member `mode` of an options object as permission bits (0 to 07777); absent and null give
/// nullopt. The error reads "`mode`: invalid type: ...".
Result<std::optional<std::uint32_t>> optional_mode_member(const Json& object);

/// The argument `name`, given as a text or a list of byte values, as bytes; anything else is
/// refused as not being `expected`.
Result<Bytes> bytes_arg(const InvokeRequest& request, std::string_view name, std::string_view expected);

}  // namespace tern::groups
