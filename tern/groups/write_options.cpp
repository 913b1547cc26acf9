/*
 * Turns the page's write options, given as JSON or as header text, into WriteOptions. The header
 * form settles the spellings of "absent" itself and hands parsed JSON to the object form, which
 * stops at the first bad member.
 */
#include "tern/groups/write_options.hpp"

#include <string>

#include "tern/core/request_body.hpp"
#include "tern/groups/json_args.hpp"

namespace tern::groups {

Result<WriteOptions> parse_write_options(const Json& options) {
  WriteOptions parsed;
  if (options.is_null()) return parsed;
  if (!options.is_object()) return make_error(invalid_type(options, "a map"));
  // A missing key keeps its field's default, so `{"append": true}` still leaves `create` true.
  for (auto [key, target] : {std::pair{"append", &parsed.append}, std::pair{"create", &parsed.create},
                             std::pair{"createNew", &parsed.create_new}}) {
    auto given = optional_bool_member(options, key);
    if (!given) return make_error(given.error());
    *target = given->value_or(*target);
  }
  auto mode = optional_mode_member(options);
  if (!mode) return make_error(mode.error());
  parsed.mode = *mode;
  if (auto base = options.find("baseDir"); base != options.end() && !base->is_null()) {
    // A null `baseDir` counts as absent; any other value must fit a signed 64-bit integer, or the
    // whole parse fails.
    parsed.base_dir = integer_within<std::int64_t>(*base);
    if (!parsed.base_dir) return make_error("`baseDir`: " + integer_refusal(*base, "a base directory code"));
  }
  return parsed;
}

Result<WriteOptions> parse_write_options_header(std::optional<std::string_view> header) {
  if (!header || *header == "undefined" || *header == "null" || header->empty()) return WriteOptions{};
  auto options = parse_bounded_json(*header, "the options are not JSON: " + std::string(*header));
  if (!options) return make_error(options.error());
  return parse_write_options(*options);
}

}  // namespace tern::groups
