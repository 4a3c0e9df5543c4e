/*
 * Uploads by GoogleSheetsExporter run against an in-process HTTP server, and both the request and
 * the log are checked. The target address comes from an environment variable that each case sets
 * or clears before it calls Upload, which then ticks frames until the task completes. One case
 * follows the exported catalogue to the server and its answer back into the log; the other gives
 * addresses that must end in a logged error.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>

#include "../support/TuningFixture.h"
#include "game/tuning/CarTuningsHelper.h"
#include "game/tuning/tools/GoogleSheetsExporter.h"
#include "tarn_test/LoopbackHttp.h"

namespace tarn::TuningSheets {
namespace {

class GoogleSheetsExporterTest : public test::TuningFixture {
 protected:
  // The variable belongs to the whole process, so an address left behind would reach the next
  // test.
  void TearDown() override {
    unsetenv(std::string(GoogleSheetsExporter::UrlSetting).c_str());
    TuningFixture::TearDown();
  }
  void Upload(const std::string& json) {
    engine::Task<> upload = GoogleSheetsExporter::UploadData(json);
    // The answer comes from a real loopback server: frames run until it is in.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!upload.IsCompleted() && std::chrono::steady_clock::now() < limit) Tick();
    // A fatal assertion leaves just this helper, so the caller's own checks still run after a
    // timeout.
    ASSERT_TRUE(upload.IsCompleted());
  }
};

TEST_F(GoogleSheetsExporterTest, TheCatalogueIsPostedAsJsonAndTheAddressStaysOutOfTheLog) {
  StartTuning();
  httplib::Server server;
  std::mutex mutex;
  std::string contentType, body;
  server.Post("/macros/s/deployment/exec", [&](const httplib::Request& request, httplib::Response& response) {
    // Handlers run on the server's thread while the test body reads the same strings, so both
    // sides take the mutex.
    std::lock_guard lock(mutex);
    contentType = request.get_header_value("Content-Type");
    body = request.body;
    response.set_header("Connection", "close");
    response.set_content("written", "text/plain");
  });
  // Declared after the server, so it is destroyed first, while the server it refers to still
  // exists.
  test::LoopbackHttpThread thread(server);
  const std::string url = thread.Url("/macros/s/deployment/exec");
  setenv(std::string(GoogleSheetsExporter::UrlSetting).c_str(), url.c_str(), 1);

  const AllCarsInfo all = CarsTuningData::Export(CarTuningsHelper::Instance()->carsTuningSettings);
  ASSERT_FALSE(all.Info.empty());
  EXPECT_EQ(all.Info.front().ID, "Rio");
  Upload(engine::JsonUtility::ToJson(all, true));
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(contentType, "application/json");
    EXPECT_NE(body.find("\"targetSheet\": \"CarTuningSettings\""), std::string::npos) << body;
    EXPECT_NE(body.find("\"GlobalItemInfo\": \"null\""), std::string::npos);
  }
  // The literal is split after \xBD because a hex escape takes in every hex digit that follows,
  // and the "e" of the next piece is one.
  EXPECT_TRUE(
      log().Contains("Data suc\xEF\xBF\xBD"
                     "essful sended! Wait response from server: written"));
  for (const test::LogLine& line : log().lines())
    EXPECT_EQ(line.text.find(url), std::string::npos) << line.text;
}

TEST_F(GoogleSheetsExporterTest, WithoutAnHttpsAddressNothingIsSent) {
  for (const char* value : {"", "http://sheets.example.com/exec", "ftp://example.com/x"}) {
    SCOPED_TRACE(value);
    log().Clear();
    if (*value == '\0') {
      unsetenv(std::string(GoogleSheetsExporter::UrlSetting).c_str());
    } else {
      setenv(std::string(GoogleSheetsExporter::UrlSetting).c_str(), value, 1);
    }
    Upload("{}");
    ASSERT_EQ(log().Errors().size(), 1U);
    EXPECT_NE(log().Errors().front().find("nothing is sent"), std::string::npos);
    if (*value != '\0') {
      // The error may not quote the rejected address. An empty needle is found at position 0 of
      // any string, so the unset case skips this check.
      EXPECT_EQ(log().Errors().front().find(value), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace tarn::TuningSheets
