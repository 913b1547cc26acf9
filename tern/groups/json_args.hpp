#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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
