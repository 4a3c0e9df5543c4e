#pragma once

#include <cstddef>
#include <string>

namespace tarn::platform {

// The text of a configuration document, or why there is none.
struct RemoteDocument {
  bool ok = false;
  std::string text;
  std::string error;
  bool tooLarge = false;  // refused for its size, unread
};

// Reads the configuration file at `path`, refusing one larger than `maxBytes`.
RemoteDocument ReadRemoteDocument(const std::string& path, std::size_t maxBytes);

}  // namespace tarn::platform
