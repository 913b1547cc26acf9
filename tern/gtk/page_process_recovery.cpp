#include "tern/gtk/page_process_recovery.hpp"

#include <cstdio>
#include <memory>
#include <utility>

#include "tern/gtk/page_process_ends.hpp"

namespace tern::gtk {
namespace {

struct Recovery {
  std::string address;
  PageProcessEnds ends;
};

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

void on_page_process_ended(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto& recovery = *static_cast<Recovery*>(data);
  const char* address = recovery.address.c_str();
  if (auto why_not = recovery.ends.ended(g_get_monotonic_time())) {
    std::fprintf(stderr, "the web view's page process %s; %s, so %s is not loaded again\n", reason_text(reason),
                 why_not->c_str(), address);
    std::fflush(stderr);
    return;
  }
  std::fprintf(stderr, "the web view's page process %s; loading %s again\n", reason_text(reason), address);
  std::fflush(stderr);
  // Not a reload: a view whose page process ended before the page committed has no address left,
  // and a reload of it does nothing. A fresh page process reads the page's data back from storage.
  webkit_web_view_load_uri(view, address);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_FINISHED) static_cast<Recovery*>(data)->ends.page_loaded();
}

}  // namespace

void load_again_when_page_process_ends(WebKitWebView* view, std::string address) {
  auto recovery = std::make_unique<Recovery>(Recovery{std::move(address), {}});
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_page_process_ended), recovery.get());
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), recovery.get());
  // The view owns it, and drops its signal handlers before its data.
  g_object_set_data_full(G_OBJECT(view), "tern-page-process-recovery", recovery.release(),
                         [](gpointer data) { delete static_cast<Recovery*>(data); });
}

}  // namespace tern::gtk
