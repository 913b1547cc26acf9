#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tern {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

struct FileDialogOptions {
  std::optional<std::string> title;
  std::vector<FileFilter> filters;
  std::optional<std::string> default_path;  // a folder, a file name or a full path
  bool multiple = false;
  bool directory = false;
};

enum class MessageKind { Info, Warning, Error };

struct MessageDialogOptions {
  std::string title;
  std::string message;
  MessageKind kind = MessageKind::Info;
};

/// The native dialogs that the dialog group shows. Call on the main thread; each answer comes back
/// on the main thread once the user has closed the dialog.
class NativeDialogs {
 public:
  using PathsDone = std::function<void(std::optional<std::vector<std::string>>)>;
  using PathDone = std::function<void(std::optional<std::string>)>;
  /// Turns the name a person chose into the path that is written (a default extension added).
  using CompleteName = std::function<std::string(const std::string&)>;

  virtual ~NativeDialogs() = default;
  virtual void pick(const FileDialogOptions& options, PathsDone done) = 0;
  /// Answers the chosen name as `complete` turns it; the person is asked before that completed
  /// path replaces an existing file, and declining keeps the dialog open.
  virtual void save(const FileDialogOptions& options, CompleteName complete, PathDone done) = 0;
  virtual void message(const MessageDialogOptions& options, std::function<void()> done) = 0;
};

}  // namespace tern
