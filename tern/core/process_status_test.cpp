/*
 * Runs the status line parser over fixed lines, then checks the live lookups against the running
 * test process and its parent. In the table an empty `name` means that the line must be refused.
 */
#include "tern/core/process_status.hpp"

#include <unistd.h>

#include <algorithm>

#include <gtest/gtest.h>

namespace tern {
namespace {

TEST(ProcessStatus, ReadsNameStateAndParentWhateverTheNameHolds) {
  struct Case {
    std::string_view line;
    std::optional<std::string> name;
    char state;
    pid_t parent;
  };
  // `42 (a) b (c) Z 1 0` must give the name `a) b (c`, so the name ends at the last closing
  // parenthesis and not at the first.
  const Case cases[] = {
      {"42 (WebKitWebProces) S 7 42 42 0 -1", "WebKitWebProces", 'S', 7},
      {"42 (a) b (c) Z 1 0", "a) b (c", 'Z', 1},
      {"42 () R 3", "", 'R', 3},
      {"42 (no end S 7", std::nullopt, '?', 0},
      {"42 (cut) S", std::nullopt, '?', 0},
      {"", std::nullopt, '?', 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto status = parse_process_status(c.line);
    ASSERT_EQ(status.has_value(), c.name.has_value());
    if (!status) continue;
    EXPECT_EQ(status->name, *c.name);
    EXPECT_EQ(status->state, c.state);
    EXPECT_EQ(status->parent, c.parent);
  }
}

TEST(ProcessStatus, FindsThisProcessAndItsParent) {
  const auto ids = process_ids();
  EXPECT_NE(std::find(ids.begin(), ids.end(), getpid()), ids.end());
  const auto self = process_status(getpid());
  ASSERT_TRUE(self);
  EXPECT_EQ(self->parent, getppid());
  EXPECT_NE(self->state, 'Z');
}

}  // namespace
}  // namespace tern
