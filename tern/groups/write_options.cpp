#include "tern/groups/write_options.hpp"

#include <string>

#include "tern/groups/json_args.hpp"

namespace tern::groups {
namespace {

Result<void> read_bool(const Json& options, const char* key, bool& target) {
  auto found = options.find(key);
  if (found == options.end() || found->is_null()) return {};
  if (!found->is_boolean()) return make_error(std::string("`") + key + "`: " + invalid_type(*found, "a boolean"));
  target = found->get<bool>();
  return {};
}

}  // namespace

Result<WriteOptions> parse_write_options(const Json& options) {
  WriteOptions parsed;
  if (options.is_null()) return parsed;
  if (!options.is_object()) return make_error(invalid_type(options, "a map"));
  for (auto [key, target] : {std::pair{"append", &parsed.append}, std::pair{"create", &parsed.create},
                             std::pair{"createNew", &parsed.create_new}}) {
    if (auto read = read_bool(options, key, *target); !read) return make_error(read.error());
  }
  if (auto mode = options.find("mode"); mode != options.end() && !mode->is_null()) {
    if (!mode->is_number_integer() || mode->get<std::int64_t>() < 0 || mode->get<std::int64_t>() > 07777)
      return make_error("`mode`: " + invalid_type(*mode, "a permission mode"));
    parsed.mode = mode->get<std::uint32_t>();
  }
  if (auto base = options.find("baseDir"); base != options.end() && !base->is_null()) {
    if (!base->is_number_integer()) return make_error("`baseDir`: " + invalid_type(*base, "a base directory code"));
    parsed.base_dir = base->get<std::int64_t>();
  }
  return parsed;
}

Result<WriteOptions> parse_write_options_header(std::optional<std::string_view> header) {
  if (!header || *header == "undefined" || *header == "null" || header->empty()) return WriteOptions{};
  auto options = Json::parse(*header, nullptr, false);
  if (options.is_discarded()) return make_error("the options are not JSON: " + std::string(*header));
  return parse_write_options(options);
}

}  // namespace tern::groups
