#include "tern/groups/file_write.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "tern/core/acl/temp_home_test_support.hpp"
#include "tern/groups/fs_errors.hpp"
#include "tern/groups/temporary_file.hpp"
#include "tern/groups/testing/files.hpp"
#include "tern/groups/unique_fd.hpp"
#include "tern/groups/write_seams.hpp"

namespace tern::groups {
namespace {

namespace stdfs = std::filesystem;

using testing::bytes_of;
using testing::read_file;

// A fresh folder and the file in it that the test writes.
struct Scene {
  explicit Scene(const char* folder_name = "Documents") : folder(home.root() / folder_name) {
    stdfs::create_directories(folder);
  }
  test::TempHome home;
  stdfs::path folder;
  stdfs::path target = folder / "passwords.json";
};

std::set<std::string> entries_of(const stdfs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : stdfs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

Result<void> write(const stdfs::path& path, const std::string& content) {
  return write_whole_file(path.string(), path.string(), bytes_of(content), WriteOptions{});
}

// Puts the seams back for the tests that follow.
struct SeamsReset {
  ~SeamsReset() { write_seams() = WriteSeams{}; }
};

// The step at which the child process below ends, as a kill there would end it.
WriteStep g_kill_at;

void end_at_chosen_step(WriteStep step) {
  if (step == g_kill_at) ::_exit(0);
}

// Whether files in `folder` can carry user extended attributes, on which telling our leftovers
// from other programs' files depends.
bool keeps_user_attributes(const stdfs::path& folder) {
  const auto probe = folder / "attribute-probe";
  std::ofstream(probe) << "";
  const bool kept = ::setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
  stdfs::remove(probe);
  return kept;
}

struct KillCase {
  const char* name;
  bool unnamed_temporaries;
  bool target_exists;
  WriteStep kill_at;
  // Whether the killed write can leave its temporary in sight.
  bool temporary_may_show;
  // Whether the temporary carries our mark; without it nothing can prove it ours, and a
  // leftover in sight stays after the next write.
  bool marked = true;
};

TEST(FileWrite, AWriteKilledAtAnyStepLeavesTheTargetWholeOrAbsentAndTheNextWriteClearsUpWhatItProvesItsOwn) {
  const KillCase cases[] = {
      {"unnamed, first write, empty temporary", true, false, WriteStep::temporary_made, false},
      {"unnamed, first write, content synced", true, false, WriteStep::content_synced, false},
      {"unnamed, replacement, empty temporary", true, true, WriteStep::temporary_made, false},
      {"unnamed, replacement, content synced", true, true, WriteStep::content_synced, false},
      {"unnamed, replacement, named but not yet renamed", true, true, WriteStep::linked, true},
      {"named, first write, empty temporary", false, false, WriteStep::temporary_made, true},
      {"named, first write, content synced", false, false, WriteStep::content_synced, true},
      {"named, replacement, empty temporary", false, true, WriteStep::temporary_made, true},
      {"named, replacement, content synced", false, true, WriteStep::content_synced, true},
      {"unmarked, unnamed, replacement, named but not yet renamed", true, true, WriteStep::linked, true, false},
      {"unmarked, named, first write, content synced", false, false, WriteStep::content_synced, true, false},
      {"unmarked, named, replacement, content synced", false, true, WriteStep::content_synced, true, false},
  };
  SeamsReset reset;
  int rows_needing_attributes = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    const auto& [home, folder, target] = scene;
    if (c.marked && !keeps_user_attributes(folder)) {
      ++rows_needing_attributes;
      continue;
    }
    if (c.target_exists) {
      ASSERT_TRUE(write(target, "[\"old\"]"));
    }

    write_seams().unnamed_temporaries = c.unnamed_temporaries;
    write_seams().mark_temporaries = c.marked;
    write_seams().at_step = end_at_chosen_step;
    g_kill_at = c.kill_at;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      (void)write(target, "[\"new\"]");
      ::_exit(1);  // the chosen step never came
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write reached the chosen step";
    write_seams().at_step = nullptr;

    if (c.target_exists) {
      EXPECT_EQ(read_file(target), "[\"old\"]");
    } else {
      EXPECT_FALSE(stdfs::exists(target)) << "a first write shows no target until it is whole";
    }
    auto left = entries_of(folder);
    const std::size_t expected = c.target_exists ? 1 : 0;
    if (c.temporary_may_show) {
      EXPECT_LE(left.size(), expected + 1);
    } else {
      EXPECT_EQ(left.size(), expected) << "nothing but the target is in sight";
    }

    // The next write, in either mode, removes what the killed one left, if it can prove it its own.
    write_seams().unnamed_temporaries = !c.unnamed_temporaries;
    ASSERT_TRUE(write(target, "[\"next\"]"));
    EXPECT_EQ(read_file(target), "[\"next\"]");
    left.insert("passwords.json");
    EXPECT_EQ(entries_of(folder), c.marked ? std::set<std::string>{"passwords.json"} : left);
    if (c.marked) {
      EXPECT_LT(::getxattr(target.c_str(), kTemporaryMark, nullptr, 0), 0)
          << "the target carries no mark of a temporary";
    }
  }
  if (rows_needing_attributes > 0) {
    GTEST_SKIP() << rows_needing_attributes << " rows need a file system with user extended attributes";
  }
}

// Sets our mark on `path` as the given target's; false where the file system keeps no user
// attributes.
bool mark_as_temporary_of(const stdfs::path& path, const std::string& target) {
  if (::setxattr(path.c_str(), kTemporaryMark, target.data(), target.size(), 0) == 0) return true;
  EXPECT_TRUE(errno == ENOTSUP || errno == EOPNOTSUPP) << "setxattr: " << std::strerror(errno);
  return false;
}

enum class Mark { none, this_target, other_target };

// What stands under the neighbour's name.
enum class Entry { file, fifo, link_to_fifo };

struct NeighbourCase {
  const char* name;
  const char* target;  // the file the write replaces
  const char* file;    // the file beside it that must survive the write
  Mark mark;
  bool locked;  // a writer still holds it
  Entry entry = Entry::file;
};

// Tells whether anything opened a file while it is watched.
class OpenWatch {
 public:
  explicit OpenWatch(const stdfs::path& path) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    watching_ = fd_ && ::inotify_add_watch(fd_.get(), path.c_str(), IN_OPEN) >= 0;
  }
  bool watching() const { return watching_; }
  bool saw_open() const {
    alignas(inotify_event) char events[4096];
    return ::read(fd_.get(), events, sizeof events) > 0;
  }

 private:
  UniqueFd fd_;
  bool watching_ = false;
};

TEST(FileWrite, AWriteRemovesNothingBesideItsTargetThatItCannotProveItsOwnLeftover) {
  const NeighbourCase cases[] = {
      // Other programs' files whose names merely look like a temporary of the target.
      {"a backup beside the list", "passwords.json", ".passwords.json.backup", Mark::none, false},
      {"an old copy beside the list", "passwords.json", ".passwords.json.old123", Mark::none, false},
      {"another program's temporary, unlocked while it copies", "passwords.json", ".passwords.json.Xy12Zq", Mark::none,
       false},
      {"a backup beside an export", "accounts.csv", ".accounts.csv.backup", Mark::none, false},
      {"a kept copy beside the settings", "config.json", ".config.json.keep01", Mark::none, false},
      // A mark alone is no proof either: the name must be one that only our writes give.
      {"another program's temporary carrying our mark", "passwords.json", ".passwords.json.Xy12Zq", Mark::this_target,
       false},
      // Our name alone is no proof: without our mark for this very target the file stays.
      {"our name without our mark", "passwords.json", ".passwords.json.tern-Xy12Zq", Mark::none, false},
      {"our name, marked for another file", "passwords.json", ".passwords.json.tern-Xy12Zq", Mark::other_target, false},
      // One of ours that a writer is still at work on.
      {"our temporary still being written", "passwords.json", ".passwords.json.tern-Ab12Cd", Mark::this_target, true},
      // Names that only look alike.
      {"our name, a letter short", "passwords.json", ".passwords.json.tern-Ab12C", Mark::this_target, false},
      {"our name with a sign in it", "passwords.json", ".passwords.json.tern-Ab12C-", Mark::this_target, false},
      {"the temporary of another file", "passwords.json", ".other.json.tern-Ab12Cd", Mark::this_target, false},
      {"an old name, a letter short", "passwords.json", ".passwords.json.Ab12C", Mark::none, false},
      {"an old name with a sign in it", "passwords.json", ".passwords.json.Ab12C-", Mark::none, false},
      {"an old name of another file", "passwords.json", ".other.json.Ab12Cd", Mark::none, false},
      // Not even opened: opening a FIFO wakes the program that waits to write into it, which then
      // dies of a broken pipe once the opener has gone.
      {"a FIFO named as ours", "passwords.json", ".passwords.json.tern-fifo01", Mark::none, false, Entry::fifo},
      {"a link named as ours to a FIFO", "passwords.json", ".passwords.json.tern-link01", Mark::none, false,
       Entry::link_to_fifo},
  };
  SeamsReset reset;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool unnamed : {true, false}) {
      SCOPED_TRACE(unnamed ? "unnamed temporaries" : "named temporaries");
      Scene scene;
      const auto& folder = scene.folder;
      const auto target = folder / c.target;
      const auto neighbour = folder / c.file;
      const auto fifo = c.entry == Entry::link_to_fifo ? scene.home.root() / "fifo" : neighbour;
      std::ofstream(target) << "old";
      if (c.entry == Entry::file) {
        std::ofstream(neighbour) << "not ours";
      } else {
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
        if (c.entry == Entry::link_to_fifo) stdfs::create_symlink(fifo, neighbour);
      }
      const OpenWatch watch(fifo);
      ASSERT_TRUE(c.entry == Entry::file || watch.watching()) << std::strerror(errno);
      if (c.mark != Mark::none) {
        if (!mark_as_temporary_of(neighbour, c.mark == Mark::this_target ? c.target : "other.json")) continue;
      }
      UniqueFd held;
      if (c.locked) {
        held.reset(::open(neighbour.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(held);
        ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);
      }

      write_seams().unnamed_temporaries = unnamed;
      ASSERT_TRUE(write(target, "new"));
      EXPECT_EQ(read_file(target), "new");
      if (c.entry == Entry::file) {
        EXPECT_EQ(read_file(neighbour), "not ours");
      } else {
        EXPECT_FALSE(watch.saw_open()) << "the FIFO was opened";
        EXPECT_TRUE(stdfs::is_fifo(stdfs::symlink_status(fifo)));
        EXPECT_EQ(stdfs::is_symlink(stdfs::symlink_status(neighbour)), c.entry == Entry::link_to_fifo);
      }
      EXPECT_EQ(entries_of(folder), (std::set<std::string>{c.target, c.file}));
    }
  }
}

// Makes a folder refuse new entries for as long as it lives: through its permissions, or for the
// superuser, whom permissions do not stop, through the immutable attribute.
class ClosedFolder {
 public:
  explicit ClosedFolder(const stdfs::path& folder) : folder_(folder) {
    if (::geteuid() != 0) {
      stdfs::permissions(folder, stdfs::perms::owner_read | stdfs::perms::owner_exec);
      refusal_ = EACCES;
      return;
    }
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    if (fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      if (::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0) refusal_ = EPERM;
    }
  }
  ~ClosedFolder() {
    if (refusal_ == EACCES) stdfs::permissions(folder_, stdfs::perms::owner_all);
    if (refusal_ == EPERM) {
      int flags = 0;
      ::ioctl(fd_, FS_IOC_GETFLAGS, &flags);
      flags &= ~FS_IMMUTABLE_FL;
      ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
    }
    if (fd_ >= 0) ::close(fd_);
  }
  ClosedFolder(const ClosedFolder&) = delete;
  ClosedFolder& operator=(const ClosedFolder&) = delete;

  // The error by which the folder refuses a new entry; 0 when it could not be closed.
  int refusal() const { return refusal_; }

 private:
  stdfs::path folder_;
  int fd_ = -1;
  int refusal_ = 0;
};

TEST(FileWrite, AFileInAFolderThatTakesNoNewEntriesIsWrittenInPlace) {
  Scene scene("shared");
  const auto& [home, folder, target] = scene;
  const auto other_name = folder / "same-file.json";
  std::ofstream(target) << "[\"a longer old list\"]";
  stdfs::permissions(target, static_cast<stdfs::perms>(0640));
  stdfs::create_hard_link(target, other_name);
  struct stat before {};
  ASSERT_EQ(::stat(target.c_str(), &before), 0);

  ClosedFolder closed(folder);
  if (closed.refusal() == 0) GTEST_SKIP() << "this file system cannot close a folder to the superuser";
  ASSERT_TRUE(write(target, "[]"));
  EXPECT_EQ(read_file(target), "[]");
  EXPECT_EQ(read_file(other_name), "[]") << "the hard link still shares the file";
  struct stat after {};
  ASSERT_EQ(::stat(target.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(entries_of(folder), (std::set<std::string>{"passwords.json", "same-file.json"}));

  // A file that is not there yet cannot be made, and says why.
  const auto absent = folder / "new.json";
  auto refused = write(absent, "[]");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), open_failure(absent.string(), closed.refusal()));
}

}  // namespace
}  // namespace tern::groups
