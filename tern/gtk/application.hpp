#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "tern/core/app_handle.hpp"
#include "tern/core/builder.hpp"
#include "tern/core/context.hpp"
#include "tern/core/dispatcher.hpp"
#include "tern/core/glib_ptr.hpp"
#include "tern/core/result.hpp"
#include "tern/core/task_runtime.hpp"
#include "tern/gtk/gtk_dialogs.hpp"
#include "tern/gtk/rendering_choice.hpp"

namespace tern::gtk {

/// The running application: owns the context record, the command groups, the web context, the
/// windows with their web views, and the task runtime.
class Application final : public AppHandle {
 public:
  /// Adds the shell's core groups and initialises every group in list order with its settings.
  static Result<std::unique_ptr<Application>> build(Builder builder, Context context);
  ~Application() override;

  /// Opens the configured windows and runs the event loop; once the last window has closed, every
  /// group sees the exit event, the web engine ends its processes (within a bound), and the
  /// process ends with exit code 0.
  [[noreturn]] void run();

  const Context& context() const override { return context_; }
  void run_on_main_thread(std::function<void()> work) override;
  void run_task(std::function<void()> work) override;
  NativeDialogs& dialogs() override { return dialogs_; }

 private:
  Application(Builder builder, Context context);

  Result<void> open_windows();
  WebKitWebView* create_web_view(const WindowConfig& config, const std::string& address);
  void install_scripts(WebKitUserContentManager* manager) const;
  void emit(const RunEvent& event);
  /// Lets the web engine write out what it holds and end its processes, within a bound.
  void end_web_engine();
  GtkWindow* main_window() const;

  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
  static WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer self);
  static void on_window_destroyed(GtkWidget* window, gpointer self);

  Builder builder_;
  Context context_;
  GtkDialogs dialogs_;
  std::unique_ptr<Dispatcher> dispatcher_;
  std::unique_ptr<TaskRuntime> tasks_;
  GObjectPtr<WebKitWebsiteDataManager> data_manager_;
  GObjectPtr<WebKitWebContext> web_context_;
  struct OpenWindow {
    std::string label;
    GtkWindow* window = nullptr;  // owned by GTK's list of top-level windows
    WebKitWebView* web_view = nullptr;
  };
  std::vector<OpenWindow> windows_;
  bool automation_ = false;
  CompositingChoice compositing_ = CompositingChoice::engine_default;
  GMainLoop* loop_ = nullptr;
};

}  // namespace tern::gtk
