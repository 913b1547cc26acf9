/*
 * Turns the bytes of a request into raw bytes or a JSON value. Size is checked first, then the
 * content type, then nesting depth, and only then does the JSON parser run.
 */
#include "tern/core/request_body.hpp"

namespace tern {

std::string body_too_large_text() {
  // Whole division: 67108864 / 1048576 gives 64, so a limit that is no whole number of MiB would
  // be shown rounded down.
  return "the request body is larger than " + std::to_string(max_request_body_bytes / (1024 * 1024)) + " MiB";
}

std::string too_deep_text() {
  return "the request is nested deeper than " + std::to_string(max_json_depth) + " levels";
}

bool nested_deeper_than(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // A stray closing bracket is ignored at depth 0, because the unsigned count would wrap to a
      // huge value.
      --depth;
    }
  }
  return false;
}

Result<Json> parse_bounded_json(std::string_view text, std::string_view not_json) {
  // Checked before parsing, so that no value deeper than the bound is ever built.
  if (nested_deeper_than(text, max_json_depth)) return make_error(too_deep_text());
  // With exceptions off, malformed text comes back as a discarded value.
  Json parsed = Json::parse(text, nullptr, false);
  if (parsed.is_discarded()) return make_error(std::string(not_json));
  return parsed;
}

Result<InvokeBody> request_body(Bytes body, std::string_view content_type) {
  if (body.size() > max_request_body_bytes) return make_error(body_too_large_text());
  // A prefix match also accepts parameters after the type. It precedes the empty check, so an
  // empty byte body stays bytes.
  if (content_type.starts_with("application/octet-stream")) return InvokeBody(std::move(body));
  if (body.empty()) return InvokeBody(Json::object());
  const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
  auto parsed = parse_bounded_json(text, "the request body is not valid JSON");
  if (!parsed) return make_error(parsed.error());
  return InvokeBody(std::move(*parsed));
}

}  // namespace tern
