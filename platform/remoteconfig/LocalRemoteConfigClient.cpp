/*
 * Reads a JSON document from a file or over HTTP and serves its members as texts in two stages: a
 * fetch fills one map, and activation copies that map over the one lookups read before the
 * defaults. The state sits in a block that pending fetches co-own, so they can finish after the
 * client is gone. One mutex guards the maps, settings and fetch record. Both the file and the HTTP
 * route end in Apply, which records the outcome before it ends the caller's task.
 */
#include "platform/remoteconfig/LocalRemoteConfigClient.h"

#include <algorithm>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/json/JsonUtility.h"
#include "engine/net/WebRequest.h"
#include "platform/remoteconfig/RemoteDocumentSource.h"

namespace tarn::platform {

using Json = nlohmann::json;

struct LocalRemoteConfigClient::Shared {
  mutable std::mutex mutex;
  std::map<std::string, std::string> active;
  std::map<std::string, std::string> fetched;
  std::map<std::string, std::string> defaults;
  // Set by a successful fetch and cleared by activation. A failed fetch leaves it alone, so a
  // document fetched earlier can still be activated.
  bool fetchedPending = false;  // fetched and not yet activated
  ConfigInfo info;
  ConfigSettings settings;
  // Written only in the constructor, before any fetch can start, which is why Apply reads it
  // without the lock.
  std::string source;                // redacted, for the log
  std::set<DocumentProblem> warned;  // kinds of failure the log has had a warning for
};

namespace {

// Nesting deeper than this is refused before anything walks the value recursively.
constexpr std::size_t kMaxValueDepth = 64;

}  // namespace

std::runtime_error LocalRemoteConfigClient::FetchError(std::string_view reason) {
  return std::runtime_error("Failed to fetch remote config: " + std::string(reason));
}

LocalRemoteConfigClient::LocalRemoteConfigClient(std::string source)
    : source_(std::move(source)),
      shared_(std::make_shared<Shared>()),
      mainThread_(engine::Application::Require().mainThread()) {
  shared_->source = Redacted(source_);
}

LocalRemoteConfigClient::~LocalRemoteConfigClient() = default;

bool LocalRemoteConfigClient::IsHttpSource(std::string_view source) {
  return source.rfind("http://", 0) == 0 || source.rfind("https://", 0) == 0;
}

// With "u:p@h/c?x=1" after the scheme, the query goes first, the authority "u:p@h" shrinks to "h",
// and "/c" is put back, leaving "h/c".
std::string LocalRemoteConfigClient::Redacted(std::string_view source) {
  if (!IsHttpSource(source)) return std::string(source);
  const std::size_t schemeEnd = source.find("://") + 3;
  std::string_view rest = source.substr(schemeEnd);
  // Cut before the search for a slash, because a query may hold slashes and '@' signs of its own.
  rest = rest.substr(0, rest.find_first_of("?#"));
  const std::size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  // The last '@' counts, so a password that contains one is removed whole. An '@' in the path is
  // outside the authority and stays.
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);
  std::string out(source.substr(0, schemeEnd));
  out.append(authority);
  if (slash != std::string_view::npos) out.append(rest.substr(slash));
  return out;
}

// One unusable value refuses the whole document, so callers never get part of it. Texts are kept
// without their quotes, while 5 becomes "5" and { "a": 1 } becomes {"a":1}.
std::optional<std::map<std::string, std::string>> LocalRemoteConfigClient::ParseDocument(
    std::string_view text, std::string* error, DocumentProblem* problem) {
  const auto fail = [error, problem](
                        DocumentProblem kind,
                        std::string reason) -> std::optional<std::map<std::string, std::string>> {
    if (error != nullptr) *error = std::move(reason);
    if (problem != nullptr) *problem = kind;
    return std::nullopt;
  };
  // Checked before parsing so that the limit also bounds the parser's work; exactly 4 MiB still
  // passes.
  if (text.size() > MaxDocumentBytes)
    return fail(DocumentProblem::TooLarge, "the configuration document is larger than 4 MiB");
  // The last argument turns parser exceptions off; bad syntax comes back as a discarded value
  // instead.
  Json document = Json::parse(text.begin(), text.end(), nullptr, false);
  if (document.is_discarded())
    return fail(DocumentProblem::NotJson, "the configuration document is not valid JSON");
  if (!document.is_object())
    return fail(DocumentProblem::NotAnObject, "the configuration document is not a JSON object");
  std::map<std::string, std::string> values;
  for (auto it = document.begin(); it != document.end(); ++it) {
    if (it.value().is_string()) {
      values[it.key()] = it.value().get<std::string>();
    } else if (engine::JsonDeeperThan(it.value(), kMaxValueDepth)) {
      return fail(DocumentProblem::NestedTooDeeply, "the value of " + it.key() + " is nested too deeply");
    } else {
      values[it.key()] = it.value().dump();
    }
  }
  return values;
}

ClientTask<> LocalRemoteConfigClient::FetchAsync(engine::TimeSpan cacheExpiration) {
  ClientTaskSource<> completion;
  std::uint64_t timeoutMs = 0;
  {
    std::lock_guard lock(shared_->mutex);
    // With an expiration of one hour, a success 59 minutes old is reused and one of exactly 60
    // minutes is fetched again. A zero or negative expiration, or a failure since the last
    // success, leads to a new fetch.
    const bool fresh = cacheExpiration > engine::TimeSpan::Zero() &&
                       shared_->info.LastFetchStatus == LastFetchStatus::Success &&
                       engine::Clock::UtcNow() - shared_->info.FetchTime < cacheExpiration;
    if (fresh) {
      // Nobody holds the task yet, so ending it under the lock runs no continuation.
      completion.TrySetResult();
      return completion.Task();
    }
    if (source_.empty()) {
      shared_->info.LastFetchStatus = LastFetchStatus::Failure;
      shared_->info.LastFetchFailureReason = FetchFailureReason::Error;
      completion.TrySetException(
          std::make_exception_ptr(FetchError("the configuration server is unreachable")));
      return completion.Task();
    }
    // Copied out so that the file or network work below runs without the lock and lookups need not
    // wait for it.
    timeoutMs = shared_->settings.FetchTimeoutInMilliseconds;
  }

  if (IsHttpSource(source_)) {
    FetchOverHttp(shared_, source_, timeoutMs, completion).Forget();
  } else {
    ReadFile(shared_, mainThread_, source_, completion);
  }
  return completion.Task();
}

// A failure changes only the status and reason: the fetched and active maps and the time of the
// last success stay as they were.
void LocalRemoteConfigClient::Apply(Shared& shared, std::optional<std::map<std::string, std::string>> values,
                                    const std::string& error, DocumentProblem problem,
                                    ClientTaskSource<> completion) {
  bool warn = false;
  {
    std::lock_guard lock(shared.mutex);
    // insert() reports true only for a kind not yet in the set, which limits the log to one
    // warning per kind for this client.
    if (!values) warn = shared.warned.insert(problem).second;
    if (values) {
      shared.fetched = std::move(*values);
      shared.fetchedPending = true;
      shared.info.LastFetchStatus = LastFetchStatus::Success;
      shared.info.FetchTime = engine::Clock::UtcNow();
    } else {
      shared.info.LastFetchStatus = LastFetchStatus::Failure;
      shared.info.LastFetchFailureReason = FetchFailureReason::Error;
    }
  }
  if (warn) engine::Debug::LogWarning("Remote config from " + shared.source + " cannot be used: " + error);
  // The lock is released by now because continuations run inside these calls and may use the
  // client, which takes the same non-recursive mutex. Moving the map out above left the optional
  // engaged, so this test still tells success from failure.
  if (values)
    completion.TrySetResult();
  else
    completion.TrySetException(std::make_exception_ptr(FetchError(error)));
}

// The file is read here, on the calling thread; only the outcome waits for the queue.
void LocalRemoteConfigClient::ReadFile(const std::shared_ptr<Shared>& shared,
                                       const std::shared_ptr<engine::MainThreadQueue>& mainThread,
                                       const std::string& path, ClientTaskSource<> completion) {
  std::string error;
  // Stands for a failed read or an exception, unless a more exact kind replaces it below.
  DocumentProblem problem = DocumentProblem::Unreadable;
  std::optional<std::map<std::string, std::string>> values;
  try {
    const RemoteDocument document = ReadRemoteDocument(path, MaxDocumentBytes);
    if (document.ok) {
      values = ParseDocument(document.text, &error, &problem);
    } else {
      error = document.error;
      if (document.tooLarge) problem = DocumentProblem::TooLarge;
    }
  } catch (const std::exception& e) {
    error = e.what();
  }
  // A local file answers at the next frame, whatever the machine's speed, so a run on
  // simulated time sees the same answer at the same moment every time.
  mainThread->Post(
      [shared, values = std::move(values), error = std::move(error), problem, completion]() mutable {
        // The captured pointer keeps the state alive until this runs, even if the client has been
        // destroyed. The captures are moved out, so the function works for one call only.
        Apply(*shared, std::move(values), error, problem, std::move(completion));
      });
}

// The parameters are taken by value because the coroutine goes on after its caller has returned,
// when references could dangle.
engine::Task<> LocalRemoteConfigClient::FetchOverHttp(std::shared_ptr<Shared> shared, std::string url,
                                                      std::uint64_t timeoutMs,
                                                      ClientTaskSource<> completion) {
  engine::WebRequest request = engine::WebRequest::Get(url);
  // Milliseconds are rounded up to whole seconds, so 1500 gives 2 and 1 gives 1, not 0. The cap of
  // 3600 is applied before the cast, which keeps the number within int.
  request.SetTimeout(static_cast<int>(std::min<std::uint64_t>((timeoutMs + 999) / 1000, 3600)));
  request.SetRequestHeader("Accept", "application/json");
  // Cut off at the limit: a larger answer would only be refused after costing its size.
  request.SetMaxResponseBytes(MaxDocumentBytes);
  std::string error;
  DocumentProblem problem = DocumentProblem::Unreadable;
  std::optional<std::map<std::string, std::string>> values;
  try {
    const engine::WebResponse response = co_await engine::SendAsync(std::move(request));
    if (response.succeeded()) {
      values = ParseDocument(response.text, &error, &problem);
    } else if (response.tooLarge) {
      problem = DocumentProblem::TooLarge;
      error = Redacted(url) + " is larger than the largest configuration document";
    } else {
      error = response.error.empty() ? "the configuration server did not answer" : response.error;
    }
  } catch (const std::exception& e) {
    error = e.what();
  }
  // Outside the try block, so an exception from a continuation is not mistaken for a failed fetch.
  Apply(*shared, std::move(values), error, problem, std::move(completion));
}

ClientTask<bool> LocalRemoteConfigClient::ActivateAsync() {
  bool changed = false;
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->fetchedPending) {
      // Compared before the copy: activating a document equal to the active one reports false. The
      // copy replaces the whole map, so a parameter the new document lacks falls back to its
      // default.
      changed = shared_->active != shared_->fetched;
      shared_->active = shared_->fetched;
      shared_->fetchedPending = false;
    }
  }
  return CompletedTask(changed);
}

ClientTask<> LocalRemoteConfigClient::SetConfigSettingsAsync(ConfigSettings settings) {
  std::lock_guard lock(shared_->mutex);
  // A fetch already under way keeps the time-out it copied when it started.
  shared_->settings = settings;
  return CompletedTask();
}

ClientTask<> LocalRemoteConfigClient::SetDefaultsAsync(std::map<std::string, std::string> defaults) {
  std::lock_guard lock(shared_->mutex);
  // Replaces the earlier defaults as a whole; the two sets are not merged.
  shared_->defaults = std::move(defaults);
  return CompletedTask();
}

// An active value wins even when its text is empty. A key found in neither map gives an empty text
// marked StaticValue.
ConfigValue LocalRemoteConfigClient::GetValue(std::string_view key) const {
  std::lock_guard lock(shared_->mutex);
  const std::string name(key);
  if (auto it = shared_->active.find(name); it != shared_->active.end())
    return {it->second, ValueSource::RemoteValue};
  if (auto it = shared_->defaults.find(name); it != shared_->defaults.end())
    return {it->second, ValueSource::DefaultValue};
  return {};
}

// Active keys come first, then the defaults not among them, so each key appears once but the list
// as a whole is not sorted: active {b} with defaults {a, b} gives b, a.
std::vector<std::string> LocalRemoteConfigClient::GetKeys() const {
  std::lock_guard lock(shared_->mutex);
  std::vector<std::string> keys;
  for (const auto& [key, value] : shared_->active) keys.push_back(key);
  for (const auto& [key, value] : shared_->defaults)
    if (!shared_->active.contains(key)) keys.push_back(key);
  return keys;
}

// Copied under the lock so that the fields belong together. A success does not reset the failure
// reason, so it describes the last fetch only while the status is Failure.
ConfigInfo LocalRemoteConfigClient::Info() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->info;
}

}  // namespace tarn::platform
