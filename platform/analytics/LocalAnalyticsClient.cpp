#include "platform/analytics/LocalAnalyticsClient.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Debug.h"
#include "engine/core/Guid.h"
#include "engine/core/Task.h"
#include "engine/net/WebRequest.h"

namespace tarn::platform {

struct LocalAnalyticsClient::Poster {
  std::string url;
  std::deque<std::string> buffer;
  bool running = false;
  bool failureLogged = false;
  bool overflowLogged = false;
};

namespace {

std::string Dump(const nlohmann::ordered_json& json) {
  // Outside text may not be valid UTF-8; a bad byte must not lose the whole line.
  return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

engine::Task<> Pump(std::shared_ptr<LocalAnalyticsClient::Poster> poster) {
  while (!poster->buffer.empty()) {
    std::string body;
    for (const std::string& line : poster->buffer) body.append(line).push_back('\n');
    poster->buffer.clear();
    std::string error;
    try {
      engine::WebRequest request =
          engine::WebRequest::Post(poster->url, std::move(body), "application/x-ndjson");
      request.SetTimeout(LocalAnalyticsClient::PostTimeoutSeconds);
      const engine::WebResponse response = co_await engine::SendAsync(std::move(request));
      if (!response.succeeded()) error = response.error.empty() ? std::string("no answer") : response.error;
    } catch (const engine::OperationCanceledException&) {
      throw;
    } catch (const std::exception& e) {
      error = e.what();
    }
    // Analytics is best effort: a lost batch is reported once, never retried. The
    // endpoint may carry a key, so it stays out of the line.
    if (!error.empty() && !poster->failureLogged) {
      poster->failureLogged = true;
      engine::Debug::LogWarning("Analytics events could not be posted: " + error);
    }
  }
  poster->running = false;
}

std::optional<std::string> ReadInstanceId(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  std::getline(in, text);
  if (!engine::Guid::IsWellFormed(text)) return std::nullopt;
  return text;
}

}  // namespace

LocalAnalyticsClient::LocalAnalyticsClient(std::filesystem::path dataFolder, std::string endpoint)
    : folder_(std::move(dataFolder)), endpoint_(std::move(endpoint)) {
  if (!endpoint_.empty()) {
    poster_ = std::make_shared<Poster>();
    poster_->url = endpoint_;
  } else if (!folder_.empty()) {
    file_ = folder_ / FileName;
  }
  sessionId_ = engine::Clock::UtcNow().ToUnixTimeSeconds();
}

LocalAnalyticsClient::~LocalAnalyticsClient() = default;

std::string LocalAnalyticsClient::EventLine(std::string_view name, const AnalyticsParameters* parameters) {
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  if (parameters != nullptr) {
    for (const AnalyticsParameter& p : *parameters) {
      if (p.IsText()) {
        params[p.Name] = p.Text();
      } else if (p.IsInteger()) {
        params[p.Name] = p.Integer();
      } else {
        params[p.Name] = p.Double();
      }
    }
  }
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  line["name"] = std::string(name);
  line["params"] = std::move(params);
  return Dump(line);
}

std::string LocalAnalyticsClient::UserPropertyLine(std::string_view name, std::string_view value) {
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  line["user_property"] = std::string(name);
  line["value"] = std::string(value);
  return Dump(line);
}

void LocalAnalyticsClient::LogEvent(std::string_view name) { Write(EventLine(name, nullptr)); }

void LocalAnalyticsClient::LogEvent(std::string_view name, const AnalyticsParameters& parameters) {
  Write(EventLine(name, &parameters));
}

void LocalAnalyticsClient::SetUserProperty(std::string_view name, std::string_view value) {
  Write(UserPropertyLine(name, value));
}

void LocalAnalyticsClient::Write(std::string line) {
  if (poster_) {
    poster_->buffer.push_back(std::move(line));
    if (poster_->buffer.size() > MaxBufferedLines) {
      poster_->buffer.pop_front();
      if (!poster_->overflowLogged) {
        poster_->overflowLogged = true;
        engine::Debug::LogWarning("Analytics endpoint is behind, the oldest waiting events are dropped");
      }
    }
    if (!poster_->running) {
      poster_->running = true;
      Pump(poster_).Forget();
    }
    return;
  }
  if (!file_.empty()) {
    Append(line);
    return;
  }
  memory_.push_back(std::move(line));
  if (memory_.size() > MaxBufferedLines) memory_.pop_front();
}

void LocalAnalyticsClient::Append(const std::string& line) {
  // One write of the whole line with O_APPEND: a killed game leaves whole lines only.
  const std::string text = line + "\n";
  const int fd = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  int error = ok ? 0 : errno;
  if (ok) {
    std::size_t written = 0;
    while (written < text.size()) {
      const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
      if (n < 0) {
        if (errno == EINTR) continue;
        error = errno;
        ok = false;
        break;
      }
      written += static_cast<std::size_t>(n);
    }
    ::close(fd);
  }
  if (!ok && !writeFailureLogged_) {
    writeFailureLogged_ = true;
    engine::Debug::LogWarning("Analytics events could not be written to " + std::string(FileName) + ": " +
                              std::strerror(error));
  }
}

std::vector<std::string> LocalAnalyticsClient::memoryLines() const {
  return {memory_.begin(), memory_.end()};
}

std::size_t LocalAnalyticsClient::pendingPostLines() const { return poster_ ? poster_->buffer.size() : 0; }

bool LocalAnalyticsClient::postInFlight() const { return poster_ && poster_->running; }

ClientTask<std::string> LocalAnalyticsClient::GetAnalyticsInstanceIdAsync(std::stop_token token) {
  ClientTaskSource<std::string> source;
  if (token.stop_requested()) {
    source.TrySetCanceled();
    return source.Task();
  }
  if (!instanceId_) {
    // One id per installation: kept beside the data so a restart reports the same one.
    const std::filesystem::path file =
        folder_.empty() ? std::filesystem::path() : folder_ / InstanceIdFileName;
    if (!file.empty()) instanceId_ = ReadInstanceId(file);
    if (!instanceId_) {
      instanceId_ = engine::Guid::NewGuid();
      if (!file.empty()) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << *instanceId_ << '\n';
      }
    }
  }
  source.TrySetResult(*instanceId_);
  return source.Task();
}

ClientTask<std::int64_t> LocalAnalyticsClient::GetSessionIdAsync() { return CompletedTask(sessionId_); }

}  // namespace tarn::platform
