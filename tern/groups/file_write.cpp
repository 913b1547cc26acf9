#include "tern/groups/file_write.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "tern/groups/fs_errors.hpp"
#include "tern/groups/path_ops.hpp"
#include "tern/groups/temporary_file.hpp"
#include "tern/groups/unique_fd.hpp"
#include "tern/groups/write_seams.hpp"

namespace tern::groups {
namespace {

mode_t creation_mode(const WriteOptions& options) { return options.mode ? *options.mode : kPrivateFileMode; }

int write_all(int fd, const Bytes& data) {
  std::size_t written = 0;
  while (written < data.size()) {
    const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    written += static_cast<std::size_t>(n);
  }
  return 0;
}

// Opens the target for appending, creating it only where the options allow.
Result<UniqueFd> open_for_append(const std::string& path, std::string_view shown, const WriteOptions& options) {
  const int base = O_WRONLY | O_APPEND | O_CLOEXEC;
  if (!options.create_new) {
    UniqueFd fd(::open(path.c_str(), base));
    if (fd) return fd;
    if (errno != ENOENT || !options.create) return make_error(open_failure(shown, errno));
  }
  UniqueFd fd(::open(path.c_str(), base | O_CREAT | O_EXCL, creation_mode(options)));
  if (!fd) return make_error(open_failure(shown, errno));
  // The process umask must not widen or narrow what was asked for.
  (void)::fchmod(fd.get(), creation_mode(options));
  return fd;
}

// Where the replacement lands: through a symbolic link the file it points to is replaced, not
// the link.
std::string replacement_target(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

Result<void> append_to_file(const std::string& path, std::string_view shown, const Bytes& data,
                            const WriteOptions& options) {
  auto target = open_for_append(path, shown, options);
  if (!target) return make_error(target.error());
  if (int error = write_all(target->get(), data)) return make_error(write_failure(shown, error));
  return {};
}

// For a file whose folder takes no new entries (or will not let it be replaced): the file itself
// is overwritten, which keeps its owner, mode and hard links, at the price of a moment in which
// it is incomplete.
Result<void> write_in_place(int fd, std::string_view shown, const Bytes& data) {
  if (::ftruncate(fd, 0) != 0) return make_error(write_failure(shown, errno));
  if (int error = write_all(fd, data)) return make_error(write_failure(shown, error));
  if (::fsync(fd) != 0) return make_error(write_failure(shown, errno));
  return {};
}

bool refused_by_folder(int error) { return error == EACCES || error == EPERM; }

// The target holds either its old content (or nothing, when it is new) or the whole new content at
// every moment: the content goes to a temporary file in the same folder, reaches the disk, and only
// then takes the target's name.
Result<void> replace_file(const std::string& path, std::string_view shown, const Bytes& data,
                          const WriteOptions& options) {
  // Opening the target as it is (never creating it) shows every reason it cannot be written with
  // the system's own error.
  UniqueFd existing_fd;
  struct stat existing {};
  if (options.create_new) {
    if (::lstat(path.c_str(), &existing) == 0) return make_error(open_failure(shown, EEXIST));
  } else {
    existing_fd.reset(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (!existing_fd && (errno != ENOENT || !options.create)) return make_error(open_failure(shown, errno));
    if (existing_fd && ::fstat(existing_fd.get(), &existing) != 0) return make_error(open_failure(shown, errno));
  }
  const bool replacing = static_cast<bool>(existing_fd);

  const std::string final_path = replacement_target(path);
  UniqueFd folder(::open(dirname_of(final_path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return make_error(open_failure(shown, errno));
  const std::string name = basename_of(final_path);
  remove_stale_temporaries(folder.get(), name);

  const mode_t mode = replacing ? (existing.st_mode & 07777) : creation_mode(options);
  TemporaryFile temp(folder.get(), name);
  if (int error = temp.make(mode)) {
    if (replacing && refused_by_folder(error)) return write_in_place(existing_fd.get(), shown, data);
    return make_error(open_failure(shown, error));
  }
  if (replacing) {
    // Only a privileged process may hand a file to another owner; the content matters more, so a
    // refusal here does not stop the write.
    [[maybe_unused]] const int kept_owner = ::fchown(temp.fd(), existing.st_uid, existing.st_gid);
  }
  // The process umask must not widen or narrow what was asked for.
  if (::fchmod(temp.fd(), mode) != 0) return make_error(write_failure(shown, errno));
  if (int error = write_all(temp.fd(), data)) return make_error(write_failure(shown, error));
  if (::fsync(temp.fd()) != 0) return make_error(write_failure(shown, errno));
  reach_write_step(WriteStep::content_synced);

  if (replacing) {
    if (int error = temp.replace_target()) {
      if (refused_by_folder(error)) return write_in_place(existing_fd.get(), shown, data);
      return make_error(write_failure(shown, error));
    }
  } else if (int error = temp.create_target()) {
    return make_error(error == EEXIST ? open_failure(shown, error) : write_failure(shown, error));
  }
  reach_write_step(WriteStep::placed);

  // The new name is durable only once the folder itself reaches the disk.
  UniqueFd synced_folder(::open(dirname_of(final_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (synced_folder) ::fsync(synced_folder.get());
  return {};
}

}  // namespace

WriteSeams& write_seams() {
  static WriteSeams seams;
  return seams;
}

Result<void> write_whole_file(const std::string& path, std::string_view shown, const Bytes& data,
                              const WriteOptions& options) {
  return options.append ? append_to_file(path, shown, data, options) : replace_file(path, shown, data, options);
}

}  // namespace tern::groups
