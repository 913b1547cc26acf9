#include "tern/gtk/gtk_dialogs.hpp"

#include <filesystem>
#include <memory>
#include <string>

#include "tern/core/glib_ptr.hpp"

namespace tern::gtk {

namespace {

// The translation domain of GTK's own texts. The replace question and the file dialogs' buttons
// use GTK's words, byte for byte, so that they read in every language GTK speaks, just as the rest
// of those dialogs does. GTK has no words for the dialogs' titles, which stay as they are.
constexpr const char* gtk_domain = "gtk30";

GtkWidget* make_chooser(GtkWindow* parent, GtkFileChooserAction action, const FileDialogOptions& options,
                        const char* accept) {
  const char* title = options.title                            ? options.title->c_str()
                      : action == GTK_FILE_CHOOSER_ACTION_SAVE ? "Save File"
                                                               : "Open File";
  GtkWidget* dialog =
      gtk_file_chooser_dialog_new(title, parent, action, g_dgettext(gtk_domain, "_Cancel"), GTK_RESPONSE_CANCEL,
                                  g_dgettext(gtk_domain, accept), GTK_RESPONSE_ACCEPT, nullptr);
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  for (const auto& filter : options.filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const auto& extension : filter.extensions) {
      // GTK matches patterns case-sensitively; accept `.CSV` as well as `.csv`.
      std::string lower = "*." + extension;
      GCharPtr upper(g_ascii_strup(lower.c_str(), -1));
      gtk_file_filter_add_pattern(gtk_filter, lower.c_str());
      gtk_file_filter_add_pattern(gtk_filter, upper.get());
    }
    gtk_file_chooser_add_filter(chooser, gtk_filter);  // takes the floating reference
  }
  if (options.default_path) {
    std::filesystem::path path(*options.default_path);
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
      gtk_file_chooser_set_current_folder(chooser, path.c_str());
    } else {
      if (path.has_parent_path() && std::filesystem::is_directory(path.parent_path(), error))
        gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
      if (action == GTK_FILE_CHOOSER_ACTION_SAVE) gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
    }
  }
  return dialog;
}

std::vector<std::string> chosen_paths(GtkFileChooser* chooser) {
  std::vector<std::string> paths;
  GSList* files = gtk_file_chooser_get_filenames(chooser);
  for (GSList* item = files; item; item = item->next) {
    paths.emplace_back(static_cast<char*>(item->data));
    g_free(item->data);
  }
  g_slist_free(files);
  return paths;
}

// Hands the dialog's response to `done`, then destroys the dialog.
template <class Done>
void on_response(GtkWidget* dialog, Done done) {
  auto* held = new Done(std::move(done));
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkDialog* self, gint response, gpointer data) {
        (*static_cast<Done*>(data))(self, response);
        gtk_widget_destroy(GTK_WIDGET(self));
      }),
      held, [](gpointer data, GClosure*) { delete static_cast<Done*>(data); }, GConnectFlags(0));
}

// Asks, as GTK itself does for the name as typed, whether an existing file may be replaced.
bool replace_confirmed(GtkWindow* parent, const std::filesystem::path& path) {
  GtkWidget* question = gtk_message_dialog_new(
      parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
      g_dgettext(gtk_domain, "A file named \u201c%s\u201d already exists.  Do you want to replace it?"),
      path.filename().c_str());
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(question),
      g_dgettext(gtk_domain, "The file already exists in \u201c%s\u201d.  Replacing it will overwrite its contents."),
      path.parent_path().filename().c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(question), g_dgettext(gtk_domain, "_Cancel"), GTK_RESPONSE_CANCEL,
                         g_dgettext(gtk_domain, "_Replace"), GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(question), GTK_RESPONSE_ACCEPT);
  const gint answer = gtk_dialog_run(GTK_DIALOG(question));
  gtk_widget_destroy(question);
  return answer == GTK_RESPONSE_ACCEPT;
}

// GTK asks before replacing a file only about the name as it stands in the dialog. When completion
// (an added extension) makes it the name of another, existing file, that file gets the same
// question here, while the dialog is still open; a no keeps it open, as GTK's own does.
void confirm_completed_name(GtkWidget* dialog, std::shared_ptr<const NativeDialogs::CompleteName> complete) {
  using Complete = std::shared_ptr<const NativeDialogs::CompleteName>;
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkDialog* self, gint response, gpointer data) {
        if (response != GTK_RESPONSE_ACCEPT) return;
        GCharPtr chosen(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(self)));
        if (!chosen) return;
        const std::filesystem::path completed = (**static_cast<Complete*>(data))(chosen.get());
        std::error_code error;
        if (completed == chosen.get() || !std::filesystem::exists(completed, error)) return;
        if (!replace_confirmed(GTK_WINDOW(self), completed)) g_signal_stop_emission_by_name(self, "response");
      }),
      new Complete(std::move(complete)), [](gpointer data, GClosure*) { delete static_cast<Complete*>(data); },
      GConnectFlags(0));
}

// GTK 3 message boxes stopped drawing an image of their kind; the box shows the desktop's icon
// for it beside the text again, as they used to. Only the deprecated call still places an image
// there, and an image it is given stays hidden until it is shown itself.
void show_kind_icon(GtkMessageDialog* dialog, MessageKind kind) {
  const char* icon = kind == MessageKind::Error     ? "dialog-error"
                     : kind == MessageKind::Warning ? "dialog-warning"
                                                    : "dialog-information";
  GtkWidget* image = gtk_image_new_from_icon_name(icon, GTK_ICON_SIZE_DIALOG);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_message_dialog_set_image(dialog, image);  // takes the floating reference
  G_GNUC_END_IGNORE_DEPRECATIONS
  gtk_widget_show(image);
}

}  // namespace

void GtkDialogs::pick(const FileDialogOptions& options, PathsDone done) {
  auto action = options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkWidget* dialog = make_chooser(parent_(), action, options, "_Open");
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), options.multiple);
  on_response(dialog, [done = std::move(done)](GtkDialog* chooser, gint response) {
    if (response != GTK_RESPONSE_ACCEPT) return done(std::nullopt);
    auto paths = chosen_paths(GTK_FILE_CHOOSER(chooser));
    done(paths.empty() ? std::nullopt : std::optional(std::move(paths)));
  });
  gtk_widget_show(dialog);
}

void GtkDialogs::save(const FileDialogOptions& options, CompleteName complete, PathDone done) {
  GtkWidget* dialog = make_chooser(parent_(), GTK_FILE_CHOOSER_ACTION_SAVE, options, "_Save");
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
  auto completion = std::make_shared<const CompleteName>(std::move(complete));
  confirm_completed_name(dialog, completion);  // before the handler that answers
  on_response(dialog, [completion, done = std::move(done)](GtkDialog* chooser, gint response) {
    if (response != GTK_RESPONSE_ACCEPT) return done(std::nullopt);
    GCharPtr path(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser)));
    done(path ? std::optional<std::string>((*completion)(path.get())) : std::nullopt);
  });
  gtk_widget_show(dialog);
}

void GtkDialogs::message(const MessageDialogOptions& options, std::function<void()> done) {
  GtkMessageType type = options.kind == MessageKind::Error     ? GTK_MESSAGE_ERROR
                        : options.kind == MessageKind::Warning ? GTK_MESSAGE_WARNING
                                                               : GTK_MESSAGE_INFO;
  GtkWidget* dialog = gtk_message_dialog_new(parent_(), GTK_DIALOG_DESTROY_WITH_PARENT, type, GTK_BUTTONS_OK, "%s",
                                             options.message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), options.title.c_str());
  show_kind_icon(GTK_MESSAGE_DIALOG(dialog), options.kind);
  on_response(dialog, [done = std::move(done)](GtkDialog*, gint) {
    if (done) done();
  });
  gtk_widget_show(dialog);
}

}  // namespace tern::gtk
