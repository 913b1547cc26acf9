/*
 * Checks the page scripts in two ways: by searching their text for expected fragments, and by
 * running the bootstrap in node to see which values survive JavaScript parsing. The second way
 * goes through run_bootstrap_in_node, which writes a temporary script, runs it and returns what it
 * printed. Where no node path is configured, the test that needs it is skipped.
 */
#include "tern/js/scripts.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace tern::js {
namespace {

// Runs the bootstrap in node against a stand-in window and prints the invoke key and window label
// that the first request carries, so the test sees what the page would send.
std::string run_bootstrap_in_node(const std::string& script) {
  const std::string node = TERN_NODE;
  if (node.empty()) return {};
  // The process id in the name keeps test processes that run at the same time from overwriting
  // each other's script.
  const auto dir = std::filesystem::temp_directory_path() / ("tern_js_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "bootstrap_check.js";
  {
    // The enclosing block closes the stream, so the whole script is on disk before node opens it.
    std::ofstream out(file);
    out << "const window = { fetch: async (url, init) => { console.log(new "
           "Headers(init.headers).get('Tern-Invoke-Key'));"
           " return new Response('null'); } };\n"
        << "(function (window) {\n"
        << script << "\n})(window);\n"
        << "window.__BRIDGE_INTERNALS__.invoke('x').then(() =>"
           " console.log(window.__BRIDGE_INTERNALS__.metadata.currentWindow.label));\n";
  }
  // Error output is merged in, so a syntax error in the script shows up in the failed comparison.
  const std::string command = "'" + node + "' '" + file.string() + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string output;
  std::array<char, 256> buffer{};
  while (pipe && std::fgets(buffer.data(), buffer.size(), pipe.get())) output += buffer.data();
  // Closing the pipe waits for node to exit, so the folder is not removed while the script may
  // still be in use.
  pipe.reset();
  std::filesystem::remove_all(dir);
  return output;
}

TEST(ScriptsTest, BootstrapCarriesTheKeyAndLabelAsStrings) {
  const std::string script = bootstrap("0123456789abcdefghij", "main");
  EXPECT_EQ(script.find("__TERN_INVOKE_KEY__"), std::string::npos);
  EXPECT_EQ(script.find("__TERN_WINDOW_LABEL__"), std::string::npos);
  EXPECT_NE(script.find("const invokeKey = \"0123456789abcdefghij\";"), std::string::npos);
  EXPECT_NE(script.find("const windowLabel = \"main\";"), std::string::npos);
}

TEST(ScriptsTest, KeyTextCannotBreakOutOfItsString) {
  if (std::string(TERN_NODE).empty()) GTEST_SKIP() << "node is not installed";
  // A header value cannot hold U+2028, so the label carries the line separator, which would end a
  // JavaScript string literal if it were written in raw.
  const std::string key = "a\"b\\c'd</script>e";
  // The bytes e2 80 a8 are U+2028 in UTF-8. The quote after them would close the literal and let
  // `throw 1` run if it were not escaped.
  const std::string label = "main\xe2\x80\xa8\");throw 1;(\"";
  EXPECT_EQ(run_bootstrap_in_node(bootstrap(key, label)), key + "\n" + label + "\n");
  EXPECT_EQ(run_bootstrap_in_node(bootstrap("x.-:+=^!/*?&<>()[]{}@%$#")), "x.-:+=^!/*?&<>()[]{}@%$#\nmain\n");
}

TEST(ScriptsTest, GlobalApiScriptsInOrderCoreFirst) {
  const auto scripts = global_api_scripts();
  ASSERT_EQ(scripts.size(), 5u);
  EXPECT_NE(scripts[0].find("window.__BRIDGE__ = {"), std::string_view::npos);
  const std::array groups{"'dialog'", "'fs'", "'opener'", "'shell'"};
  // Script 0 is the core, so script i belongs to group i - 1: script 1 goes with 'dialog'.
  for (std::size_t i = 1; i < scripts.size(); ++i) {
    SCOPED_TRACE(groups[i - 1]);
    EXPECT_NE(scripts[i].find(std::string("Object.defineProperty(bridge, ") + groups[i - 1]), std::string_view::npos);
    // Assigning the object again would discard the groups that earlier scripts added.
    EXPECT_EQ(scripts[i].find("window.__BRIDGE__ ="), std::string_view::npos);
  }
}

TEST(ScriptsTest, InitScriptsSendTheirCommands) {
  EXPECT_NE(opener_init.find("'plugin:opener|open_url'"), std::string_view::npos);
  EXPECT_NE(shell_init.find("'plugin:shell|open'"), std::string_view::npos);
  EXPECT_NE(dialog_init.find("'plugin:dialog|message'"), std::string_view::npos);
  EXPECT_NE(dialog_init.find("'plugin:dialog|confirm'"), std::string_view::npos);
}

}  // namespace
}  // namespace tern::js
