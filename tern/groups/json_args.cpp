#include "tern/groups/json_args.hpp"

#include "tern/core/args.hpp"

namespace tern::groups {

std::string invalid_type(const Json& found, std::string_view expected) {
  return "invalid type: " + describe_json_value(found) + ", expected " + std::string(expected);
}

Result<std::vector<std::string>> required_string_list(const InvokeRequest& request, std::string_view name) {
  auto value = required_arg(request, name);
  if (!value) return make_error(value.error());
  if (!value->is_array()) return make_error(invalid_args(name, request.command, invalid_type(*value, "a sequence")));
  std::vector<std::string> texts;
  for (const auto& item : *value) {
    if (!item.is_string()) return make_error(invalid_args(name, request.command, invalid_type(item, "a string")));
    texts.push_back(item.get<std::string>());
  }
  return texts;
}

Result<std::optional<std::string>> optional_string(const InvokeRequest& request, std::string_view name) {
  auto value = optional_arg(request, name);
  if (!value) return make_error(value.error());
  if (!*value) return std::optional<std::string>{};
  if (!(*value)->is_string()) return make_error(invalid_args(name, request.command, invalid_type(**value, "a string")));
  return std::optional<std::string>{(*value)->get<std::string>()};
}

Result<Json> optional_object(const InvokeRequest& request, std::string_view name) {
  auto value = optional_arg(request, name);
  if (!value) return make_error(value.error());
  if (!*value) return Json::object();
  if (!(*value)->is_object()) return make_error(invalid_args(name, request.command, invalid_type(**value, "a map")));
  return **value;
}

Result<std::uint64_t> required_unsigned(const InvokeRequest& request, std::string_view name) {
  auto value = required_arg(request, name);
  if (!value) return make_error(value.error());
  if (!value->is_number_unsigned() && !(value->is_number_integer() && value->get<std::int64_t>() >= 0))
    return make_error(invalid_args(name, request.command, invalid_type(*value, "an unsigned integer")));
  return value->get<std::uint64_t>();
}

}  // namespace tern::groups
