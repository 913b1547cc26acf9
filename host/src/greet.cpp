/*
 * Answers the `greet` command. The handler returns true once it has resolved the request or
 * rejected a bad `name`, and false, before using the responder, for other commands.
 */
#include "host/src/greet.hpp"

#include "tern/core/args.hpp"

namespace keplin {

std::string greeting(std::string_view name) {
  std::string text = "Hello, ";
  text.append(name).append("! You've been greeted from C++!");
  return text;
}

bool handle_native_command(tern::Invoke& invoke) {
  if (invoke.request.command != "greet") return false;
  auto name = tern::required_string(invoke.request, "name");
  if (!name) {
    invoke.responder.reject(name.error());
    return true;
  }
  invoke.responder.resolve(greeting(*name));
  return true;
}

}  // namespace keplin
