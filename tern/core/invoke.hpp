#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tern/core/acl/origin.hpp"
#include "tern/core/json.hpp"

namespace tern {

namespace acl {
struct ResolvedCommand;
}

using Bytes = std::vector<std::uint8_t>;

/// Named arguments as JSON, or a raw byte body.
using InvokeBody = std::variant<Json, Bytes>;

/// The rejection of a bridge request; the page receives the text as a JSON string.
struct InvokeError {
  std::string message;
};

/// One answer: a JSON value, raw bytes or an error text.
using InvokeResponse = std::variant<Json, Bytes, InvokeError>;

/// Answers one request exactly once, from any thread. A responder dropped without an answer
/// rejects the request, so that the page never waits forever.
class Responder {
 public:
  using Sink = std::function<void(InvokeResponse)>;

  Responder() = default;
  explicit Responder(Sink sink) : state_(std::make_shared<State>(std::move(sink))) {}

  void resolve(Json value) { respond(std::move(value)); }
  void resolve_bytes(Bytes bytes) { respond(std::move(bytes)); }
  void reject(std::string message) { respond(InvokeError{std::move(message)}); }
  void respond(InvokeResponse response) {
    if (state_) state_->answer(std::move(response));
  }

 private:
  struct State {
    explicit State(Sink s) : sink(std::move(s)) {}
    ~State() {
      if (!answered.load() && sink) sink(InvokeError{"the command ended without an answer"});
    }
    void answer(InvokeResponse response) {
      bool expected = false;
      if (answered.compare_exchange_strong(expected, true) && sink) sink(std::move(response));
    }
    Sink sink;
    std::atomic<bool> answered{false};
  };
  std::shared_ptr<State> state_;
};

/// A header of the request; names are compared in lower case.
using Headers = std::vector<std::pair<std::string, std::string>>;

/// A bridge request as a command handler sees it.
struct InvokeRequest {
  std::string key;      // the full command key as sent: `plugin:fs|exists` or `greet`
  std::string group;    // `fs`; empty for a native command
  std::string command;  // `exists` or `greet`
  InvokeBody body = Json::object();
  Headers headers;
  std::string window_label = "main";
  std::string webview_label = "main";
  acl::Origin origin;

  std::optional<std::string> header(std::string_view name) const;
  bool has_bytes_body() const { return std::holds_alternative<Bytes>(body); }
};

/// One request with the means to answer it and the grants that admitted it.
struct Invoke {
  InvokeRequest request;
  Responder responder;
  std::vector<const acl::ResolvedCommand*> acl;
};

/// Splits `plugin:GROUP|NAME`; a key without the prefix is a native command.
struct CommandKey {
  std::string group;
  std::string command;
  bool is_plugin = false;
};
std::optional<CommandKey> parse_command_key(std::string_view key);

}  // namespace tern
