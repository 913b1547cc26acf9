#include "tern/groups/file_write.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "tern/core/acl/temp_home_test_support.hpp"
#include "tern/groups/fs_errors.hpp"
#include "tern/groups/testing/files.hpp"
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

struct KillCase {
  const char* name;
  bool unnamed_temporaries;
  bool target_exists;
  WriteStep kill_at;
  // Whether the killed write can leave its temporary in sight (to be cleared by the next write).
  bool temporary_may_show;
};

TEST(FileWrite, AWriteKilledAtAnyStepLeavesTheTargetWholeOrAbsentAndTheNextWriteClearsUp) {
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
  };
  SeamsReset reset;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    const auto& [home, folder, target] = scene;
    if (c.target_exists) {
      ASSERT_TRUE(write(target, "[\"old\"]"));
    }

    write_seams().unnamed_temporaries = c.unnamed_temporaries;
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
    const auto left = entries_of(folder);
    const std::size_t expected = c.target_exists ? 1 : 0;
    if (c.temporary_may_show) {
      EXPECT_LE(left.size(), expected + 1);
    } else {
      EXPECT_EQ(left.size(), expected) << "nothing but the target is in sight";
    }

    // The next write, in either mode, removes what the killed one left.
    write_seams().unnamed_temporaries = !c.unnamed_temporaries;
    ASSERT_TRUE(write(target, "[\"next\"]"));
    EXPECT_EQ(read_file(target), "[\"next\"]");
    EXPECT_EQ(entries_of(folder), std::set<std::string>{"passwords.json"});
  }
}

TEST(FileWrite, ATemporaryThatIsStillBeingWrittenIsLeftAlone) {
  SeamsReset reset;
  Scene scene;
  const auto& [home, folder, target] = scene;
  // A temporary of the target held by a writer that is still at work (it holds the lock), and
  // names that only look alike.
  const auto busy = folder / ".passwords.json.Ab12Cd";
  std::ofstream(busy) << "half";
  const int held = ::open(busy.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  for (const char* other : {".passwords.json.Ab12C", ".passwords.json.Ab12C-", ".other.json.Ab12Cd"})
    std::ofstream(folder / other) << "kept";

  write_seams().unnamed_temporaries = false;
  ASSERT_TRUE(write(target, "[]"));
  ::close(held);
  EXPECT_EQ(entries_of(folder),
            (std::set<std::string>{"passwords.json", ".passwords.json.Ab12Cd", ".passwords.json.Ab12C",
                                   ".passwords.json.Ab12C-", ".other.json.Ab12Cd"}));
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
