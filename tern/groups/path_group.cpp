/*
 * Answers path questions for the `path` group. The handler looks the command up in a fixed table
 * and passes the entry's result, value or error, to `answer`. Entries check their JSON arguments
 * and leave the text work to the functions of path_ops; only the base directories and the working
 * folder come from outside the request. The group keeps no state and needs no setup.
 */
#include "tern/groups/path_group.hpp"

#include <unistd.h>

#include <functional>
#include <map>

#include "tern/core/args.hpp"
#include "tern/core/base_directory.hpp"
#include "tern/core/context.hpp"
#include "tern/groups/answer.hpp"
#include "tern/groups/json_args.hpp"
#include "tern/groups/path_ops.hpp"

namespace tern::groups {
namespace {

using PathCommand = std::function<Result<Json>(const InvokeRequest&, AppHandle&)>;

Result<Json> resolve_directory(const InvokeRequest& request, AppHandle& app) {
  auto given = required_arg(request, "directory");
  if (!given) return make_error(given.error());
  const auto code = integer_within<std::int64_t>(**given);
  // Two failures meet here: a value that does not fit a signed 64-bit integer, such as a text or
  // 2^63, and an integer that names no directory, such as 99. Both get the same kind of argument
  // error below.
  const auto directory = code ? base_directory_from_code(*code) : std::nullopt;
  if (!directory)
    return make_error(invalid_args("directory", request.command, integer_refusal(**given, "a base directory code")));
  auto folder = resolve_base_directory(*directory, app.context().config.identifier);
  // A known code whose folder cannot be found is not an argument error, hence the separate text.
  if (!folder) return make_error("unknown path");
  return Json(*folder);
}

// A command that answers what `operation` makes of the text argument `path`.
template <auto operation>
Result<Json> on_path(const InvokeRequest& request, AppHandle&) {
  auto path = required_string(request, "path");
  if (!path) return make_error(path.error());
  return Json(operation(*path));
}

std::string current_directory() {
  std::string buffer(4096, '\0');
  // Falls back to the root when the folder cannot be read or when its path and the closing zero do
  // not fit in 4096 bytes, so `resolve` still has an absolute start.
  if (getcwd(buffer.data(), buffer.size()) == nullptr) return "/";
  // On success `getcwd` has written a closing zero, so the search finds one and the unused rest of
  // the buffer is cut off.
  buffer.resize(buffer.find('\0'));
  return buffer;
}

const std::map<std::string, PathCommand, std::less<>>& path_commands() {
  // Built on the first call and constant from then on. A new command needs only an entry here,
  // since the handler takes its names from this table.
  static const std::map<std::string, PathCommand, std::less<>> commands{
      {"resolve_directory", resolve_directory},
      {"join",
       [](const InvokeRequest& request, AppHandle&) -> Result<Json> {
         auto parts = required_string_list(request, "paths");
         if (!parts) return make_error(parts.error());
         return Json(join_paths(*parts));
       }},
      {"resolve",
       [](const InvokeRequest& request, AppHandle&) -> Result<Json> {
         auto parts = required_string_list(request, "paths");
         if (!parts) return make_error(parts.error());
         return Json(resolve_paths(*parts, current_directory()));
       }},
      {"normalize", on_path<normalize_path>},
      {"dirname", on_path<dirname_of>},
      {"extname", on_path<extname_of>},
      {"is_absolute", on_path<is_absolute_path>},
      {"basename",
       [](const InvokeRequest& request, AppHandle&) -> Result<Json> {
         auto path = required_string(request, "path");
         if (!path) return make_error(path.error());
         auto ext = optional_string(request, "ext");
         if (!ext) return make_error(ext.error());
         return Json(basename_of(*path, *ext));
       }},
  };
  return commands;
}

}  // namespace

Result<CommandGroup> make_path_group() {
  CommandGroupBuilder builder("path");
  builder.handler([](Invoke& invoke, AppHandle& app) {
    const auto& commands = path_commands();
    auto command = commands.find(invoke.request.command);
    // Returning before the responder is touched leaves the call unanswered for whoever asked.
    if (command == commands.end()) return false;
    answer(invoke.responder, command->second(invoke.request, app));
    return true;
  });
  return std::move(builder).build();
}

}  // namespace tern::groups
