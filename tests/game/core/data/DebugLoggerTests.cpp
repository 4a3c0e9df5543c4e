/*
 * Checks that DebugLogger sends each message once, with the bracketed tag, the right level and the
 * context object, and that Get shares one logger per tag. The fixture listens to the application's
 * log event and copies what arrives into a list. Tests that make several calls clear the list in
 * between, so exactly one entry can be expected after each call.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "game/base/DebugLogger.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

// One received message. The context is a plain pointer kept for comparison and owns nothing.
struct Line {
  engine::LogType type;
  std::string text;
  const engine::Object* context;
};

class DebugLoggerTests : public test::AppFixture {
 protected:
  DebugLoggerTests()
      : sub_(app().logMessageReceived.Subscribe(
            [this](engine::LogType type, const std::string& text, const engine::Object* context) {
              lines_.push_back({type, text, context});
            })) {}
  // Declared before the subscription, whose callback writes into it: the list exists first and is
  // destroyed last.
  std::vector<Line> lines_;
  engine::Subscription sub_;
};

TEST_F(DebugLoggerTests, GetHandsOutOneLoggerPerTag) {
  DebugLogger& first = DebugLogger::Get("CarTuningsHelper");
  // Built directly with the same tag, this logger stays apart from the shared one: Get keeps
  // returning the first.
  DebugLogger own("CarTuningsHelper");
  EXPECT_EQ(&DebugLogger::Get("CarTuningsHelper"), &first);
  EXPECT_NE(&DebugLogger::Get("CarTuningsHelper"), &own);
  EXPECT_NE(&DebugLogger::Get("Other"), &first);
  EXPECT_EQ(first.tag(), "CarTuningsHelper");
  EXPECT_EQ(own.tag(), "CarTuningsHelper");
}

TEST_F(DebugLoggerTests, EveryLevelWritesTheBracketedTag) {
  using Write =
      void (DebugLogger::*)(std::string_view, const engine::Object*, std::optional<engine::Color>) const;
  struct Case {
    const char* name;
    Write write;
    engine::LogType type;
  };
  // The debug-only methods are expected to write as well and to use the same levels as their plain
  // counterparts.
  const Case cases[] = {
      {"Log", &DebugLogger::Log, engine::LogType::Log},
      {"Warning", &DebugLogger::Warning, engine::LogType::Warning},
      {"Error", &DebugLogger::Error, engine::LogType::Error},
      {"LogDebugOnly", &DebugLogger::LogDebugOnly, engine::LogType::Log},
      {"WarningDebugOnly", &DebugLogger::WarningDebugOnly, engine::LogType::Warning},
      {"ErrorDebugOnly", &DebugLogger::ErrorDebugOnly, engine::LogType::Error},
  };
  const DebugLogger& logger = DebugLogger::Get("Service: EnergyService");
  engine::GameObject* context = engine::GameObject::Create("context");
  for (const Case& c : cases) {
    // Each of the six methods runs without and with a colour, twelve calls in all. The expected
    // text is the same for both, so the colour must not reach the message as markup.
    for (const std::optional<engine::Color> colour :
         {std::optional<engine::Color>{}, std::optional(engine::Color::red())}) {
      SCOPED_TRACE(std::string(c.name) + (colour ? " coloured" : ""));
      lines_.clear();
      (logger.*c.write)("no energy left", context, colour);
      ASSERT_EQ(lines_.size(), 1U);
      EXPECT_EQ(lines_[0].type, c.type);
      EXPECT_EQ(lines_[0].text, "[Service: EnergyService]: no energy left");
      EXPECT_EQ(lines_[0].context, context);
    }
  }
  lines_.clear();
  // Context and colour are optional; leaving them out passes a null context to the listener.
  logger.Log("bare");
  ASSERT_EQ(lines_.size(), 1U);
  EXPECT_EQ(lines_[0].context, nullptr);
}

TEST_F(DebugLoggerTests, MessagesPassThroughUnformatted) {
  // Braces are ordinary text here. A logger that treated the message as a format string would
  // change it or fail for want of arguments.
  DebugLogger("T").Warning("{0} and {1} stay as written");
  ASSERT_EQ(lines_.size(), 1U);
  EXPECT_EQ(lines_[0].text, "[T]: {0} and {1} stay as written");
}

}  // namespace
}  // namespace tarn
