#include "tern/groups/temporary_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <random>

#include "tern/groups/write_seams.hpp"

namespace tern::groups {
namespace {

constexpr std::string_view kNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kSuffixLength = 6;
// Other programs name their temporaries and backups `.TARGET.` and some letters too; the shell's
// own word keeps ours apart from theirs.
constexpr std::string_view kNameMarker = "tern-";

std::string temporary_prefix(std::string_view target) {
  return "." + std::string(target) + "." + std::string(kNameMarker);
}

bool is_temporary_of(std::string_view entry, std::string_view target) {
  const std::string prefix = temporary_prefix(target);
  if (entry.size() != prefix.size() + kSuffixLength || !entry.starts_with(prefix)) return false;
  return entry.substr(prefix.size()).find_first_not_of(kNameCharacters) == std::string_view::npos;
}

std::string random_suffix() {
  thread_local std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, kNameCharacters.size() - 1);
  std::string suffix(kSuffixLength, ' ');
  for (auto& c : suffix) c = kNameCharacters[pick(generator)];
  return suffix;
}

// An unnamed file gets its name through its /proc entry; without /proc it could not get one.
bool unnamed_files_can_be_named() {
  static const bool available = ::access("/proc/self/fd", X_OK) == 0;
  return available;
}

std::string proc_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A file system without user attributes leaves the temporary unmarked: the write goes on, and a
// leftover of it is never removed, since nothing then tells it from another program's file.
void mark_as_temporary_of(int fd, const std::string& target) {
  if (!write_seams().mark_temporaries) return;
  (void)::fsetxattr(fd, kTemporaryMark, target.data(), target.size(), 0);
}

// The file the target's name now stands for is no temporary any more.
void remove_mark(int fd) { (void)::fremovexattr(fd, kTemporaryMark); }

bool carries_mark_of(int fd, std::string_view target) {
  // One byte more than the target's name, so that a longer value does not pass as a match.
  std::string value(target.size() + 1, '\0');
  const ssize_t length = ::fgetxattr(fd, kTemporaryMark, value.data(), value.size());
  return length == static_cast<ssize_t>(target.size()) && std::string_view(value).substr(0, target.size()) == target;
}

bool is_own_regular_file(const struct stat& file) { return S_ISREG(file.st_mode) && file.st_uid == ::geteuid(); }

bool still_named(int folder, const char* name, const struct stat& file) {
  struct stat named {};
  return ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == file.st_dev &&
         named.st_ino == file.st_ino;
}

// Error numbers by which a file system says it has no unnamed temporary files; a kernel that does
// not know the flag at all takes it for O_DIRECTORY.
bool means_unsupported(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

int rename_without_replacing(int folder, const std::string& from, const std::string& to) {
  if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL) return errno;
  // A file system that cannot refuse to replace: make sure at least nothing was there a moment ago.
  struct stat present {};
  if (::fstatat(folder, to.c_str(), &present, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  return ::renameat(folder, from.c_str(), folder, to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

TemporaryFile::~TemporaryFile() {
  if (!name_.empty()) ::unlinkat(folder_, name_.c_str(), 0);
}

int TemporaryFile::make(mode_t mode) {
  // Writable by its owner until the caller sets the final mode: setting the mark needs that.
  mode |= S_IWUSR;
  if (write_seams().unnamed_temporaries && unnamed_files_can_be_named()) {
    fd_.reset(::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (fd_) {
      unnamed_ = true;
      mark_as_temporary_of(fd_.get(), target_);
      reach_write_step(WriteStep::temporary_made);
      return 0;
    }
    if (!means_unsupported(errno)) return errno;
  }
  std::string name;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = temporary_prefix(target_) + random_suffix();
    fd_.reset(::openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (fd_ || errno != EEXIST) break;
  }
  if (!fd_) return errno;
  name_ = std::move(name);
  // Marked only once locked, so that no other write ever finds it marked and unlocked while this
  // one is at work.
  ::flock(fd_.get(), LOCK_EX);
  mark_as_temporary_of(fd_.get(), target_);
  reach_write_step(WriteStep::temporary_made);
  return 0;
}

int TemporaryFile::give_name() {
  if (!unnamed_) return 0;
  // Locked before it shows, so that no other write takes it for a leftover.
  ::flock(fd_.get(), LOCK_EX);
  const std::string self = proc_path(fd_.get());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = temporary_prefix(target_) + random_suffix();
    if (::linkat(AT_FDCWD, self.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      name_ = std::move(name);
      reach_write_step(WriteStep::linked);
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

int TemporaryFile::replace_target() {
  if (int error = give_name()) return error;
  if (::renameat(folder_, name_.c_str(), folder_, target_.c_str()) != 0) return errno;
  name_.clear();
  remove_mark(fd_.get());
  return 0;
}

int TemporaryFile::create_target() {
  if (unnamed_) {
    // Linked straight under the target's name: the file appears whole or not at all.
    if (::linkat(AT_FDCWD, proc_path(fd_.get()).c_str(), folder_, target_.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      return errno;
    }
  } else {
    if (int error = rename_without_replacing(folder_, name_, target_)) return error;
    name_.clear();
  }
  remove_mark(fd_.get());
  return 0;
}

void remove_stale_temporaries(int folder, std::string_view target_name) {
  UniqueFd listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listing) return;
  std::unique_ptr<DIR, int (*)(DIR*)> entries(::fdopendir(listing.get()), ::closedir);
  if (!entries) return;
  // The listing now owns the descriptor.
  const int listed = listing.release();
  for (const dirent* entry; (entry = ::readdir(entries.get())) != nullptr;) {
    if (!is_temporary_of(entry->d_name, target_name)) continue;
    // Looked at before it is opened: opening a FIFO wakes whoever waits at its other end, and
    // opening a device can act on the device.
    struct stat named {};
    if (::fstatat(listed, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !is_own_regular_file(named)) continue;
    UniqueFd file(::openat(listed, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // Looked at again through the descriptor: the name may have gone to another file meanwhile.
    struct stat info {};
    if (!file || ::fstat(file.get(), &info) != 0 || !is_own_regular_file(info)) continue;
    // A write in progress holds the lock; a killed one holds nothing.
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) continue;
    // Looked at under the lock: a write that has just finished has taken its mark off, and its
    // temporary's name has gone to the target.
    if (!carries_mark_of(file.get(), target_name) || !still_named(listed, entry->d_name, info)) continue;
    ::unlinkat(listed, entry->d_name, 0);
  }
}

}  // namespace tern::groups
