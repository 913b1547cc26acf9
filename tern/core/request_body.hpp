#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tern/core/invoke.hpp"
#include "tern/core/result.hpp"

namespace tern {

/// The largest request body the bridge reads. A page's storage holds a few million characters, so
/// the largest export or mirror it can write (at most three bytes of UTF-8 per character) stays
/// well below this.
inline constexpr std::size_t max_request_body_bytes = 64 * 1024 * 1024;

/// The deepest nesting of arrays and objects the bridge takes in JSON from the page. Arguments
/// nest a few levels; the bound keeps every reader and copy of a value far from the stack's end.
inline constexpr std::size_t max_json_depth = 128;

/// "the request body is larger than 64 MiB"
std::string body_too_large_text();

/// "the request is nested deeper than 128 levels"
std::string too_deep_text();

/// Whether JSON text nests arrays and objects deeper than `limit`, found without parsing it.
bool nested_deeper_than(std::string_view text, std::size_t limit);

/// JSON text from the page as a value: refused with `too_deep_text()` when nested deeper than
/// `max_json_depth`, with `not_json` when it is no JSON.
Result<Json> parse_bounded_json(std::string_view text, std::string_view not_json);

/// A request body as the command handlers get it: raw bytes for `application/octet-stream`, an
/// empty object for no body, the parsed JSON otherwise; refused beyond the limits above.
Result<InvokeBody> request_body(Bytes body, std::string_view content_type);

}  // namespace tern
