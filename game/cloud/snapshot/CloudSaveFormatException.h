#pragma once

#include <stdexcept>

namespace tarn::authcloudsave {

// Cloud save bytes that cannot be read: a broken or foreign snapshot, a bad chunk.
class CloudSaveFormatException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A snapshot written by a newer schema than this build reads. Kept apart from format
// failures because such a save must never be overwritten.
class CloudSaveUnsupportedSchemaException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tarn::authcloudsave
