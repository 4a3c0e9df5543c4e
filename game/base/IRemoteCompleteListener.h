#pragma once

namespace tarn {

// A scene object that wants to run once remote configuration is complete.
class IRemoteCompleteListener {
 public:
  virtual ~IRemoteCompleteListener() = default;
  virtual void RemoteComplete() = 0;
};

}  // namespace tarn
