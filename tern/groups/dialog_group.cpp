/*
 * Answers the commands `open`, `save` and `message` by checking the arguments first and then
 * queueing a native dialog for the main thread. A bad argument is rejected before anything is
 * queued, so no dialog appears for it. The responder travels by copy into the queued closure and
 * on into the dialog's callback, which answers once the user has finished. A chosen path joins the
 * runtime file scope before the answer goes out, so a script that uses it at once finds it
 * admitted.
 */
#include "tern/groups/dialog_group.hpp"

#include <memory>

#include "tern/core/acl/path_scope.hpp"
#include "tern/core/args.hpp"
#include "tern/core/context.hpp"
#include "tern/groups/dialog_options.hpp"
#include "tern/groups/json_args.hpp"
#include "tern/js/scripts.hpp"

namespace tern::groups {
namespace {

// What the user chose becomes usable by the file-system commands, wherever it lies.
void admit_chosen(AppHandle& app, const std::string& path, bool directory) {
  // The scope exists only if something has put it into the app's state. Without it the dialogs
  // still answer with the path, but nothing is admitted.
  auto scope = app.state<acl::RuntimeFileScope>();
  if (!scope) return;
  if (directory) {
    scope->allow_directory(path, true);
  } else {
    scope->allow_file(path);
  }
}

void open_dialog(Invoke& invoke, AppHandle& app) {
  auto options = file_dialog_options(invoke.request);
  if (!options) return invoke.responder.reject(options.error());
  // The closure may run after the handler has returned, so it owns its options and responder and
  // keeps no reference to `invoke`. `app` is held by reference and must outlive the dialog.
  app.run_on_main_thread([&app, responder = invoke.responder, options = std::move(*options)]() mutable {
    app.dialogs().pick(options, [&app, responder, multiple = options.multiple, directory = options.directory](
                                    std::optional<std::vector<std::string>> chosen) mutable {
      // Cancelling and an empty list both answer null, which also keeps front() below from meeting
      // an empty vector.
      if (!chosen || chosen->empty()) return responder.resolve(nullptr);
      for (const auto& path : *chosen) admit_chosen(app, path, directory);
      // The shape follows the request, not the number chosen: with `multiple` a single file is
      // still a list of one, without it a plain string.
      if (multiple) return responder.resolve(*chosen);
      responder.resolve(chosen->front());
    });
  });
}

void save_dialog(Invoke& invoke, AppHandle& app) {
  auto options = file_dialog_options(invoke.request);
  if (!options) return invoke.responder.reject(options.error());
  app.run_on_main_thread([&app, responder = invoke.responder, options = std::move(*options)]() mutable {
    // The dialog completes the name itself, so that its question before replacing a file is
    // asked about the file that will really be written.
    auto complete = [options](const std::string& chosen) { return with_default_extension(chosen, options); };
    app.dialogs().save(options, std::move(complete), [&app, responder](std::optional<std::string> path) mutable {
      if (!path) return responder.resolve(nullptr);
      // Admitted as a single file whatever `directory` says in the options.
      admit_chosen(app, *path, false);
      responder.resolve(*path);
    });
  });
}

Result<MessageKind> message_kind(const InvokeRequest& request) {
  auto kind = optional_string(request, "kind");
  if (!kind) return make_error(kind.error());
  // An absent kind means info. The names are matched exactly, so `Info` ends in the error below.
  if (!*kind || **kind == "info") return MessageKind::Info;
  if (**kind == "warning") return MessageKind::Warning;
  if (**kind == "error") return MessageKind::Error;
  return make_error(invalid_args("kind", request.command,
                                 "unknown variant `" + **kind + "`, expected one of `info`, `warning`, `error`"));
}

void message_box(Invoke& invoke, AppHandle& app) {
  auto text = required_string(invoke.request, "message");
  if (!text) return invoke.responder.reject(text.error());
  auto title = optional_string(invoke.request, "title");
  if (!title) return invoke.responder.reject(title.error());
  auto kind = message_kind(invoke.request);
  if (!kind) return invoke.responder.reject(kind.error());

  MessageDialogOptions options;
  options.message = std::move(*text);
  // Without a title of its own the box carries the program's name.
  options.title = title->value_or(app.context().package_info.name);
  options.kind = *kind;
  app.run_on_main_thread([&app, responder = invoke.responder, options = std::move(options)]() mutable {
    // The answer is null and carries no choice; it tells the script that the box has been closed.
    app.dialogs().message(options, [responder]() mutable { responder.resolve(nullptr); });
  });
}

}  // namespace

Result<CommandGroup> make_dialog_group() {
  CommandGroupBuilder builder("dialog");
  builder.init_script(std::string(js::dialog_init))
      .setup([](AppHandle&, const Json& settings) -> Result<void> {
        // The group takes no settings, so anything but null is an error, even an empty object.
        if (!settings.is_null()) return make_error(invalid_type(settings, "unit"));
        return {};
      })
      .handler([](Invoke& invoke, AppHandle& app) {
        const auto& command = invoke.request.command;
        if (command == "open") {
          open_dialog(invoke, app);
        } else if (command == "save") {
          save_dialog(invoke, app);
        } else if (command == "message") {
          message_box(invoke, app);
        } else {
          // False leaves the responder untouched, so the caller can still answer a command this
          // group does not know.
          return false;
        }
        return true;
      });
  return std::move(builder).build();
}

}  // namespace tern::groups
