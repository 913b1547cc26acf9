#include "tern/gtk/page_process_ends.hpp"

namespace tern::gtk {
namespace {

// A page process that died on three starts in a row before its page loaded will die on the next
// as well.
constexpr int loads_in_a_row_bound = 3;
// One that died three times within a minute of its page being shown will keep doing so; ends
// further apart are independent mishaps, each worth a fresh load.
constexpr std::size_t ends_after_load_bound = 3;
constexpr std::int64_t ends_after_load_window_s = 60;

}  // namespace

void PageProcessEnds::page_loaded() {
  loaded_ = true;
  ends_before_load_in_a_row_ = 0;
}

std::optional<std::string> PageProcessEnds::ended(std::int64_t now_us) {
  if (!loaded_) {
    if (++ends_before_load_in_a_row_ <= loads_in_a_row_bound) return std::nullopt;
    return "it keeps ending before the page has loaded (" + std::to_string(ends_before_load_in_a_row_) +
           " times in a row)";
  }
  loaded_ = false;
  const std::int64_t window_start = now_us - ends_after_load_window_s * 1'000'000;
  while (!recent_ends_after_load_.empty() && recent_ends_after_load_.front() <= window_start)
    recent_ends_after_load_.pop_front();
  recent_ends_after_load_.push_back(now_us);
  if (recent_ends_after_load_.size() <= ends_after_load_bound) return std::nullopt;
  return "it keeps ending soon after the page has loaded (" + std::to_string(recent_ends_after_load_.size()) +
         " times within " + std::to_string(ends_after_load_window_s) + " s)";
}

}  // namespace tern::gtk
