#pragma once

namespace tern::groups {

/// The moments of a whole-file replacement at which a test may look at the folder, or end the
/// process there as a kill would.
enum class WriteStep {
  temporary_made,  // the temporary file exists, still empty
  content_synced,  // the new content is in the temporary file and on the disk
  linked,          // an unnamed temporary has been given its temporary name, not yet the target's
  placed,          // the target holds the new content
};

/// Hooks into whole-file writes for tests; the program leaves them as they are.
struct WriteSeams {
  void (*at_step)(WriteStep) = nullptr;
  // Off: temporaries are made with a name at once, as on a file system without unnamed files.
  bool unnamed_temporaries = true;
  // Off: temporaries carry no mark, as on a file system without user extended attributes.
  bool mark_temporaries = true;
};

WriteSeams& write_seams();

inline void reach_write_step(WriteStep step) {
  if (auto observer = write_seams().at_step) observer(step);
}

}  // namespace tern::groups
