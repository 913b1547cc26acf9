/*
 * Exercises group registration, group setup and request routing with small lambdas in place of
 * real handlers. The Builder tests look at the group list, the reserved names and the key, while
 * the setup test checks order and error text. The dispatcher tests share one fixture whose native
 * handler, `fs` group and command check log the keys they see, so the logs show how far a request
 * got. All answers arrive synchronously, which lets a test read the result as soon as dispatch
 * returns.
 */
#include "tern/core/builder.hpp"

#include <gtest/gtest.h>

#include "tern/core/context.hpp"
#include "tern/core/dispatcher.hpp"

namespace tern {
namespace {

// Pass only names that are not reserved: EXPECT_TRUE records a failure but does not stop, and the
// result is dereferenced right after. An omitted marker still sets `init_script`, to an empty
// string.
CommandGroup group(std::string name, std::string marker = "") {
  auto built = CommandGroupBuilder(std::move(name)).init_script(std::move(marker)).build();
  EXPECT_TRUE(built) << built.error();
  return std::move(*built);
}

std::vector<std::string> names(const Builder& builder) {
  std::vector<std::string> out;
  for (const auto& g : builder.groups()) out.push_back(g.name);
  return out;
}

TEST(Builder, RegisteringANameAgainReplacesTheGroupAndMovesItToTheEnd) {
  Builder builder;
  builder.register_group(group("opener", "first")).register_group(group("shell")).register_group(group("dialog"));
  // The list goes from opener, shell, dialog to shell, dialog, opener, so back() has to be the
  // group carrying "second".
  builder.register_group(group("opener", "second"));
  EXPECT_EQ(names(builder), (std::vector<std::string>{"shell", "dialog", "opener"}));
  EXPECT_EQ(builder.groups().back().init_script, "second");
}

TEST(Builder, RefusesTheReservedNames) {
  for (const char* name : {"core", "tern"}) {
    auto built = CommandGroupBuilder(name).build();
    ASSERT_FALSE(built) << name;
    EXPECT_NE(built.error().find(name), std::string::npos);
  }
  // The reserved names are compared exactly, so a different case is a different name.
  EXPECT_TRUE(CommandGroupBuilder("Core").build());
}

TEST(Builder, StartsWithAFreshKeyAndANativeHandlerThatDeclines) {
  Builder first, second;
  EXPECT_NE(first.invoke_key(), second.invoke_key());
  EXPECT_NE(first.bootstrap_script().find(first.invoke_key()), std::string::npos);
  Invoke invoke{};
  invoke.request.command = "greet";
  // A default Invoke has a responder without state, so nothing is answered when it is dropped;
  // only the returned false matters here.
  EXPECT_FALSE(first.native()(invoke));
}

// Runs work inline on the calling thread, so tests need no event loop. The context and the dialogs
// throw, so a test that unexpectedly reaches for them fails instead of using a dummy.
class NoApp final : public AppHandle {
 public:
  const Context& context() const override { throw std::logic_error("no context"); }
  void run_on_main_thread(std::function<void()> work) override { work(); }
  void run_task(std::function<void()> work) override { work(); }
  NativeDialogs& dialogs() override { throw std::logic_error("no dialogs"); }
};

TEST(InitialiseGroups, RunsSetupInListOrderWithTheSettingsEntryAndStopsAtTheFirstFailure) {
  std::vector<std::string> seen;
  auto recording = [&](std::string name, bool fail) {
    // `name` and `fail` are captured by value because the setup callback runs after this lambda
    // has returned; `seen` outlives the groups and can be captured by reference.
    return *CommandGroupBuilder(name)
                .setup([&seen, name, fail](AppHandle&, const Json& settings) -> Result<void> {
                  seen.push_back(name + "=" + settings.dump());
                  if (fail) return make_error("entry must be null, found " + settings.dump());
                  return {};
                })
                .build();
  };
  std::vector<CommandGroup> groups = {recording("opener", false), recording("dialog", true), recording("fs", false)};
  Config config;
  // Only `dialog` gets an entry, an empty object that dumps as `{}`; `opener` has none and
  // receives null. `fs` would succeed, so its absence from `seen` shows that the run stopped at
  // `dialog`.
  config.plugins["dialog"] = Json::object();
  NoApp app;
  auto done = initialise_groups(groups, app, config);
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error(), "failed to initialize plugin `dialog`: entry must be null, found {}");
  EXPECT_EQ(seen, (std::vector<std::string>{"opener=null", "dialog={}"}));
}

struct Recorded {
  std::optional<InvokeResponse> response;
  // Valid only after a rejection: assert that `response` is set first, and note that std::get
  // throws if the answer was a value.
  std::string error() const { return std::get<InvokeError>(*response).message; }
};

class DispatcherTest : public ::testing::Test {
 protected:
  DispatcherTest() {
    // The dispatcher already exists when this body runs, but it refers to `groups` rather than
    // copying it, so a group added now is still found.
    groups.push_back(*CommandGroupBuilder("fs")
                          .handler([this](Invoke& invoke, AppHandle&) {
                            if (invoke.request.command != "exists") return false;
                            handled.push_back(invoke.request.key);
                            invoke.responder.resolve(true);
                            return true;
                          })
                          .build());
  }

  // The sink writes to a local by reference, which works because every handler in this fixture
  // answers before dispatch returns. A handler that kept its responder for later would write to a
  // dead object.
  Recorded send(std::string key, std::string presented = "the-key") {
    Recorded recorded;
    InvokeRequest request;
    request.key = std::move(key);
    dispatcher.dispatch(std::move(request), presented,
                        Responder([&recorded](InvokeResponse r) { recorded.response = std::move(r); }));
    return recorded;
  }

  // Keep these members above `dispatcher`: it binds references to `groups` and `app`, and members
  // are constructed in declaration order and destroyed in reverse.
  std::vector<CommandGroup> groups;
  std::vector<std::string> handled;
  std::vector<std::string> checked;
  NoApp app;
  Dispatcher dispatcher{"the-key", groups,
                        [this](Invoke& invoke) {
                          if (invoke.request.command != "greet") return false;
                          handled.push_back("native:" + invoke.request.key);
                          invoke.responder.resolve("hi");
                          return true;
                        },
                        [this](const InvokeRequest& request) -> Result<std::vector<const acl::ResolvedCommand*>> {
                          checked.push_back(request.key);
                          if (request.key == "plugin:fs|refused")
                            return make_error("Command " + request.key + " not allowed by ACL");
                          // An empty grant list still admits the command, since the dispatcher
                          // looks only at whether the check succeeded.
                          return std::vector<const acl::ResolvedCommand*>{};
                        },
                        app};
};

TEST_F(DispatcherTest, AWrongInvokeKeyNeverReachesAHandlerOrTheCheck) {
  // In turn: a different length, the same length with a different last byte, and the right key
  // with one extra character.
  for (const char* presented : {"", "the-kez", "the-key "}) {
    auto answer = send("greet", presented);
    ASSERT_TRUE(answer.response);
    EXPECT_EQ(answer.error(), "invalid invoke key");
    EXPECT_EQ(answer.error().find("the-key"), std::string::npos);
  }
  EXPECT_TRUE(handled.empty());
  EXPECT_TRUE(checked.empty());
}

TEST_F(DispatcherTest, RoutesEachKeyAndAnswersEveryRequestOnce) {
  struct Case {
    std::string key;
    std::optional<std::string> error;
  };
  // The last three fail while the key is parsed: no bar, no group name, and no key at all. `watch`
  // passes the check but is declined by its group, and `nobody` passes the check but names no
  // group; both end as not found, with only the command part in the text.
  std::vector<Case> cases = {
      {"greet", std::nullopt},
      {"Greet", "Command Greet not found"},
      {"greet2", "Command greet2 not found"},
      {"plugin:fs|exists", std::nullopt},
      {"plugin:fs|watch", "Command watch not found"},
      {"plugin:fs|refused", "Command plugin:fs|refused not allowed by ACL"},
      {"plugin:nobody|thing", "Command thing not found"},
      {"plugin:fs", "invalid command key: plugin:fs"},
      {"plugin:|x", "invalid command key: plugin:|x"},
      {"", "invalid command key: "},
  };
  for (const auto& c : cases) {
    auto answer = send(c.key);
    ASSERT_TRUE(answer.response) << c.key;
    if (c.error) {
      EXPECT_EQ(answer.error(), *c.error) << c.key;
    } else {
      EXPECT_FALSE(std::holds_alternative<InvokeError>(*answer.response)) << c.key;
    }
  }
  EXPECT_EQ(handled, (std::vector<std::string>{"native:greet", "plugin:fs|exists"}));
  // Native commands are never checked; every plugin command is, before its group sees it.
  EXPECT_EQ(checked, (std::vector<std::string>{"plugin:fs|exists", "plugin:fs|watch", "plugin:fs|refused",
                                               "plugin:nobody|thing"}));
}

TEST(Responder, AnswersOnceAndRejectsWhenDroppedUnanswered) {
  std::vector<InvokeResponse> seen;
  {
    Responder responder([&seen](InvokeResponse r) { seen.push_back(std::move(r)); });
    // Copies share one state, so the answer given through `copy` also uses up `responder`, and the
    // later reject does nothing.
    Responder copy = responder;
    copy.resolve(1);
    responder.reject("too late");
  }
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(std::get<Json>(seen[0]), Json(1));
  {
    // The last owner goes at the closing brace, and the shared state's destructor then sends the
    // rejection.
    Responder forgotten([&seen](InvokeResponse r) { seen.push_back(std::move(r)); });
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<InvokeError>(seen[1]));
}

}  // namespace
}  // namespace tern
