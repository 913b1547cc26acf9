#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

namespace tern::gtk {

/// Takes files dropped onto the web view away from it (it would otherwise open them in place of
/// the page) and reports their paths instead.
void report_file_drops(WebKitWebView* view, std::function<void(std::vector<std::string>)> on_drop);

}  // namespace tern::gtk
