/*
 * Drives the dialog group through its real handler against a fake app whose dialogs give prepared
 * answers, so no window is needed. The fixture sets up the file-system group on the same app,
 * which lets a test look up in the runtime scope what a dialog has admitted. The fake also records
 * the options it was asked with, and the tests compare those with the arguments sent. Open and
 * save can be checked right after the call, while a message box stays pending until the test
 * closes it.
 */
#include "tern/groups/dialog_group.hpp"

#include <gtest/gtest.h>

#include "tern/core/acl/path_resolution.hpp"
#include "tern/core/acl/path_scope.hpp"
#include "tern/core/builder.hpp"
#include "tern/groups/dialog_options.hpp"
#include "tern/groups/fs_group.hpp"
#include "tern/groups/testing/fake_app.hpp"

namespace tern::groups {
namespace {

using testing::Answer;
using testing::FakeApp;
using testing::request_for;

const Json csv_filters = Json::array({{{"name", "CSV"}, {"extensions", {"csv"}}}});

class DialogGroupTest : public ::testing::Test {
 protected:
  DialogGroupTest() {
    // This setup provides the runtime scope. Without it in_runtime_scope() would have no state to
    // look into, and the dialogs would admit nothing.
    EXPECT_TRUE(fs.setup(app, nullptr));
    EXPECT_TRUE(dialog.setup(app, nullptr));
  }

  Answer call(const std::string& command, Json args) {
    Answer answer;
    Invoke invoke{request_for("dialog", command, std::move(args)), answer.responder(), {}};
    // True means only that the command was recognised. A rejected call returns true as well, so
    // the tests of argument errors can use this helper too.
    EXPECT_TRUE(dialog.handler(invoke, app)) << command;
    return answer;
  }

  bool in_runtime_scope(const std::string& path) {
    // The invented paths of these tests need not resolve; where resolution fails, the path is
    // looked up as written.
    return app.state<acl::RuntimeFileScope>()->allows(acl::resolve_path(path).value_or(path));
  }

  // Declared before the groups, so it is constructed first and destroyed last.
  FakeApp app;
  CommandGroup fs = *make_fs_group();
  CommandGroup dialog = *make_dialog_group();
};

TEST_F(DialogGroupTest, OpenAnswersTheChosenFileAndAdmitsItForTheFsCommands) {
  app.fake_dialogs().pick_answer = std::vector<std::string>{"/somewhere/backup.csv"};
  // Checked before the call as well, so that the later success is known to come from the dialog
  // and not from a scope that was open already.
  EXPECT_FALSE(in_runtime_scope("/somewhere/backup.csv"));
  auto answer = call("open", {{"options", {{"multiple", false}, {"filters", csv_filters}}}});
  EXPECT_EQ(answer.json(), "/somewhere/backup.csv");
  EXPECT_TRUE(in_runtime_scope("/somewhere/backup.csv"));
  EXPECT_FALSE(in_runtime_scope("/somewhere/other.csv")) << "the chosen file alone";

  const auto& asked = app.fake_dialogs().picked.back();
  ASSERT_EQ(asked.filters.size(), 1u);
  EXPECT_EQ(asked.filters[0].name, "CSV");
  EXPECT_EQ(asked.filters[0].extensions, std::vector<std::string>{"csv"});
  EXPECT_FALSE(asked.multiple);
}

TEST_F(DialogGroupTest, OpenWithMultipleAnswersAListAndCancelAnswersNull) {
  app.fake_dialogs().pick_answer = std::vector<std::string>{"/a/one.csv", "/b/two.csv"};
  EXPECT_EQ(call("open", {{"options", {{"multiple", true}}}}).json(), Json({"/a/one.csv", "/b/two.csv"}));
  EXPECT_TRUE(in_runtime_scope("/b/two.csv"));

  // An empty options object is valid and leaves the defaults in place; the null comes from the
  // cancelled dialog, not from the missing keys.
  app.fake_dialogs().pick_answer = std::nullopt;
  EXPECT_EQ(call("open", {{"options", Json::object()}}).json(), nullptr);
}

TEST_F(DialogGroupTest, SaveCompletesANameWithoutExtensionFromTheFirstFilter) {
  // In turn: a bare name gets `.csv`, a name that has it is not given it twice, a foreign
  // extension is kept although the filter does not list it, and the dot in the folder `u.d` does
  // not count as an extension of `list`.
  const std::pair<std::string, std::string> cases[] = {
      {"/home/u/accounts", "/home/u/accounts.csv"},
      {"/home/u/accounts.csv", "/home/u/accounts.csv"},
      {"/home/u/backup.txt", "/home/u/backup.txt"},
      {"/home/u.d/list", "/home/u.d/list.csv"},
  };
  for (const auto& [chosen, expected] : cases) {
    app.fake_dialogs().save_answer = chosen;
    auto answer = call("save", {{"options", {{"filters", csv_filters}, {"defaultPath", "accounts.csv"}}}});
    EXPECT_EQ(answer.json(), expected) << chosen;
    EXPECT_TRUE(in_runtime_scope(expected)) << "the completed name is the one that may be written";
  }
  // The proposed name reaches the dialog only; the answers above come from what was chosen.
  EXPECT_EQ(app.fake_dialogs().saved.back().default_path, "accounts.csv");

  app.fake_dialogs().save_answer = std::nullopt;
  EXPECT_EQ(call("save", {{"options", {{"filters", csv_filters}}}}).json(), nullptr);
}

TEST(DialogOptions, DefaultExtensionNeedsAPlainFirstExtension) {
  FileDialogOptions none;
  EXPECT_EQ(with_default_extension("/a/b", none), "/a/b");
  FileDialogOptions any;
  // The star is a pattern, not an extension; appending it would give the name `/a/b.*`.
  any.filters.push_back({"All", {"*"}});
  EXPECT_EQ(with_default_extension("/a/b", any), "/a/b");
}

TEST_F(DialogGroupTest, MessageShowsAnInfoBoxTitledWithThePackageNameAndAnswersWhenClosed) {
  // Neither title nor kind is given, so this one call covers both defaults.
  auto answer = call("message", {{"message", "エクスポートが完了しました"}});
  ASSERT_EQ(app.fake_dialogs().messages.size(), 1u);
  const auto& shown = app.fake_dialogs().messages.back();
  EXPECT_EQ(shown.title, "keplin");
  EXPECT_EQ(shown.message, "エクスポートが完了しました");
  EXPECT_EQ(shown.kind, MessageKind::Info);
  EXPECT_FALSE(answer.given()) << "the box is still open";
  // Closing runs the stored callback, and only then does the answer arrive.
  app.fake_dialogs().close_message();
  EXPECT_EQ(answer.json(), nullptr);
}

TEST_F(DialogGroupTest, ArgumentErrorsUseTheShellsForm) {
  // The three rejections cover a missing key, a wrong type inside `options` and a value outside
  // the known kinds.
  EXPECT_EQ(call("message", Json::object()).error(),
            "invalid args `message` for command `message`: command message missing required key message");
  EXPECT_EQ(call("open", {{"options", {{"multiple", "yes"}}}}).error(),
            "invalid args `options` for command `open`: `multiple`: invalid type: string \"yes\", expected a boolean");
  EXPECT_EQ(call("message", {{"message", "x"}, {"kind", "question"}}).error(),
            "invalid args `kind` for command `message`: unknown variant `question`, expected one of `info`, "
            "`warning`, `error`");
  // The arguments are checked before the box is queued, so the rejected calls have shown nothing.
  EXPECT_TRUE(app.fake_dialogs().messages.empty());
}

TEST_F(DialogGroupTest, DeclinesConfirmWhichItDoesNotHave) {
  Answer answer;
  // Goes to the handler directly, because call() expects the command to be accepted.
  Invoke invoke{request_for("dialog", "confirm", Json{{"message", "?"}}), answer.responder(), {}};
  EXPECT_FALSE(dialog.handler(invoke, app));
}

TEST(DialogGroupSetup, AnySettingsEntryStopsTheBuild) {
  FakeApp app;
  std::vector<CommandGroup> groups{*make_dialog_group()};
  Config config;
  EXPECT_TRUE(initialise_groups(groups, app, config));
  // Even an object without keys counts as settings, while the build above passes with no entry at
  // all.
  config.plugins["dialog"] = Json::object();
  auto failed = initialise_groups(groups, app, config);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "failed to initialize plugin `dialog`: invalid type: map, expected unit");
}

}  // namespace
}  // namespace tern::groups
