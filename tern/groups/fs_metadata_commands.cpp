/*
 * Answers questions about a path, or sets a file's length, without keeping anything open between
 * calls. Commands that touch the disk first have their path admitted, then work on the admitted
 * path and use `shown` for error texts alone.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "tern/groups/file_info.hpp"
#include "tern/groups/fs_call.hpp"
#include "tern/groups/fs_errors.hpp"

namespace tern::groups {
namespace {

// A file's own size, or the sum of every file below a folder; links are not followed.
std::uint64_t total_size(const std::filesystem::path& path, std::error_code& error) {
  namespace fs = std::filesystem;
  if (!fs::is_directory(fs::symlink_status(path, error))) return error ? 0 : fs::file_size(path, error);
  std::uint64_t total = 0;
  // The walk stops at the first error, such as a folder that may not be read, so the caller gets a
  // full sum or a failure, not a partial size.
  for (fs::recursive_directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
    // `is_regular_file` looks through a link, so `is_symlink` is asked too; without it a linked
    // file would count towards the folder.
    if (it->is_regular_file(error) && !it->is_symlink(error)) total += it->file_size(error);
    // A failed `file_size` gives the largest possible number, which makes the total meaningless;
    // callers must check `error` before using it.
    if (error) break;
  }
  return total;
}

InvokeResponse exists(FsCall& call) {
  std::string shown;
  auto path = call.admitted_path_arg("path", "baseDir", shown);
  if (!path) return fail(path.error());
  struct stat info {};
  // Follows links, so a link to a missing target answers false, as does any other failure of stat.
  // A path that is not admitted is an error, not false.
  return Json(::stat(path->c_str(), &info) == 0);
}

// One flag picks both the path lookup and the system call, so that the two agree on whether a link
// or its target is meant.
InvokeResponse stat_command(FsCall& call, bool follow_links) {
  std::string shown;
  auto path = follow_links ? call.admitted_path_arg("path", "baseDir", shown)
                           : call.admitted_entry_arg("path", "baseDir", shown);
  if (!path) return fail(path.error());
  struct stat info {};
  const int status = follow_links ? ::stat(path->c_str(), &info) : ::lstat(path->c_str(), &info);
  if (status != 0) return fail(fs_failure("read metadata", shown, system_error_text(errno)));
  return file_info_json(info);
}

InvokeResponse size(FsCall& call) {
  std::string shown;
  auto path = call.admitted_path_arg("path", "baseDir", shown);
  if (!path) return fail(path.error());
  std::error_code error;
  const auto total = total_size(*path, error);
  if (error) return fail(fs_failure("read size", shown, error.message()));
  return Json(total);
}

InvokeResponse truncate(FsCall& call) {
  std::string shown;
  auto path = call.admitted_path_arg("path", "baseDir", shown);
  if (!path) return fail(path.error());
  auto length = call.length_arg();
  if (!length) return fail(length.error());
  // A length beyond the end grows the file with zero bytes: 3 bytes set to 5 gain two.
  if (::truncate(path->c_str(), static_cast<off_t>(*length)) != 0)
    return fail(fs_failure("truncate file", shown, system_error_text(errno)));
  return Json(nullptr);
}

}  // namespace

void add_metadata_commands(FsCommandTable& table) {
  table.emplace("exists", exists);
  table.emplace("stat", [](FsCall& call) { return stat_command(call, true); });
  table.emplace("lstat", [](FsCall& call) { return stat_command(call, false); });
  table.emplace("size", size);
  table.emplace("truncate", truncate);
  // This system has no security-scoped resources: every file the scopes admit is open to use.
  table.emplace("start_accessing_security_scoped_resource", [](FsCall&) -> InvokeResponse { return Json(nullptr); });
  table.emplace("stop_accessing_security_scoped_resource", [](FsCall&) -> InvokeResponse { return Json(nullptr); });
}

}  // namespace tern::groups
