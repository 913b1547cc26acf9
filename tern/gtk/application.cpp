/*
 * Runs a GTK program whose windows show a web page that can call command groups. Building
 * registers the path and app groups, initialises the groups and makes the dispatcher; running then
 * starts GTK, creates the web context, registers its two schemes and opens the windows, in that
 * order. Page calls arrive over the IPC scheme and go to the dispatcher, while run events go to
 * the groups. Closing the last window quits the loop; the task runtime and then the web engine are
 * shut down before the process exits.
 */
#include "tern/gtk/application.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tern/core/base_directory.hpp"
#include "tern/core/fatal.hpp"
#include "tern/groups/app_group.hpp"
#include "tern/groups/path_group.hpp"
#include "tern/gtk/asset_scheme.hpp"
#include "tern/gtk/engine_processes.hpp"
#include "tern/gtk/file_drop.hpp"
#include "tern/gtk/ipc_scheme.hpp"
#include "tern/gtk/main_thread.hpp"
#include "tern/gtk/page_process_recovery.hpp"
#include "tern/gtk/rendering_choice.hpp"
#include "tern/gtk/window.hpp"

namespace tern::gtk {
namespace {

// Long enough for the engine to write out a large list on a busy machine, short enough that a
// closed program never lingers for long.
constexpr std::chrono::milliseconds engine_end_bound{2000};

}  // namespace

// The dialogs get a lookup instead of a window: none exists yet, and the front window changes as
// windows close.
Application::Application(Builder builder, Context context)
    : builder_(std::move(builder)),
      context_(std::move(context)),
      dialogs_([this] { return main_window(); }),
      tasks_(std::make_unique<TaskRuntime>()) {}

Application::~Application() = default;

Result<std::unique_ptr<Application>> Application::build(Builder builder, Context context) {
  for (auto make : {groups::make_path_group, groups::make_app_group}) {
    auto group = make();
    if (!group) return make_error(group.error());
    builder.register_group(std::move(*group));
  }
  // The groups receive a reference to the application, so it needs its final address before they
  // are initialised. The constructor is private, which rules out make_unique.
  std::unique_ptr<Application> app(new Application(std::move(builder), std::move(context)));
  if (auto done = initialise_groups(app->builder_.groups(), *app, app->context_.config); !done)
    return make_error(done.error());

  // Read from the application's own context, as the parameter has been moved from. The check keeps
  // this reference, so the authority must not be replaced while the dispatcher lives.
  const acl::RuntimeAuthority& authority = *app->context_.runtime_authority;
  CommandCheck check = [&authority](const InvokeRequest& request) -> Result<std::vector<const acl::ResolvedCommand*>> {
    auto outcome = authority.check(request.key, request.window_label, request.webview_label, request.origin);
    if (!outcome.allowed()) return make_error(*outcome.refusal);
    // A member is not moved implicitly on return; without the move the list would be copied.
    return std::move(outcome.commands);
  };
  app->dispatcher_ = std::make_unique<Dispatcher>(app->builder_.invoke_key(), app->builder_.groups(),
                                                  app->builder_.native(), std::move(check), *app);
  return app;
}

void Application::run_on_main_thread(std::function<void()> work) { post_to_main_thread(std::move(work)); }

void Application::run_task(std::function<void()> work) { tasks_->post(std::move(work)); }

// The oldest window still open counts as the main one; there is none before the first opens or
// after the last closes.
GtkWindow* Application::main_window() const { return windows_.empty() ? nullptr : windows_.front().window; }

void Application::install_scripts(WebKitUserContentManager* manager) const {
  auto add = [manager](const std::string& source, bool top_frame_only) {
    WebKitUserScript* script = webkit_user_script_new(
        source.c_str(), top_frame_only ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    // The manager takes its own reference to the script, so ours is dropped right after.
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
  };
  // The bootstrap script is added ahead of the global and group scripts. Only a group's script can
  // ask to run in subframes as well.
  add(builder_.bootstrap_script(), true);
  for (auto script : context_.global_scripts) add(std::string(script), true);
  for (const auto& group : builder_.groups())
    if (group.init_script) add(*group.init_script, group.init_script_top_frame_only);
}

WebKitWebView* Application::create_web_view(const WindowConfig& config, const std::string& address) {
  // The view takes its own references to the manager and the settings, so ours can go when this
  // method returns.
  GObjectPtr<WebKitUserContentManager> manager(webkit_user_content_manager_new());
  install_scripts(manager.get());
  GObjectPtr<WebKitSettings> settings(webkit_settings_new());
  webkit_settings_set_enable_developer_extras(settings.get(), config.devtools.value_or(false));
  webkit_settings_set_enable_javascript(settings.get(), !config.javascript_disabled);
  webkit_settings_set_javascript_can_access_clipboard(settings.get(), TRUE);
  apply_compositing_choice(settings.get(), compositing_);
  if (config.user_agent) webkit_settings_set_user_agent(settings.get(), config.user_agent->c_str());
  // Must be set at construction: WebDriver only drives views created as automation-controlled.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_.get(),
                                            "user-content-manager", manager.get(), "settings", settings.get(),
                                            "is-controlled-by-automation", automation_, nullptr));
  // The view owns this copy of the label and frees it when it is destroyed or the key is set
  // again.
  g_object_set_data_full(G_OBJECT(view), webview_label_key, g_strdup(config.label.c_str()), g_free);
  load_again_when_page_process_ends(view, address);
  if (config.drag_drop_enabled) {
    // The label is captured by value because the handler lives as long as the view, well past this
    // call.
    report_file_drops(view, [this, label = config.label](std::vector<std::string> paths) {
      emit(RunEvent{RunEvent::Kind::DragDrop, label, std::move(paths)});
    });
  }
  return view;
}

Result<void> Application::open_windows() {
  for (const auto& config : context_.config.app.windows) {
    if (!config.create) continue;
    // The load starts the web process, whose own start-up is the longest step before the first
    // frame: it goes first, and the window is made while that process starts.
    std::string address = std::string(page_origin) + "/" + config.url;
    WebKitWebView* view = create_web_view(config, address);
    webkit_web_view_load_uri(view, address.c_str());
    GtkWindow* window = create_window(config, context_.default_window_icon);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    // From here on the window's entry in the list must go when GTK destroys it, since the list
    // holds plain pointers.
    g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroyed), this);
    windows_.push_back({config.label, window, view});
    if (config.visible) gtk_widget_show_all(GTK_WIDGET(window));
  }
  // With no window, nothing would ever quit the loop. This also covers a configuration whose
  // windows all have `create` off.
  if (windows_.empty()) return make_error("the configuration creates no window");
  return {};
}

void Application::on_window_destroyed(GtkWidget* window, gpointer self) {
  auto* app = static_cast<Application*>(self);
  // Dropping the entry keeps the dialogs and the automation session from being handed a destroyed
  // window or its view.
  std::erase_if(app->windows_, [window](const OpenWindow& open) { return GTK_WIDGET(open.window) == window; });
  // Quitting lets the loop call in `run` return, which begins the shutdown sequence.
  if (app->windows_.empty() && app->loop_) g_main_loop_quit(app->loop_);
}

void Application::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
  auto* app = static_cast<Application*>(self);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, app->context_.package_info.name.c_str());
  const auto& version = app->context_.package_info.version;
  webkit_application_info_set_version(info, static_cast<guint64>(version.major), static_cast<guint64>(version.minor),
                                      static_cast<guint64>(version.patch));
  webkit_automation_session_set_application_info(session, info);
  // The session holds its own reference to the info.
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), self);
}

// The driver is given the first open window's existing view, never a new one; null when no window
// is open.
WebKitWebView* Application::on_automation_create_web_view(WebKitAutomationSession*, gpointer self) {
  auto* app = static_cast<Application*>(self);
  return app->windows_.empty() ? nullptr : app->windows_.front().web_view;
}

// Handlers run one after another on the calling thread, so a slow one holds up the window.
void Application::emit(const RunEvent& event) {
  for (auto& group : builder_.groups())
    if (group.on_event) group.on_event(*this, event);
}

void Application::end_web_engine() {
  // The engine's processes hold what the page stored last (local storage is written by the
  // network process). Dropping the context and then its data manager lets them write it out and
  // end in order; waiting for that means nothing is lost when everything of the session is ended
  // the moment this process has gone, as at a logout.
  web_context_.reset();
  data_manager_.reset();
  // A timeout is only reported; the shutdown goes on regardless.
  if (!wait_for_engine_processes(engine_end_bound))
    std::fputs("the web engine's processes did not end in time; the page's last writes may still be on their way\n",
               stderr);
}

void Application::run() {
  // Must be settled before any view is made, since each view's settings take it over.
  compositing_ = settle_compositing();
  // Unlike gtk_init, the checking form returns on failure, so the error can be reported here.
  if (!gtk_init_check(nullptr, nullptr)) fatal_stop("Failed to setup app: cannot open the display");

  const auto& identifier = context_.config.identifier;
  auto data_dir = resolve_base_directory(BaseDirectory::AppLocalData, identifier);
  auto cache_dir = resolve_base_directory(BaseDirectory::AppCache, identifier);
  if (!data_dir || !cache_dir) fatal_stop("Failed to setup app: no folder for the web view's data");
  // Local storage holds the only copy of the page's data: keep it in a persistent per-user folder.
  std::string storage = (std::filesystem::path(*data_dir) / "webview").string();
  std::string cache = (std::filesystem::path(*cache_dir) / "webview").string();
  // Made here so that the folders are the user's alone before the web view fills them.
  g_mkdir_with_parents(storage.c_str(), 0700);
  // The mode applies only to folders created by these calls; an existing folder keeps its
  // permissions.
  g_mkdir_with_parents(cache.c_str(), 0700);
  // The base directories can only be given at construction, and every view shares them through the
  // one web context.
  data_manager_.reset(
      WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", storage.c_str(),
                                               "base-cache-directory", cache.c_str(), nullptr)));
  web_context_.reset(webkit_web_context_new_with_website_data_manager(data_manager_.get()));

  // Both schemes must be registered before the windows open, because the first page load already
  // uses this one. The callbacks receive the application as a plain pointer, so it has to outlive
  // the context.
  webkit_web_context_register_uri_scheme(
      web_context_.get(), asset_scheme,
      [](WebKitURISchemeRequest* request, gpointer self) {
        serve_asset_request(request, static_cast<Application*>(self)->context_.asset_provider);
      },
      this, nullptr);
  webkit_web_context_register_uri_scheme(
      web_context_.get(), ipc_scheme,
      [](WebKitURISchemeRequest* request, gpointer self) {
        auto* app = static_cast<Application*>(self);
        // The responder travels with the request, so the answer may be given after this callback
        // has returned.
        handle_ipc_request(request, [app](InvokeRequest invoke, std::string presented, Responder responder) {
          app->dispatcher_->dispatch(std::move(invoke), presented, std::move(responder));
        });
      },
      this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, asset_scheme);
  webkit_security_manager_register_uri_scheme_as_secure(security, ipc_scheme);
  // The page's origin differs from the IPC scheme's, so its calls are cross-origin requests, which
  // the engine only lets through to a CORS-enabled scheme.
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, ipc_scheme);

  // WebKitWebDriver announces itself through this variable; without it nobody may drive the window.
  automation_ = g_getenv("WEBKIT_INSPECTOR_SERVER") != nullptr;
  // Decided before the windows open, because each view takes the flag at construction.
  if (automation_) {
    webkit_web_context_set_automation_allowed(web_context_.get(), TRUE);
    g_signal_connect(web_context_.get(), "automation-started", G_CALLBACK(on_automation_started), this);
  }

  // Made before the windows, so that a destroyed window finds a loop to quit.
  loop_ = g_main_loop_new(nullptr, FALSE);
  if (auto opened = open_windows(); !opened) fatal_stop("Failed to setup app: " + opened.error());
  // The windows exist by now but the loop is not running yet, so a long handler here delays the
  // first frame.
  emit(RunEvent{RunEvent::Kind::Ready, {}, {}});
  g_main_loop_run(loop_);

  // Sent while the task runtime still exists, so a group can queue its last writes here and the
  // reset below still runs them.
  emit(RunEvent{RunEvent::Kind::Exit, {}, {}});
  tasks_.reset();  // lets queued writes finish before the process ends
  end_web_engine();
  // _Exit neither flushes streams nor runs destructors, this object's included, so output is
  // flushed by hand and any cleanup that matters must come before this point.
  std::fflush(stdout);
  std::_Exit(0);
}

}  // namespace tern::gtk
