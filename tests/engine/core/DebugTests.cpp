/*
 * Checks which trace a log handler sees while a message is being told. One handler copies each
 * line, with the trace current at that moment, into a list, and the checks read that list in
 * order. Nested exceptions supply the trace, while the line keeps the outermost text.
 */
#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/LogTrace.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using DebugLogTest = test::AppFixture;

struct Told {
  engine::LogType type;
  std::string text;
  std::string trace;
};

TEST_F(DebugLogTest, AnExceptionsNestedCausesAreItsTraceWhileTheLineKeepsItsText) {
  std::vector<Told> told;
  auto sink = app().logMessageReceived.Subscribe(
      [&](engine::LogType type, const std::string& text, const engine::Object*) {
        // Kept as an index, since the nested LogError below runs this handler again and grows
        // told, which can move its elements.
        const std::size_t at = told.size();
        told.push_back({type, text, engine::CurrentLogTrace()});
        // A line logged while another is told has its own trace and gives the outer one back.
        if (text == "outer") {
          engine::Debug::LogError("inner");
          told[at].trace += "|" + engine::CurrentLogTrace();
        }
      });
  try {
    try {
      try {
        // Wrapped twice on the way out: the trace lists the causes from the nearest inward, "write
        // failed" then "disk full", without "outer" itself.
        throw std::runtime_error("disk full");
      } catch (const std::exception&) {
        std::throw_with_nested(std::runtime_error("write failed"));
      }
    } catch (const std::exception&) {
      std::throw_with_nested(std::runtime_error("outer"));
    }
  } catch (const std::exception& e) {
    engine::Debug::LogException(e);
  }
  engine::Debug::LogException(std::runtime_error("alone"));
  engine::Debug::LogError("plain");
  try {
    try {
      // An int has no message to read, so its trace line is "unknown exception".
      throw 7;
    } catch (...) {
      std::throw_with_nested(std::logic_error("odd cause"));
    }
  } catch (const std::exception& e) {
    engine::Debug::LogException(e);
  }

  ASSERT_EQ(told.size(), 5U);
  EXPECT_EQ(told[0].type, engine::LogType::Exception);
  EXPECT_EQ(told[0].text, "outer");
  EXPECT_EQ(told[0].trace, "write failed\ndisk full\n|write failed\ndisk full\n");
  EXPECT_EQ(told[1].text, "inner");
  EXPECT_EQ(told[1].trace, "");
  EXPECT_EQ(told[2].text, "alone");
  EXPECT_EQ(told[2].trace, "");
  EXPECT_EQ(told[3].trace, "");
  EXPECT_EQ(told[4].trace, "unknown exception\n");
  EXPECT_TRUE(engine::CurrentLogTrace().empty());
}

}  // namespace
}  // namespace tarn
