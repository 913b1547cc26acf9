#pragma once

#include <webkit2/webkit2.h>

namespace tern::gtk {

/// When the page process behind `view` ends abnormally, says so on standard error and loads the
/// page again, so the window comes back instead of freezing on its last picture.
void reload_when_page_process_ends(WebKitWebView* view);

}  // namespace tern::gtk
