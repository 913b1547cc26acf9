/*
 * Drives `request_body` through its limits and its three kinds of result: parsed JSON, raw bytes
 * and the empty object. The helpers build bodies of a chosen depth, so the cases sit exactly at
 * and just beyond the bounds.
 */
#include "tern/core/request_body.hpp"

#include <gtest/gtest.h>

namespace tern {
namespace {

Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(RequestBody, JsonNestedBeyondTheLimitIsRefusedBeforeItIsBuilt) {
  struct Case {
    std::string text;
    bool refused;
  };
  // The object around `paths` is a level of its own: 127 nested arrays reach the allowed 128, and
  // 128 arrays reach 129. In the last case the text holds one escaped backslash, so the next quote
  // does close it and the brackets after it count.
  const Case cases[] = {
      {"{\"paths\":" + nested(max_json_depth - 1) + "}", false},
      {"{\"paths\":" + nested(max_json_depth) + "}", true},
      {"{\"paths\":" + nested(100000) + "}", true},
      {std::string(100000, '{'), true},
      // Brackets inside texts are no nesting, an escaped quote ends no text.
      {"{\"path\":\"" + std::string(1000, '[') + "\"}", false},
      {"{\"path\":\"\\\"" + std::string(1000, '{') + "\"}", false},
      {"[\"\\\\\"," + nested(max_json_depth) + "]", true},
  };
  for (const auto& c : cases) {
    // The longest case has over 200000 characters, so a failure shows only its start.
    SCOPED_TRACE(c.text.substr(0, 40));
    auto body = request_body(bytes_of(c.text), "application/json");
    if (c.refused) {
      ASSERT_FALSE(body);
      EXPECT_EQ(body.error(), "the request is nested deeper than 128 levels");
    } else {
      ASSERT_TRUE(body) << body.error();
      EXPECT_TRUE(std::get<Json>(*body).is_structured());
    }
  }
}

TEST(RequestBody, BytesStayRawAndAnEmptyBodyIsNoArguments) {
  const std::string deep = nested(100000);
  auto raw = request_body(bytes_of(deep), "application/octet-stream");
  ASSERT_TRUE(raw) << raw.error();
  EXPECT_EQ(std::get<Bytes>(*raw), bytes_of(deep)) << "a byte body is content, not arguments";

  auto empty = request_body({}, "application/json");
  ASSERT_TRUE(empty);
  EXPECT_EQ(std::get<Json>(*empty), Json::object());

  // One open brace passes the depth check, so this refusal comes from the parser.
  auto broken = request_body(bytes_of("{\"a\":"), "application/json");
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error(), "the request body is not valid JSON");
}

TEST(RequestBody, ABodyOverTheSizeLimitIsRefused) {
  auto largest = request_body(Bytes(max_request_body_bytes, 'a'), "application/octet-stream");
  ASSERT_TRUE(largest);
  EXPECT_EQ(std::get<Bytes>(*largest).size(), max_request_body_bytes);
  // The filler is no JSON either, so the size message for the JSON type shows that size is checked
  // before parsing.
  for (const char* type : {"application/octet-stream", "application/json"}) {
    auto refused = request_body(Bytes(max_request_body_bytes + 1, 'a'), type);
    ASSERT_FALSE(refused) << type;
    EXPECT_EQ(refused.error(), "the request body is larger than 64 MiB");
  }
}

}  // namespace
}  // namespace tern
