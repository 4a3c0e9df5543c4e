#pragma once

#include <string>
#include <vector>

namespace tarn {

// What the command line asked of this run, for the services that talk to the outside.
// Empty values mean "not given": no configuration server, no analytics endpoint.
struct RuntimeOptions {
  // A file path or an http:// URL serving the remote configuration document.
  std::string remoteConfig;
  // Where analytics events are posted instead of the data folder's analytics.jsonl.
  std::string analyticsUrl;
  // The connectivity probe endpoints, in order (two answering 204, then one answering
  // 200 with text); empty: the public check endpoints.
  std::vector<std::string> probeUrls;
  // Remote-configuration documents go to the log in full, not as a size and a digest.
  bool logDocuments = false;

  // The current application's options (made empty on first use).
  static RuntimeOptions& Current();
};

}  // namespace tarn
