/*
 * Makes, lists, removes, renames and copies entries of the file tree. Each command has its paths
 * admitted and its options read before it touches the disk, so a refused argument leaves
 * everything as it was. `remove` and `rename` look their paths up as entries, the others as paths.
 * Success answers null, except for `read_dir`, which answers the list.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "tern/groups/file_read.hpp"
#include "tern/groups/file_write.hpp"
#include "tern/groups/fs_call.hpp"
#include "tern/groups/fs_errors.hpp"

namespace tern::groups {
namespace {

namespace stdfs = std::filesystem;

// Folders the program makes hold the user's passwords; only the user may enter them.
constexpr mode_t kPrivateFolderMode = 0700;

InvokeResponse mkdir_command(FsCall& call) {
  std::string shown;
  auto path = call.admitted_path_arg("path", "baseDir", shown);
  if (!path) return fail(path.error());
  auto options = call.options();
  if (!options) return fail(options.error());
  auto recursive = call.option_flag(**options, "recursive");
  if (!recursive) return fail(recursive.error());
  auto mode = call.option_mode(**options, kPrivateFolderMode);
  if (!mode) return fail(mode.error());

  struct stat before {};
  // Must be asked before the folder is made, as afterwards a new folder and an old one look alike.
  const bool existed = ::stat(path->c_str(), &before) == 0;
  // The two calls differ on a folder that is already there: `g_mkdir_with_parents` succeeds and
  // also makes missing parents, while mkdir fails.
  const int status =
      *recursive ? g_mkdir_with_parents(path->c_str(), static_cast<int>(*mode)) : ::mkdir(path->c_str(), *mode);
  if (status != 0) return fail(fs_failure("create directory", shown, system_error_text(errno)));
  // The umask must not loosen or tighten what was asked for; a folder that was there already
  // keeps its own mode.
  if (!existed) (void)::chmod(path->c_str(), *mode);
  return Json(nullptr);
}

InvokeResponse read_dir(FsCall& call) {
  std::string shown;
  auto path = call.admitted_path_arg("path", "baseDir", shown);
  if (!path) return fail(path.error());
  std::error_code error;
  Json entries = Json::array();
  for (stdfs::directory_iterator it(*path, error), end; !error && it != end; it.increment(error)) {
    // A separate error keeps one unreadable entry from ending the listing; such an entry is still
    // listed, with all three flags false.
    std::error_code kind_error;
    const auto status = it->symlink_status(kind_error);
    // The kind is that of the entry itself: a link to a folder has `isSymlink` true and
    // `isDirectory` false. Entries come in the order the file system gives them, unsorted.
    entries.push_back({{"name", it->path().filename().string()},
                       {"isDirectory", stdfs::is_directory(status)},
                       {"isFile", stdfs::is_regular_file(status)},
                       {"isSymlink", stdfs::is_symlink(status)}});
  }
  if (error) return fail(fs_failure("read directory", shown, error.message()));
  return entries;
}

InvokeResponse remove_command(FsCall& call) {
  std::string shown;
  auto path = call.admitted_entry_arg("path", "baseDir", shown);
  if (!path) return fail(path.error());
  auto options = call.options();
  if (!options) return fail(options.error());
  auto recursive = call.option_flag(**options, "recursive");
  if (!recursive) return fail(recursive.error());

  std::error_code error;
  if (*recursive) {
    // remove_all neither follows links nor reports a missing path; the page expects to hear of it.
    if (!stdfs::exists(stdfs::symlink_status(*path, error))) {
      // An error that the status check itself reported, such as a denied folder, is kept rather
      // than overwritten.
      if (!error) error = std::make_error_code(std::errc::no_such_file_or_directory);
    } else {
      stdfs::remove_all(*path, error);
    }
  } else if (!stdfs::remove(*path, error) && !error) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
  }
  if (error) return fail(fs_failure("remove", shown, error.message()));
  return Json(nullptr);
}

InvokeResponse rename_command(FsCall& call) {
  std::string old_shown;
  std::string new_shown;
  auto from = call.admitted_entry_arg("oldPath", "oldPathBaseDir", old_shown);
  if (!from) return fail(from.error());
  auto to = call.admitted_entry_arg("newPath", "newPathBaseDir", new_shown);
  if (!to) return fail(to.error());
  // An existing file at the new path is replaced in one step. The call cannot move an entry to
  // another file system and fails there.
  if (::rename(from->c_str(), to->c_str()) != 0)
    return fail("failed to rename old path: " + old_shown + " to new path: " + new_shown +
                " with error: " + system_error_text(errno));
  return Json(nullptr);
}

InvokeResponse copy_file(FsCall& call) {
  std::string from_shown;
  std::string to_shown;
  auto from = call.admitted_path_arg("fromPath", "fromPathBaseDir", from_shown);
  if (!from) return fail(from.error());
  auto to = call.admitted_path_arg("toPath", "toPathBaseDir", to_shown);
  if (!to) return fail(to.error());
  auto copy_failure = [&](const std::string& error) {
    return fail("failed to copy file from path: " + from_shown + ", to path: " + to_shown + " with error: " + error);
  };
  // Copying through the whole-file writer replaces the target in one step, like every write.
  auto content = read_whole_file(*from, from_shown, "read file");
  if (!content) return copy_failure(content.error());
  auto written = write_whole_file(*to, to_shown, *content, WriteOptions{});
  if (!written) return copy_failure(written.error());
  return Json(nullptr);
}

}  // namespace

void add_tree_commands(FsCommandTable& table) {
  table.emplace("mkdir", mkdir_command);
  table.emplace("read_dir", read_dir);
  table.emplace("remove", remove_command);
  table.emplace("rename", rename_command);
  table.emplace("copy_file", copy_file);
}

}  // namespace tern::groups
