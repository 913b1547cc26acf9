/*
 * Turns the argument `options` into the settings of a file dialog, and completes chosen names from
 * those same settings. Parsing stops at the first bad field, and keys it does not look for pass
 * unnoticed. The helpers name just the field in their errors; file_dialog_options() adds the
 * argument and the command around that text.
 */
#include "tern/groups/dialog_options.hpp"

#include "tern/core/args.hpp"
#include "tern/groups/json_args.hpp"
#include "tern/groups/path_ops.hpp"

namespace tern::groups {
namespace {

// A missing key and an explicit null both give an empty optional, not an error. An empty string is
// kept as a value.
Result<std::optional<std::string>> text_field(const Json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::optional<std::string>{};
  if (!found->is_string()) return make_error(std::string("`") + key + "`: " + invalid_type(*found, "a string"));
  return std::optional<std::string>{found->get<std::string>()};
}

Result<FileFilter> filter_of(const Json& value) {
  if (!value.is_object()) return make_error("`filters`: " + invalid_type(value, "a filter"));
  FileFilter filter;
  auto name = text_field(value, "name");
  if (!name) return make_error(name.error());
  filter.name = name->value_or("");
  auto extensions = value.find("extensions");
  // Unlike the name, the extensions are required: `{"name": "CSV"}` alone fails with
  // "`extensions`: missing", and null is refused as well. An empty array passes.
  if (extensions == value.end() || !extensions->is_array())
    return make_error("`extensions`: " +
                      (extensions == value.end() ? std::string("missing") : invalid_type(*extensions, "a sequence")));
  for (const auto& extension : *extensions) {
    if (!extension.is_string()) return make_error("`extensions`: " + invalid_type(extension, "a string"));
    filter.extensions.push_back(extension.get<std::string>());
  }
  return filter;
}

Result<FileDialogOptions> parse(const Json& options) {
  FileDialogOptions parsed;
  auto title = text_field(options, "title");
  if (!title) return make_error(title.error());
  parsed.title = *title;
  auto default_path = text_field(options, "defaultPath");
  if (!default_path) return make_error(default_path.error());
  parsed.default_path = *default_path;
  auto multiple = optional_bool_member(options, "multiple");
  if (!multiple) return make_error(multiple.error());
  parsed.multiple = multiple->value_or(false);
  auto directory = optional_bool_member(options, "directory");
  if (!directory) return make_error(directory.error());
  parsed.directory = directory->value_or(false);
  // Absent or null filters leave the list empty, which later means that no extension is added.
  if (auto filters = options.find("filters"); filters != options.end() && !filters->is_null()) {
    if (!filters->is_array()) return make_error("`filters`: " + invalid_type(*filters, "a sequence"));
    for (const auto& value : *filters) {
      auto filter = filter_of(value);
      if (!filter) return make_error(filter.error());
      parsed.filters.push_back(std::move(*filter));
    }
  }
  return parsed;
}

}  // namespace

Result<FileDialogOptions> file_dialog_options(const InvokeRequest& request) {
  auto options = optional_object(request, "options");
  if (!options) return make_error(options.error());
  auto parsed = parse(**options);
  if (!parsed) return make_error(invalid_args("options", request.command, parsed.error()));
  return parsed;
}

std::string with_default_extension(const std::string& path, const FileDialogOptions& options) {
  // Only the first extension of the first filter counts; a plain one further on is not searched
  // for.
  if (options.filters.empty() || options.filters.front().extensions.empty()) return path;
  const auto& extension = options.filters.front().extensions.front();
  // Characters of a pattern must not end up in a file name.
  if (extension.empty() || extension.find_first_of("*?[") != std::string::npos) return path;
  // Any extension is respected, listed or not: with the filter `csv`, `backup.txt` stays as it is.
  if (!extname_of(path).empty()) return path;
  // The dot is added here, so filters give `csv` without one: `/a/b` becomes `/a/b.csv`.
  return path + "." + extension;
}

}  // namespace tern::groups
