#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"

namespace tarn::test {

// A temporary folder removed when the object dies.
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct LogLine {
  engine::LogType type;
  std::string text;
};

// Records every log line of one application.
class LogCapture {
 public:
  explicit LogCapture(engine::Application& app);
  const std::vector<LogLine>& lines() const { return lines_; }
  std::vector<std::string> Texts(engine::LogType type) const;
  std::vector<std::string> Errors() const;  // errors and exceptions
  std::vector<std::string> Warnings() const { return Texts(engine::LogType::Warning); }
  bool Contains(const std::string& text) const;
  std::size_t Count(const std::string& text) const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<LogLine> lines_;
  engine::Subscription sub_;
};

// A fresh application with a temporary data folder, current for the test's body.
// Frames are driven explicitly with Tick/Frames/Seconds.
class AppFixture : public ::testing::Test {
 protected:
  AppFixture();
  ~AppFixture() override;
  // Quits the application while the test's own members still live, so quit and
  // destroy callbacks may use them.
  void TearDown() override;

  engine::Application& app() { return *app_; }
  LogCapture& log() { return *log_; }
  const std::filesystem::path& dataPath() const { return data_.path(); }

  void Tick(float dt = 1.0f / 60.0f) { app_->Tick(dt); }
  void Frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) app_->Tick(dt);
  }
  void Seconds(float seconds, float dt = 1.0f / 60.0f) {
    const int n = static_cast<int>(std::lround(seconds / dt));
    Frames(n, dt);
  }
  // Destroys the application (quit callbacks, store saved) and makes a new one on the
  // same data folder, as a restart of the game would.
  void Restart();
  // Replaces the application with one made from these options (same data folder
  // unless they name another).
  void Recreate(engine::ApplicationOptions options);
  engine::ApplicationOptions DefaultOptions() const;

 private:
  void Make(engine::ApplicationOptions options);
  TempDir data_;
  std::unique_ptr<engine::Application> app_;
  std::unique_ptr<engine::Application::Scope> scope_;
  std::unique_ptr<LogCapture> log_;
};

}  // namespace tarn::test
