#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "tern/groups/unique_fd.hpp"

namespace tern::groups {

/// A file opened through `open` or `create`.
struct OpenFile {
  UniqueFd fd;
  std::string path;
};

/// A file read line by line through `read_text_file_lines`.
struct LineReader {
  UniqueFd fd;
  std::string path;
  std::string pending;  // bytes read past the last line handed out
  bool at_end = false;
};

using FsResource = std::variant<OpenFile, LineReader>;

/// The handles the page holds, by resource id. Ids are never reused while the program runs.
class ResourceTable {
 public:
  std::uint32_t add(FsResource resource);
  std::shared_ptr<FsResource> get(std::uint32_t rid) const;
  void remove(std::uint32_t rid);

 private:
  mutable std::mutex mutex_;
  std::uint32_t next_ = 1;
  std::map<std::uint32_t, std::shared_ptr<FsResource>> resources_;
};

/// What the `fs` group keeps for the life of the program besides the runtime file scope.
struct FsState {
  std::optional<bool> require_literal_leading_dot;
  ResourceTable resources;
};

}  // namespace tern::groups
