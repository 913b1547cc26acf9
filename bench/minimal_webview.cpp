// The smallest WebKitGTK host of a page in a folder: an 800×600 window with one web view, which the
// benchmarks hold Keplin against. It makes Keplin's compositing choice unless started with
// --engine-default, and lets WebKitWebDriver drive it as Keplin does.
//
//   keplin_minimal_webview [--engine-default] FOLDER/index.html
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string_view>

#include "tern/gtk/rendering_choice.hpp"

namespace {

// Set by main before gtk_main runs, so the automation callback, which has no other way to reach
// the view, finds it when the main loop delivers a signal.
WebKitWebView* the_view = nullptr;

// Hands the driver the view that already exists instead of making a second one, so a session works
// on the page that main loaded.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer) { return the_view; }

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "keplin_minimal_webview");
  webkit_automation_session_set_application_info(session, info);
  // The session holds its own reference to the info, so the local one is given back here.
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  // The option counts only as the first of two arguments; alone it leaves argc at 2 and is taken
  // for the path of the page.
  const bool engine_default = argc == 3 && std::string_view(argv[1]) == "--engine-default";
  if (argc != 2 && !engine_default) {
    g_printerr("usage: %s [--engine-default] FOLDER/index.html\n", argv[0]);
    return 2;
  }
  const auto compositing =
      engine_default ? tern::gtk::CompositingChoice::engine_default : tern::gtk::settle_compositing();
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_get_default();
  // WebKitWebDriver sets this variable for the browser it starts; without it the page runs with
  // automation off.
  const bool automation = g_getenv("WEBKIT_INSPECTOR_SERVER") != nullptr;
  if (automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), nullptr);
  }
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_allow_file_access_from_file_urls(settings, TRUE);  // the page's module script
  tern::gtk::apply_compositing_choice(settings, compositing);
  // Whether automation controls a view can be set only while it is constructed, which is why the
  // properties go through g_object_new.
  the_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                          "is-controlled-by-automation", automation, nullptr));
  g_object_unref(settings);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Minimal web view");
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(the_view));
  // Closing the window ends gtk_main, and with it the program.
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  // The page is the last argument in both accepted forms of the command line.
  gchar* uri = g_filename_to_uri(argv[argc - 1], nullptr, nullptr);
  webkit_web_view_load_uri(the_view, uri);
  g_free(uri);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
