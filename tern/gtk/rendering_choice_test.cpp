/*
 * Checks choose_compositing against a table of made-up machines, each a list of render nodes and a
 * set of environment variables. facts_of turns a row into RenderingFacts whose lookup reads the
 * row's map, so neither the real environment nor /dev/dri affects the result.
 */
#include "tern/gtk/rendering_choice.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tern::gtk {
namespace {

struct Case {
  const char* what;
  std::vector<std::string> render_nodes;
  std::map<std::string, std::string> environment;
  CompositingChoice expected;
};

// The lookup holds `c` by reference and returns pointers into its map, so the case must outlive
// the facts. A name absent from the map gives null, as getenv does for an unset variable.
RenderingFacts facts_of(const Case& c) {
  return {c.render_nodes, [&c](const char* name) -> const char* {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
          }};
}

TEST(RenderingChoice, ChoosesFromRenderNodesMesaAndTheEnginesVariables) {
  const std::vector<std::string> gpu{"renderD128"};
  // Rows that set several things pin the order of the rules: llvmpipe alone gives `never`, but
  // WEBKIT_FORCE_COMPOSITING_MODE=1 is looked at first and gives `engine_default`. Disabling
  // through the engine's variable also gives `engine_default`, since the engine then acts on it
  // itself.
  const Case cases[] = {
      {"no render node", {}, {}, CompositingChoice::never},
      {"a GPU", gpu, {}, CompositingChoice::engine_default},
      {"two GPUs", {"renderD128", "renderD129"}, {}, CompositingChoice::engine_default},
      {"Mesa told to draw in software", gpu, {{"LIBGL_ALWAYS_SOFTWARE", "1"}}, CompositingChoice::never},
      {"Mesa's software switch spelt true", gpu, {{"LIBGL_ALWAYS_SOFTWARE", "TRUE"}}, CompositingChoice::never},
      {"Mesa's software switch off", gpu, {{"LIBGL_ALWAYS_SOFTWARE", "0"}}, CompositingChoice::engine_default},
      {"llvmpipe named", gpu, {{"GALLIUM_DRIVER", "llvmpipe"}}, CompositingChoice::never},
      {"softpipe named", gpu, {{"GALLIUM_DRIVER", "softpipe"}}, CompositingChoice::never},
      {"a hardware driver named", gpu, {{"GALLIUM_DRIVER", "radeonsi"}}, CompositingChoice::engine_default},
      {"compositing forced without a GPU",
       {},
       {{"WEBKIT_FORCE_COMPOSITING_MODE", "1"}},
       CompositingChoice::engine_default},
      {"compositing forced under llvmpipe",
       gpu,
       {{"GALLIUM_DRIVER", "llvmpipe"}, {"WEBKIT_FORCE_COMPOSITING_MODE", "1"}},
       CompositingChoice::engine_default},
      {"compositing disabled by the person",
       {},
       {{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}},
       CompositingChoice::engine_default},
      {"compositing disabled on a GPU",
       gpu,
       {{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}},
       CompositingChoice::engine_default},
      // The engine reads "0" as not set, and so does the choice.
      {"force set to 0 without a GPU", {}, {{"WEBKIT_FORCE_COMPOSITING_MODE", "0"}}, CompositingChoice::never},
      {"disable set to 0 without a GPU", {}, {{"WEBKIT_DISABLE_COMPOSITING_MODE", "0"}}, CompositingChoice::never},
  };
  for (const auto& c : cases) EXPECT_EQ(choose_compositing(facts_of(c)), c.expected) << c.what;
}

}  // namespace
}  // namespace tern::gtk
