/*
 * Gives each test its own application on its own temporary folder, with a log recorder attached.
 * Make builds the application first, then the scope that makes it current and the recorder that
 * subscribes to it. The folder belongs to the fixture and not to the application, so a second
 * application in the same test finds what the first one stored.
 */
#include "tarn_test/AppFixture.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <random>

namespace tarn::test {

// create_directories accepts a folder that already exists, so the name has to be unique: the
// process id separates parallel runs, the counter separates folders within one run.
TempDir::TempDir() {
  static std::atomic<int> counter{0};  // test-process bookkeeping only
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() /
          ("tarn-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
           std::to_string(rd() % 100000));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // The error_code overload reports a failed removal without throwing, as an exception leaving a
  // destructor would end the program.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

// The callback holds this, so the recorder must stay at one address while subscribed; the fixture
// keeps it behind a unique_ptr.
LogCapture::LogCapture(engine::Application& app)
    : sub_(app.logMessageReceived.Subscribe(
          [this](engine::LogType type, const std::string& text, const engine::Object*) {
            lines_.push_back({type, text});
          })) {}

std::vector<std::string> LogCapture::Texts(engine::LogType type) const {
  std::vector<std::string> out;
  for (const auto& l : lines_)
    if (l.type == type) out.push_back(l.text);
  return out;
}

std::vector<std::string> LogCapture::Errors() const {
  std::vector<std::string> out;
  for (const auto& l : lines_)
    if (l.type == engine::LogType::Error || l.type == engine::LogType::Exception ||
        l.type == engine::LogType::Assert)
      out.push_back(l.text);
  return out;
}

bool LogCapture::Contains(const std::string& text) const { return Count(text) > 0; }

// Compares whole texts, so part of a line does not match; Contains follows the same rule.
std::size_t LogCapture::Count(const std::string& text) const {
  return static_cast<std::size_t>(
      std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; }));
}

AppFixture::AppFixture() { Make(DefaultOptions()); }

void AppFixture::TearDown() {
  if (app_) app_->Shutdown();
}

AppFixture::~AppFixture() {
  log_.reset();
  app_.reset();
  scope_.reset();
}

engine::ApplicationOptions AppFixture::DefaultOptions() const {
  engine::ApplicationOptions o;
  o.dataPath = data_.path();
  o.assetsPath = std::filesystem::path(TARN_SOURCE_DIR) / "assets";
  return o;
}

void AppFixture::Make(engine::ApplicationOptions options) {
  scope_.reset();
  app_ = std::make_unique<engine::Application>(std::move(options));
  scope_ = std::make_unique<engine::Application::Scope>(*app_);
  log_ = std::make_unique<LogCapture>(*app_);
}

void AppFixture::Restart() { Recreate(app_->options()); }

// Taken by value, so the options Restart reads from the old application outlive it. The old one is
// gone before Make runs, so its saved data is on disk for the new one.
void AppFixture::Recreate(engine::ApplicationOptions options) {
  log_.reset();
  scope_.reset();
  app_.reset();
  Make(std::move(options));
}

}  // namespace tarn::test
