#pragma once

#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tern/core/acl/runtime_authority.hpp"
#include "tern/core/app_handle.hpp"
#include "tern/core/context.hpp"
#include "tern/core/invoke.hpp"
#include "tern/core/native_dialogs.hpp"
#include "tern/core/task_runtime.hpp"

namespace tern::groups::testing {

/// Native dialogs that record what they were asked and answer as the test scripts them.
class FakeDialogs final : public NativeDialogs {
 public:
  void pick(const FileDialogOptions& options, PathsDone done) override {
    picked.push_back(options);
    done(pick_answer);
  }
  void save(const FileDialogOptions& options, CompleteName complete, PathDone done) override {
    saved.push_back(options);
    done(save_answer ? std::optional(complete(*save_answer)) : std::nullopt);
  }
  void message(const MessageDialogOptions& options, std::function<void()> done) override {
    messages.push_back(options);
    close_message = std::move(done);
  }

  std::optional<std::vector<std::string>> pick_answer;
  std::optional<std::string> save_answer;
  std::vector<FileDialogOptions> picked;
  std::vector<FileDialogOptions> saved;
  std::vector<MessageDialogOptions> messages;
  // The message box stays open until the test calls this.
  std::function<void()> close_message;
};

/// The scopes of the test program: `$DOCUMENT/*` as command scope 1, and the application data
/// folder with everything below it as the global scope of `fs`.
inline acl::ResolvedCapabilitySet test_capability() {
  acl::ResolvedCapabilitySet capability;
  capability.command_scopes[1].allow.push_back(acl::ScopeValue::entry("path", "$DOCUMENT/*"));
  auto& global = capability.global_scopes["fs"];
  global.allow.push_back(acl::ScopeValue::entry("path", "$APPDATA"));
  global.allow.push_back(acl::ScopeValue::entry("path", "$APPDATA/**"));
  return capability;
}

inline Context make_test_context(acl::ResolvedCapabilitySet capability) {
  Context context{
      Config{}, PackageInfo{}, std::nullopt, Icon{}, nullptr, assets::AssetProvider(assets::AssetDescriptor{}), {}};
  context.config.identifier = "com.example.groups";
  context.package_info.name = "keplin";
  context.package_info.version = SemVer{1, 0, 1, "", ""};
  context.runtime_authority =
      std::make_unique<acl::RuntimeAuthority>(acl::PermissionCatalogue{}, std::move(capability));
  return context;
}

/// An application whose main thread is the test's thread and whose task runtime is a real
/// single worker, as in the program.
class FakeApp final : public AppHandle {
 public:
  explicit FakeApp(acl::ResolvedCapabilitySet capability = test_capability())
      : context_(make_test_context(std::move(capability))) {}

  const Context& context() const override { return context_; }
  void run_on_main_thread(std::function<void()> work) override { work(); }
  void run_task(std::function<void()> work) override { tasks_.post(std::move(work)); }
  NativeDialogs& dialogs() override { return dialogs_; }

  FakeDialogs& fake_dialogs() { return dialogs_; }
  Context& mutable_context() { return context_; }

  /// Waits until every task posted so far has run.
  void drain() {
    std::promise<void> done;
    auto finished = done.get_future();
    tasks_.post([&done] { done.set_value(); });
    finished.wait();
  }

 private:
  Context context_;
  FakeDialogs dialogs_;
  TaskRuntime tasks_;
};

/// The answer a request got, once it has one.
struct Answer {
  std::shared_ptr<std::optional<InvokeResponse>> slot = std::make_shared<std::optional<InvokeResponse>>();

  Responder responder() const {
    return Responder([slot = slot](InvokeResponse response) { *slot = std::move(response); });
  }
  bool given() const { return slot->has_value(); }
  bool rejected() const { return given() && std::holds_alternative<InvokeError>(**slot); }
  std::string error() const { return rejected() ? std::get<InvokeError>(**slot).message : "(not rejected)"; }
  Json json() const {
    return given() && std::holds_alternative<Json>(**slot) ? std::get<Json>(**slot) : Json("(no JSON)");
  }
  Bytes bytes() const { return given() && std::holds_alternative<Bytes>(**slot) ? std::get<Bytes>(**slot) : Bytes{}; }
};

inline InvokeRequest request_for(std::string group, std::string command, InvokeBody body = Json::object()) {
  InvokeRequest request;
  request.key = "plugin:" + group + "|" + command;
  request.group = std::move(group);
  request.command = std::move(command);
  request.body = std::move(body);
  return request;
}

}  // namespace tern::groups::testing
