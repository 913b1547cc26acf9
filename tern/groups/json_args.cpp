/*
 * Turns the JSON arguments of a request into typed values, or into an error that names the
 * argument and command. The argument readers fetch the value, check its kind and convert it; the
 * member readers do the same for a key inside an object that was already fetched, and name just
 * the key. Optional readers keep absent apart from wrong: absent is a normal result, a wrong kind
 * is an error.
 */
#include "tern/groups/json_args.hpp"

#include "tern/core/args.hpp"

namespace tern::groups {

std::string invalid_type(const Json& found, std::string_view expected) {
  return "invalid type: " + describe_json_value(found) + ", expected " + std::string(expected);
}

// Tells a wrong kind from a wrong size: 1.5 is an invalid type, while a whole number outside the
// wanted range is an invalid value.
std::string integer_refusal(const Json& value, std::string_view expected) {
  if (!value.is_number_integer()) return invalid_type(value, expected);
  return "invalid value: " + describe_json_value(value) + ", expected " + std::string(expected);
}

Result<std::vector<std::string>> required_string_list(const InvokeRequest& request, std::string_view name) {
  auto value = required_arg(request, name);
  if (!value) return make_error(value.error());
  const Json& list = **value;
  if (!list.is_array()) return make_error(invalid_args(name, request.command, invalid_type(list, "a sequence")));
  std::vector<std::string> texts;
  // One item that is not a string refuses the whole list; an empty list is accepted.
  for (const auto& item : list) {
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

Result<const Json*> optional_object(const InvokeRequest& request, std::string_view name) {
  // Static, so that the address answered for an absent argument outlives the call. A successful
  // result is therefore never a null pointer.
  static const Json empty = Json::object();
  auto value = optional_arg(request, name);
  if (!value) return make_error(value.error());
  if (!*value) return &empty;
  if (!(*value)->is_object()) return make_error(invalid_args(name, request.command, invalid_type(**value, "a map")));
  return *value;
}

// Gives the full 64-bit range; callers with a tighter limit apply it themselves, as `rid_value`
// does for ids.
Result<std::uint64_t> required_unsigned(const InvokeRequest& request, std::string_view name) {
  auto value = required_arg(request, name);
  if (!value) return make_error(value.error());
  auto number = integer_within<std::uint64_t>(**value);
  if (!number) return make_error(invalid_args(name, request.command, invalid_type(**value, "an unsigned integer")));
  return *number;
}

Result<std::optional<bool>> optional_bool_member(const Json& object, std::string_view key) {
  // An explicit null counts as a missing key.
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::optional<bool>{};
  if (!found->is_boolean()) return make_error("`" + std::string(key) + "`: " + invalid_type(*found, "a boolean"));
  return std::optional<bool>{found->get<bool>()};
}

Result<std::optional<std::uint32_t>> optional_mode_member(const Json& object) {
  auto found = object.find("mode");
  if (found == object.end() || found->is_null()) return std::optional<std::uint32_t>{};
  // The JSON number is the plain value of the bits, not octal digits: 0644 arrives as 420, and the
  // upper bound 07777 is 4095.
  auto mode = integer_within<std::uint32_t>(*found, 0, 07777);
  if (!mode) return make_error("`mode`: " + invalid_type(*found, "a permission mode"));
  return std::optional<std::uint32_t>{*mode};
}

Result<Bytes> bytes_arg(const InvokeRequest& request, std::string_view name, std::string_view expected) {
  auto value = required_arg(request, name);
  if (!value) return make_error(value.error());
  const Json& given = **value;
  if (given.is_string()) {
    // A string gives its stored UTF-8 bytes, so one character may become several: "é" becomes the
    // two bytes C3 A9.
    const auto& text = given.get_ref<const std::string&>();
    return Bytes(text.begin(), text.end());
  }
  if (!given.is_array()) return make_error(invalid_args(name, request.command, invalid_type(given, expected)));
  Bytes bytes;
  bytes.reserve(given.size());
  // Items are numbers, so [72, 105] gives the bytes of "Hi"; a single item that does not fit a
  // byte refuses the whole argument.
  for (const auto& item : given) {
    auto byte = integer_within<std::uint8_t>(item);
    if (!byte) return make_error(invalid_args(name, request.command, invalid_type(item, "a byte")));
    bytes.push_back(*byte);
  }
  return bytes;
}

}  // namespace tern::groups
