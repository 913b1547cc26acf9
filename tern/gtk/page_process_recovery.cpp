#include "tern/gtk/page_process_recovery.hpp"

#include <cstdio>

namespace tern::gtk {
namespace {

const char* reason_text(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "exceeded its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      break;
  }
  return "was ended";
}

void on_page_process_ended(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
  const char* address = webkit_web_view_get_uri(view);
  std::fprintf(stderr, "the web view's page process %s; loading %s again\n", reason_text(reason),
               address ? address : "the page");
  std::fflush(stderr);
  // A fresh page process starts with the load and reads the page's data back from storage.
  webkit_web_view_reload(view);
}

}  // namespace

void reload_when_page_process_ends(WebKitWebView* view) {
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_page_process_ended), nullptr);
}

}  // namespace tern::gtk
