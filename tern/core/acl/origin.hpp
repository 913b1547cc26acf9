#pragma once

#include <string>

namespace tern::acl {

// Where a command request comes from: the page served from the embedded assets (local), or any
// other page, known by its address.
struct Origin {
  bool local = true;
  std::string url;
};

}  // namespace tern::acl
