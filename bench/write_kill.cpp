// The write-kill experiment: a writer process replaces a 100 KB file over and over (every other
// round as a first write, the target removed before each write), its flushes slowed by 5 ms, and
// is killed with SIGKILL at a random moment 5–60 ms after it started. After each kill the target
// is looked at (empty? incomplete?) and the temporaries in sight are counted, then once more after
// the next write, which this process makes itself.
//
//   keplin_write_kill [ROUNDS] [--named]
//
// `--named` makes the writes use named temporaries, as on a file system without unnamed files.
// Prints one line of figures, and on standard error each temporary still in sight after a next
// write; the folder it works in is a fresh one under the temporary folder.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <thread>

#include "tern/groups/file_write.hpp"
#include "tern/groups/temporary_file.hpp"
#include "tern/groups/write_seams.hpp"

namespace {

namespace stdfs = std::filesystem;
using tern::Bytes;

constexpr std::size_t kContentSize = 100 * 1024;
constexpr std::string_view kTargetName = "passwords.json";

Bytes content() {
  Bytes bytes(kContentSize);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>('a' + i % 26);
  return bytes;
}

bool write_target(const stdfs::path& target) {
  return static_cast<bool>(
      tern::groups::write_whole_file(target.string(), target.string(), content(), tern::groups::WriteOptions{}));
}

// The writer's side: writes until it is killed.
[[noreturn]] void drive(const stdfs::path& target, bool first_writes) {
  for (;;) {
    if (first_writes) ::unlink(target.c_str());
    write_target(target);
  }
}

// Says on standard error what a leftover is, so that one which outlives the next write can be told
// apart: one made and killed before it could be marked stays by design.
void describe_leftovers(const stdfs::path& folder) {
  for (const auto& entry : stdfs::directory_iterator(folder)) {
    if (entry.path().filename() == kTargetName) continue;
    const bool marked = ::getxattr(entry.path().c_str(), tern::groups::kTemporaryMark, nullptr, 0) >= 0;
    std::fprintf(stderr, "left after the next write: %s, %ju bytes, %s\n", entry.path().filename().c_str(),
                 static_cast<std::uintmax_t>(stdfs::file_size(entry.path())), marked ? "marked" : "unmarked");
  }
}

std::size_t temporaries_in(const stdfs::path& folder) {
  std::size_t count = 0;
  for (const auto& entry : stdfs::directory_iterator(folder)) count += entry.path().filename() != kTargetName;
  return count;
}

void clear_all_but_target(const stdfs::path& folder) {
  for (const auto& entry : stdfs::directory_iterator(folder)) {
    if (entry.path().filename() != kTargetName) stdfs::remove(entry.path());
  }
}

struct Figures {
  int empty_target = 0;
  int partial_target = 0;
  std::size_t left_after_kill = 0;
  std::size_t left_after_next_write = 0;
};

}  // namespace

int main(int argc, char** argv) {
  // The writer's own start: `--drive TARGET first|replace named|unnamed`.
  if (argc == 5 && std::string_view(argv[1]) == "--drive") {
    tern::groups::write_seams().unnamed_temporaries = std::string_view(argv[4]) == "unnamed";
    drive(argv[2], std::string_view(argv[3]) == "first");
  }
  int rounds = 300;
  bool named = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--named") {
      named = true;
    } else {
      rounds = std::atoi(argv[i]);
    }
  }
  tern::groups::write_seams().unnamed_temporaries = !named;

  std::string pattern = (stdfs::temp_directory_path() / "keplin-write-kill-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const stdfs::path folder = pattern;
  const stdfs::path target = folder / kTargetName;
  const Bytes expected = content();

  std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<int> kill_after_ms(5, 60);
  Figures figures;
  for (int round = 0; round < rounds; ++round) {
    const bool first_writes = round % 2 == 0;
    clear_all_but_target(folder);
    if (first_writes) {
      stdfs::remove(target);
    } else if (!write_target(target)) {
      return 1;
    }

    // The writer is this program again, started afresh with the slow flushes preloaded.
    const pid_t writer = ::fork();
    if (writer < 0) return 1;
    if (writer == 0) {
      ::setenv("LD_PRELOAD", KEPLIN_SLOW_FSYNC_PATH, 1);
      ::execl("/proc/self/exe", argv[0], "--drive", target.c_str(), first_writes ? "first" : "replace",
              named ? "named" : "unnamed", nullptr);
      ::_exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kill_after_ms(random)));
    ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);

    if (stdfs::exists(target)) {
      std::ifstream file(target, std::ios::binary);
      const Bytes held{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
      if (held.empty()) {
        ++figures.empty_target;
      } else if (held != expected) {
        ++figures.partial_target;
      }
    }
    figures.left_after_kill += temporaries_in(folder);
    if (!write_target(target)) return 1;
    figures.left_after_next_write += temporaries_in(folder);
    describe_leftovers(folder);
  }
  stdfs::remove_all(folder);

  std::printf(
      "%d rounds, %s temporaries: empty target %d, partial target %d, temporaries left after the kill %zu, "
      "after the next write %zu\n",
      rounds, named ? "named" : "unnamed", figures.empty_target, figures.partial_target, figures.left_after_kill,
      figures.left_after_next_write);
  return 0;
}
