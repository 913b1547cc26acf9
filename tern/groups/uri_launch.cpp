/*
 * Opens URIs through GIO, with the default handler or with a named desktop application. Both ways
 * use a launch context that has first been given the started environment, and both report failure
 * as a Result. The deferred form moves its arguments into a main-thread task and turns that Result
 * into the request's answer.
 */
#include "tern/groups/uri_launch.hpp"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "tern/core/glib_ptr.hpp"
#include "tern/groups/started_environment.hpp"

namespace tern::groups {

Result<void> launch_uri(const std::string& uri, const std::optional<std::string>& application) {
  GObjectPtr<GAppLaunchContext> context(g_app_launch_context_new());
  restore_started_environment(context.get());
  GErrorOut error;
  if (!application) {
    if (!g_app_info_launch_default_for_uri(uri.c_str(), context.get(), error.out())) return make_error(error.message());
    return {};
  }
  // Only an installed application can be named: the page never gets to choose a command line.
  const std::string desktop_id = *application + ".desktop";
  GObjectPtr<GDesktopAppInfo> app(g_desktop_app_info_new(desktop_id.c_str()));
  if (!app) return make_error("no installed application is named " + *application);
  // A one-element list on the stack: GIO only reads it during the call, so there is nothing to
  // free.
  GList uris{const_cast<char*>(uri.c_str()), nullptr, nullptr};
  if (!g_app_info_launch_uris(G_APP_INFO(app.get()), &uris, context.get(), error.out()))
    return make_error(error.message());
  return {};
}

void launch_uri_later(AppHandle& app, Responder responder, std::string uri, std::optional<std::string> application) {
  app.run_on_main_thread(
      [responder = std::move(responder), uri = std::move(uri), application = std::move(application)]() mutable {
        auto launched = launch_uri(uri, application);
        if (!launched) return responder.reject(launched.error());
        responder.resolve(nullptr);
      });
}

std::string file_uri(const std::string& path) {
  GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
  GCharPtr uri(g_file_get_uri(file.get()));
  return uri.get();
}

}  // namespace tern::groups
