/*
 * Finds named arguments in an invoke request's JSON body and words the errors when they are
 * missing or of the wrong type. The public readers share find_arg, which tells apart an error for
 * a bytes body, a null pointer for an absent key and a pointer to the value; each reader then
 * decides what absence and JSON null mean to it. The pointers lead into the request's own body, so
 * the request must outlive them.
 */
#include "tern/core/args.hpp"

namespace tern {

std::string invalid_args(std::string_view argument, std::string_view command, std::string_view reason) {
  std::string text = "invalid args `";
  text.append(argument).append("` for command `").append(command).append("`: ").append(reason);
  return text;
}

std::string describe_json_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Json::value_t::string:
      // The dump brings its own quotes and escapes, hence no backticks. Arrays and objects are
      // named by kind only, which keeps the message short however large they are.
      return "string " + value.dump();
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

namespace {
Result<const Json*> find_arg(const InvokeRequest& request, std::string_view name) {
  // Must come first, because std::get below throws when the body holds another alternative.
  if (request.has_bytes_body()) {
    return make_error(invalid_args(name, request.command,
                                   "command " + request.command + " expected a value for key " + std::string(name) +
                                       " but the IPC call used a bytes payload"));
  }
  const auto& body = std::get<Json>(request.body);
  // A body that is an array or a plain value has no keys, so the argument counts as absent and is
  // not an error here.
  if (body.is_object()) {
    auto it = body.find(std::string(name));
    if (it != body.end()) return &*it;
  }
  return static_cast<const Json*>(nullptr);
}

std::string missing_key(const InvokeRequest& request, std::string_view name) {
  return invalid_args(name, request.command,
                      "command " + request.command + " missing required key " + std::string(name));
}
}  // namespace

Result<const Json*> required_arg(const InvokeRequest& request, std::string_view name) {
  auto found = find_arg(request, name);
  if (!found) return make_error(found.error());
  // Only an absent key fails. An explicit JSON null is returned as a valid pointer to a null
  // value.
  if (*found == nullptr) return make_error(missing_key(request, name));
  return *found;
}

Result<const Json*> optional_arg(const InvokeRequest& request, std::string_view name) {
  auto found = find_arg(request, name);
  if (!found) return make_error(found.error());
  if (*found != nullptr && (*found)->is_null()) return static_cast<const Json*>(nullptr);
  return *found;
}

Result<std::string> required_string(const InvokeRequest& request, std::string_view name) {
  auto found = find_arg(request, name);
  if (!found) return make_error(found.error());
  if (*found == nullptr) return make_error(missing_key(request, name));
  // An explicit null ends here as "invalid type: null, expected a string", not as a missing key.
  if (!(*found)->is_string())
    return make_error(
        invalid_args(name, request.command, "invalid type: " + describe_json_value(**found) + ", expected a string"));
  return (*found)->get<std::string>();
}

}  // namespace tern
