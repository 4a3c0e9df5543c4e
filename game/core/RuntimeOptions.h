#pragma once

#include <string>

namespace tarn {

// What the command line asked of this run, for the services that talk to the outside.
// Empty values mean "not given": no configuration server, no analytics endpoint.
struct RuntimeOptions {
  // A file path or an http:// URL serving the remote configuration document.
  std::string remoteConfig;
  // Where analytics events are posted instead of the data folder's analytics.jsonl.
  std::string analyticsUrl;

  // The current application's options (made empty on first use).
  static RuntimeOptions& Current();
};

}  // namespace tarn
