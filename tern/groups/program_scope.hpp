#pragma once

#include <string>
#include <vector>

#include "tern/core/acl/scope_value.hpp"
#include "tern/core/result.hpp"

namespace tern::groups {

/// Which program the page may start under `program`: an allow entry of the request's grants
/// of the form {name, cmd, args} must carry that name. The program run is the entry's `cmd` (its
/// name when there is none); arguments pass when `args` is `true` or equals them exactly, and
/// none may be given otherwise. Gives the program to run, or the refusal.
Result<std::string> allowed_program(const std::vector<const acl::ScopeValue*>& allow, const std::string& program,
                                    const std::vector<std::string>& args);

}  // namespace tern::groups
