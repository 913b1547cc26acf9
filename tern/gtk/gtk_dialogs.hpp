#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "tern/core/native_dialogs.hpp"

namespace tern::gtk {

/// The native dialogs on GTK: file choosers and message boxes, shown without blocking the main
/// loop and answered through their callbacks.
class GtkDialogs final : public NativeDialogs {
 public:
  /// `parent` gives the window the dialogs belong to (may give null).
  explicit GtkDialogs(std::function<GtkWindow*()> parent) : parent_(std::move(parent)) {}

  void pick(const FileDialogOptions& options, PathsDone done) override;
  void save(const FileDialogOptions& options, CompleteName complete, PathDone done) override;
  void message(const MessageDialogOptions& options, std::function<void()> done) override;

 private:
  std::function<GtkWindow*()> parent_;
};

}  // namespace tern::gtk
