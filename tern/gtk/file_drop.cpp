/*
 * Reports the local paths of files dropped on a web view. The drop handler asks GTK for the URI
 * list and sets a flag; the data handler acts only on that flag, turns the URIs into paths and
 * passes them to the callback. Both share one state object, owned by the view.
 */
#include "tern/gtk/file_drop.hpp"

#include <gtk/gtk.h>

namespace tern::gtk {

namespace {

struct DropState {
  std::function<void(std::vector<std::string>)> on_drop;
  // Set from a drop until its data arrives.
  bool dropping = false;
};

GdkAtom uri_list_target(GdkDragContext* context) {
  GdkAtom wanted = gdk_atom_intern_static_string("text/uri-list");
  for (GList* target = gdk_drag_context_list_targets(context); target; target = target->next)
    if (GDK_POINTER_TO_ATOM(target->data) == wanted) return wanted;
  return GDK_NONE;
}

gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer data) {
  GdkAtom target = uri_list_target(context);
  if (target == GDK_NONE) return FALSE;  // not files: the web view handles it
  static_cast<DropState*>(data)->dropping = true;
  gtk_drag_get_data(widget, context, target, time);
  // Keeps the web view's own handling from also taking this drop.
  g_signal_stop_emission_by_name(widget, "drag-drop");
  return TRUE;
}

// Also emitted while a drag only hovers (the web view asks for the data then): only the data of
// the drop we asked for is taken.
void on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint,
                           guint time, gpointer data) {
  auto* state = static_cast<DropState*>(data);
  if (!state->dropping) return;
  state->dropping = false;
  std::vector<std::string> paths;
  if (gchar** uris = gtk_selection_data_get_uris(selection)) {
    for (gchar** uri = uris; *uri; ++uri) {
      if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
        paths.emplace_back(path);
        g_free(path);
      }
    }
    g_strfreev(uris);
  }
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  // Ends the drag before the callback runs; without a usable path it ends as failed and nothing is
  // reported.
  gtk_drag_finish(context, !paths.empty(), FALSE, time);
  if (!paths.empty()) state->on_drop(std::move(paths));
}

}  // namespace

void report_file_drops(WebKitWebView* view, std::function<void(std::vector<std::string>)> on_drop) {
  auto* state = new DropState{std::move(on_drop)};
  // Call once per view: setting this key again deletes the state that the earlier handlers point
  // to.
  g_object_set_data_full(G_OBJECT(view), "tern-file-drop", state,
                         [](gpointer p) { delete static_cast<DropState*>(p); });
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drag_drop), state);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_drag_data_received), state);
}

}  // namespace tern::gtk
