#pragma once

#include <string>
#include <string_view>

#include "game/base/DebugLogger.h"

namespace tarn {

// The life cycle of an app-wide service: Prepare runs at registration, Initialize once
// every service is registered, Dispose at shutdown in reverse order of registration.
class IService {
 public:
  IService() = default;
  IService(const IService&) = delete;
  IService& operator=(const IService&) = delete;
  virtual ~IService() = default;

  virtual void Prepare() = 0;
  virtual void Initialize() = 0;
  virtual void Dispose() = 0;

  // The class name of the object's run-time type, without namespace.
  virtual std::string_view ServiceTypeName() const = 0;

  // The named logger of a service: the shared logger tagged "Service: <short name>".
  static DebugLogger Create(std::string_view typeShortName) {
    return DebugLogger::Get(std::string("Service: ").append(typeShortName));
  }
  template <class T>
  static DebugLogger Create() {
    return Create(T::TypeName);
  }
};

// Names a service class: its short name, its full name (namespace included) and the
// run-time name every IService reports. Use inside the class body; leaves access public.
#define TARN_SERVICE_TYPE(Name)                                    \
 public:                                                           \
  static constexpr std::string_view TypeName = #Name;              \
  static constexpr std::string_view FullTypeName = "tarn::" #Name; \
  std::string_view ServiceTypeName() const override { return TypeName; }

}  // namespace tarn
