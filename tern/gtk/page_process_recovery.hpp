#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace tern::gtk {

/// When the page process behind `view` ends abnormally, says so on standard error and loads the
/// page's `address` again, so the window comes back instead of freezing on its last picture. A
/// page process that keeps ending, before the page has loaded or soon after, is not started again
/// without end.
void load_again_when_page_process_ends(WebKitWebView* view, std::string address);

}  // namespace tern::gtk
