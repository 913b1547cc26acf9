#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace tern::gtk {

/// Keeps count of the ends of a web view's page process and says when loading the page once more
/// would only start page processes without end: one that keeps ending before its page has loaded,
/// or soon after it has. A single end, or ends far apart, always get the page loaded again.
class PageProcessEnds {
 public:
  /// The page has finished loading.
  void page_loaded();
  /// The page process ended at `now_us` (monotonic microseconds). Nothing where the page is to be
  /// loaded again; else why not, as in "it keeps ending before the page has loaded (4 times in a
  /// row)".
  std::optional<std::string> ended(std::int64_t now_us);

 private:
  bool loaded_ = false;  // since the last end
  int ends_before_load_in_a_row_ = 0;
  std::deque<std::int64_t> recent_ends_after_load_;
};

}  // namespace tern::gtk
