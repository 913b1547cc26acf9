#include "tern/groups/file_write.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "tern/groups/fs_errors.hpp"
#include "tern/groups/path_ops.hpp"
#include "tern/groups/unique_fd.hpp"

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

// Opens the target as it is (without truncating it), creating it only where the options allow,
// so that every reason the target cannot be written shows up here with the system's own error.
struct OpenedTarget {
  UniqueFd fd;
  bool created = false;
};

Result<OpenedTarget> open_target(const std::string& path, std::string_view shown, const WriteOptions& options,
                                 int extra_flags) {
  const int base = O_WRONLY | O_CLOEXEC | extra_flags;
  OpenedTarget target;
  if (!options.create_new) {
    target.fd.reset(::open(path.c_str(), base));
    if (target.fd) return target;
    if (errno != ENOENT || !options.create) return make_error(open_failure(shown, errno));
  }
  target.fd.reset(::open(path.c_str(), base | O_CREAT | O_EXCL, creation_mode(options)));
  if (!target.fd) return make_error(open_failure(shown, errno));
  target.created = true;
  // The process umask must not widen or narrow what was asked for.
  (void)::fchmod(target.fd.get(), creation_mode(options));
  return target;
}

// Where the replacement lands: through a symbolic link the file it points to is replaced, not
// the link.
std::string replacement_target(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

Result<void> append_to_file(const std::string& path, std::string_view shown, const Bytes& data,
                            const WriteOptions& options) {
  auto target = open_target(path, shown, options, O_APPEND);
  if (!target) return make_error(target.error());
  if (int error = write_all(target->fd.get(), data)) return make_error(write_failure(shown, error));
  return {};
}

Result<void> replace_file(const std::string& path, std::string_view shown, const Bytes& data,
                          const WriteOptions& options) {
  auto target = open_target(path, shown, options, 0);
  if (!target) return make_error(target.error());

  struct stat existing {};
  if (::fstat(target->fd.get(), &existing) != 0) return make_error(open_failure(shown, errno));
  const std::string final_path = replacement_target(path);
  const std::string folder = dirname_of(final_path);
  target->fd.reset();

  // A target made only to learn whether it could be made goes again when the write fails.
  auto forget_created = [&] {
    if (target->created) ::unlink(final_path.c_str());
  };

  std::string temp_path = folder + "/." + basename_of(final_path) + ".XXXXXX";
  UniqueFd temp(::mkostemp(temp_path.data(), O_CLOEXEC));
  if (!temp) {
    const int error = errno;
    forget_created();
    return make_error(open_failure(shown, error));
  }
  auto fail_write = [&](int error) -> Result<void> {
    ::unlink(temp_path.c_str());
    forget_created();
    return make_error(write_failure(shown, error));
  };

  const mode_t mode = target->created ? creation_mode(options) : (existing.st_mode & 07777);
  if (!target->created) {
    // Only a privileged process may hand a file to another owner; the content matters more, so a
    // refusal here does not stop the write.
    [[maybe_unused]] const int kept_owner = ::fchown(temp.get(), existing.st_uid, existing.st_gid);
  }
  if (::fchmod(temp.get(), mode) != 0) return fail_write(errno);
  if (int error = write_all(temp.get(), data)) return fail_write(error);
  if (::fsync(temp.get()) != 0) return fail_write(errno);
  if (::rename(temp_path.c_str(), final_path.c_str()) != 0) return fail_write(errno);
  temp.reset();

  // The rename is durable only once the folder itself reaches the disk.
  UniqueFd folder_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder_fd) ::fsync(folder_fd.get());
  return {};
}

}  // namespace

Result<void> write_whole_file(const std::string& path, std::string_view shown, const Bytes& data,
                              const WriteOptions& options) {
  return options.append ? append_to_file(path, shown, data, options) : replace_file(path, shown, data, options);
}

}  // namespace tern::groups
