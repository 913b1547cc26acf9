#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tern/core/invoke.hpp"
#include "tern/core/json.hpp"
#include "tern/core/result.hpp"

namespace tern {

/// Argument reading with the shell's error texts, so that every command words its argument
/// errors alike: "invalid args `NAME` for command `COMMAND`: REASON".
std::string invalid_args(std::string_view argument, std::string_view command, std::string_view reason);

/// How the JSON reader names a value it did not expect: "integer `5`", "boolean `true`"...
std::string describe_json_value(const Json& value);

// The readers below answer the argument where it lies in the request, never a copy: a value is
// only as large and deep as the request allows, but need not be copied to be read.

/// The required argument `name`, any JSON type; never null.
Result<const Json*> required_arg(const InvokeRequest& request, std::string_view name);

/// The optional argument `name`: absent and null both give a null pointer.
Result<const Json*> optional_arg(const InvokeRequest& request, std::string_view name);

/// The required text argument `name`.
Result<std::string> required_string(const InvokeRequest& request, std::string_view name);

}  // namespace tern
