/*
 * Maps a filled `stat` structure to the JSON object the scripts receive, without touching the file
 * system itself.
 */
#include "tern/groups/file_info.hpp"

#include <unistd.h>

namespace tern::groups {
namespace {

Json milliseconds(const struct timespec& time) {
  // Exactly zero is taken as no time kept. Otherwise nanoseconds are cut, not rounded: 2 s and
  // 345678901 ns give 2345.
  if (time.tv_sec == 0 && time.tv_nsec == 0) return nullptr;
  return static_cast<std::int64_t>(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}

}  // namespace

Json file_info_json(const struct stat& info) {
  // `isSymlink` can be true only for lstat() results, as stat() follows links. `readonly` means
  // that nobody has a write bit, so 0444 is and 0644 is not.
  return Json{
      {"isFile", S_ISREG(info.st_mode)},
      {"isDirectory", S_ISDIR(info.st_mode)},
      {"isSymlink", S_ISLNK(info.st_mode)},
      {"size", static_cast<std::uint64_t>(info.st_size)},
      {"mtime", milliseconds(info.st_mtim)},
      {"atime", milliseconds(info.st_atim)},
      // Linux's stat() does not report when a file was born.
      {"birthtime", nullptr},
      {"readonly", (info.st_mode & 0222) == 0},
      {"fileAttributes", nullptr},
      {"dev", static_cast<std::uint64_t>(info.st_dev)},
      {"ino", static_cast<std::uint64_t>(info.st_ino)},
      {"mode", static_cast<std::uint32_t>(info.st_mode)},
      {"nlink", static_cast<std::uint64_t>(info.st_nlink)},
      {"uid", static_cast<std::uint32_t>(info.st_uid)},
      {"gid", static_cast<std::uint32_t>(info.st_gid)},
      {"rdev", static_cast<std::uint64_t>(info.st_rdev)},
      {"blksize", static_cast<std::uint64_t>(info.st_blksize)},
      {"blocks", static_cast<std::uint64_t>(info.st_blocks)},
  };
}

}  // namespace tern::groups
