/*
 * Builds a GTK top-level window by passing each option of a configuration to its GTK setter. The
 * window is still hidden during these calls, so GTK keeps requests such as maximize or fullscreen
 * and applies them once it is shown. create_window drives the work, and two local helpers take the
 * parts with conditions: size limits and icon.
 */
#include "tern/gtk/window.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "tern/core/glib_ptr.hpp"

namespace tern::gtk {

namespace {

// A limit on one dimension switches on the hint for both, so the unset one needs a value that does
// not restrict: a lone min_width of 400 gives 400 x 0, a lone max_width of 800 gives 800 x
// G_MAXINT. Without limits no hints are sent.
void apply_size_limits(GtkWindow* window, const WindowConfig& config) {
  GdkGeometry hints{};
  int mask = 0;
  if (config.min_width || config.min_height) {
    hints.min_width = static_cast<int>(config.min_width.value_or(0));
    hints.min_height = static_cast<int>(config.min_height.value_or(0));
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (config.max_width || config.max_height) {
    hints.max_width = config.max_width ? static_cast<int>(*config.max_width) : G_MAXINT;
    hints.max_height = config.max_height ? static_cast<int>(*config.max_height) : G_MAXINT;
    mask |= GDK_HINT_MAX_SIZE;
  }
  if (mask) gtk_window_set_geometry_hints(window, nullptr, &hints, static_cast<GdkWindowHints>(mask));
}

void apply_icon(GtkWindow* window, const Icon& icon) {
  // The pixbuf does no bounds check on this buffer, so the size must match exactly: 32 x 32 pixels
  // need 4096 bytes. Otherwise the window keeps its default icon.
  if (!icon.rgba || icon.size != std::size_t{icon.width} * icon.height * 4) return;
  // The pixels are constant data of the program: the pixbuf borrows them.
  GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_data(icon.rgba, GDK_COLORSPACE_RGB, TRUE, 8,
                                                        static_cast<int>(icon.width), static_cast<int>(icon.height),
                                                        static_cast<int>(icon.width * 4), nullptr, nullptr));
  gtk_window_set_icon(window, pixbuf.get());
}

}  // namespace

GtkWindow* create_window(const WindowConfig& config, const Icon& icon) {
  auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, static_cast<int>(config.width), static_cast<int>(config.height));
  apply_size_limits(window, config);
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_decorated(window, config.decorations);
  gtk_window_set_deletable(window, config.closable);
  gtk_window_set_keep_above(window, config.always_on_top);
  gtk_window_set_keep_below(window, config.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(window, config.skip_taskbar);
  gtk_window_set_accept_focus(window, config.focusable);
  gtk_window_set_focus_on_map(window, config.focus);
  if (config.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  // A lone x or y is ignored, since a move needs both.
  if (config.x && config.y) gtk_window_move(window, static_cast<int>(*config.x), static_cast<int>(*config.y));
  if (config.maximized) gtk_window_maximize(window);
  if (config.fullscreen) gtk_window_fullscreen(window);
  if (config.visible_on_all_workspaces) gtk_window_stick(window);
  apply_icon(window, icon);
  return window;
}

}  // namespace tern::gtk
