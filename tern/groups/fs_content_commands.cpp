#include <glib.h>

#include <string>

#include "tern/core/args.hpp"
#include "tern/core/glib_ptr.hpp"
#include "tern/groups/file_read.hpp"
#include "tern/groups/file_write.hpp"
#include "tern/groups/fs_call.hpp"

namespace tern::groups {
namespace {

InvokeResponse read_command(FsCall& call, std::string_view read_what) {
  std::string shown;
  auto path = call.admitted_path_arg("path", "baseDir", shown);
  if (!path) return fail(path.error());
  // A failure names the path as the page gave it, not where links led.
  auto content = read_whole_file(*path, shown, read_what);
  if (!content) return fail(content.error());
  return std::move(*content);
}

// The page sends the content as the raw body and the target in the `path` header,
// percent-encoded so that any file name survives the trip.
InvokeResponse write_command(FsCall& call) {
  const auto& request = call.request;
  if (!request.has_bytes_body())
    return fail(invalid_args("data", request.command, "expected the content as a bytes payload"));
  auto header = request.header("path");
  if (!header)
    return fail(invalid_args("path", request.command, "command " + request.command + " missing required key path"));
  // An escaped NUL decodes too, so that path admission refuses such a path like any other command does.
  GBytesPtr decoded(g_uri_unescape_bytes(header->c_str(), static_cast<gssize>(header->size()), nullptr, nullptr));
  if (!decoded) return fail(invalid_args("path", request.command, "the path is not validly percent-encoded"));
  gsize decoded_size = 0;
  const auto* decoded_data = static_cast<const char*>(g_bytes_get_data(decoded.get(), &decoded_size));
  const std::string decoded_path(decoded_data ? decoded_data : "", decoded_size);

  auto options = parse_write_options_header(request.header("options"));
  if (!options) return fail(invalid_args("options", request.command, options.error()));
  auto full = call.under_base_directory(decoded_path, options->base_dir);
  if (!full) return fail(full.error());
  auto path = call.admit(*full);
  if (!path) return fail(path.error());

  auto written = write_whole_file(*path, *full, std::get<Bytes>(request.body), *options);
  if (!written) return fail(written.error());
  return Json(nullptr);
}

}  // namespace

void add_content_commands(FsCommandTable& table) {
  table.emplace("read_text_file", [](FsCall& call) { return read_command(call, "read file as text"); });
  table.emplace("read_file", [](FsCall& call) { return read_command(call, "read file"); });
  table.emplace("write_text_file", write_command);
  table.emplace("write_file", write_command);
}

}  // namespace tern::groups
