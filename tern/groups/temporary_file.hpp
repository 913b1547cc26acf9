#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "tern/groups/unique_fd.hpp"

namespace tern::groups {

/// The user extended attribute by which a write knows a leftover temporary as its own: set
/// through the descriptor only by the write that made the file, and holding the target's name.
inline constexpr const char* kTemporaryMark = "user.tern.temporary";

/// The file that a replacement writes before it takes the target's name, in the target's folder.
/// Where the file system has unnamed temporary files it has no name until it is complete, so a
/// process killed while writing leaves nothing visible; elsewhere it is named `.TARGET.tern-XXXXXX`.
/// It carries the user extended attribute `user.tern.temporary`, holding the target's name, from
/// before it has a name (or, named at once, from the moment it is locked) until it is the target.
/// While it has a name it holds an exclusive lock, by which a later write tells a temporary that
/// is still being written from one a killed process left behind.
class TemporaryFile {
 public:
  /// `folder` must stay open for the life of the temporary.
  TemporaryFile(int folder, std::string target_name) : folder_(folder), target_(std::move(target_name)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  /// A named temporary that never took the target's name goes again.
  ~TemporaryFile();

  /// Makes the empty temporary with `mode`; 0, or the system's error number.
  int make(mode_t mode);
  int fd() const { return fd_.get(); }

  /// Gives the temporary the target's name, replacing what has it; 0 or an error number.
  int replace_target();
  /// Gives the temporary the target's name only where nothing has it yet (EEXIST otherwise).
  int create_target();

 private:
  int give_name();

  int folder_;
  std::string target_;
  UniqueFd fd_;
  std::string name_;  // the temporary's own visible name; empty while it has none
  bool unnamed_ = false;
};

/// Removes the temporaries of `target_name` in `folder` that a killed write left behind: regular
/// files of this user named as ours, carrying our mark for this target, that no write holds locked.
/// Anything else stays, however much its name looks like a temporary: a leftover is clutter, a
/// file removed by mistake is lost. Where the file system keeps no user attributes nothing is ever
/// removed.
void remove_stale_temporaries(int folder, std::string_view target_name);

}  // namespace tern::groups
