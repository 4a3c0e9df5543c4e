#pragma once

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/MainThreadQueue.h"
#include "engine/core/Task.h"
#include "platform/remoteconfig/RemoteConfigClient.h"

namespace tarn::platform {

// The game's own remote-configuration client. Its server is a JSON document whose
// members are parameter names and whose values are the parameters' texts (any other
// JSON value stands for its compact text), read from a file or fetched from an
// http:// URL with the engine's HTTP request (the fetch time-out of the settings is its
// time-out), which travels on the engine's HTTP thread. Either way the result is
// applied on the main thread of the application that made the client, where the
// fetch's task ends: a file's at the next frame, a request's when it is done. An http://
// answer is cut off the moment it passes the document limit. With no source every fetch
// fails as an unreachable server does. The first failure of each kind (unreadable, too
// large, not JSON, not an object) gets a warning naming the source (without credentials
// or query) and why, so an operator sees that the option did nothing; the fetch runner
// reports every failure as information besides.
class LocalRemoteConfigClient : public IRemoteConfigClient {
 public:
  // Larger documents are refused: the text is outside input.
  static constexpr std::size_t MaxDocumentBytes = std::size_t{4} * 1024 * 1024;

  // Must be made on the main thread of the current application.
  explicit LocalRemoteConfigClient(std::string source);
  ~LocalRemoteConfigClient() override;

  ClientTask<> FetchAsync(engine::TimeSpan cacheExpiration) override;
  ClientTask<bool> ActivateAsync() override;
  ClientTask<> SetConfigSettingsAsync(ConfigSettings settings) override;
  ClientTask<> SetDefaultsAsync(std::map<std::string, std::string> defaults) override;

  ConfigValue GetValue(std::string_view key) const override;
  std::vector<std::string> GetKeys() const override;
  ConfigInfo Info() const override;

  const std::string& source() const { return source_; }
  // The source with any user name, password, query and fragment cut off, for logs.
  static std::string Redacted(std::string_view source);
  static bool IsHttpSource(std::string_view source);

  // Why a source could not be used.
  enum class DocumentProblem { Unreadable, TooLarge, NotJson, NotAnObject, NestedTooDeeply };

  // Reads a document into parameters; nullopt (with the reason in *error and its kind in
  // *problem) when it is not a JSON object. Public for the tests and the fuzzer.
  static std::optional<std::map<std::string, std::string>> ParseDocument(std::string_view text,
                                                                         std::string* error,
                                                                         DocumentProblem* problem = nullptr);

  struct Shared;

 private:
  static std::runtime_error FetchError(std::string_view reason);
  static void Apply(Shared& shared, std::optional<std::map<std::string, std::string>> values,
                    const std::string& error, DocumentProblem problem, ClientTaskSource<> completion);
  static void ReadFile(const std::shared_ptr<Shared>& shared,
                       const std::shared_ptr<engine::MainThreadQueue>& mainThread, const std::string& path,
                       ClientTaskSource<> completion);
  static engine::Task<> FetchOverHttp(std::shared_ptr<Shared> shared, std::string url,
                                      std::uint64_t timeoutMs, ClientTaskSource<> completion);

  std::string source_;
  std::shared_ptr<Shared> shared_;
  std::shared_ptr<engine::MainThreadQueue> mainThread_;
};

}  // namespace tarn::platform
