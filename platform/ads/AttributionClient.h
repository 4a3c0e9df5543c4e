#pragma once

// The install-attribution client as the game calls it: an instance per platform key,
// consent, connect, the attribution data (a callback that may come several times per
// request, on any thread) and ad impressions handed over as JSON. Also the device's
// advertising id, read as the operating system's advertising-id client gives it.

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace tarn::platform {

using AttributionData = std::map<std::string, std::string>;

class IAttributionClient {
 public:
  IAttributionClient() = default;
  IAttributionClient(const IAttributionClient&) = delete;
  IAttributionClient& operator=(const IAttributionClient&) = delete;
  virtual ~IAttributionClient() = default;

  using AttributionCallback = std::function<void(const AttributionData&)>;

  virtual void SetAppStoreType(int type) = 0;
  virtual void OptIn() = 0;
  // Opts in or out as the consent-management platform says; the consent given.
  virtual bool OptInOutUsingCMP() = 0;
  virtual void Connect() = 0;
  virtual void GetAttributionInfo(AttributionCallback callback) = 0;
  // An impression in the mediation platform's format.
  virtual void EventAdImpression(const std::string& json) = 0;
  virtual void SendEvent(const std::string& name) = 0;
  virtual void SendEvent(const std::string& name, const std::string& value) = 0;
  virtual std::string GetAnalyticsInstallationId() = 0;
  virtual std::string GetCustomerUserId() = 0;
  virtual void SetCustomerUserId(const std::string& id) = 0;
};

// The attribution SDK's instances, one client per application: the local simulated
// SDK unless a test or the runner installs another.
class AttributionClient {
 public:
  AttributionClient() = delete;

  // The instance for a platform key; null for an empty key.
  static std::shared_ptr<IAttributionClient> GetInstance(const std::string& key);
  static void SetDefaultInstance(std::shared_ptr<IAttributionClient> client);
};

// The advertising id the operating system hands out. It may throw, and a user who
// reset it gets an empty or all-zero id.
class AdvertisingIdClient {
 public:
  AdvertisingIdClient() = delete;

  using Provider = std::function<std::string()>;

  static std::string GetAdvertisingId();
  // Replaces the device's answer (tests); empty: the device's again.
  static void SetProvider(Provider provider);
  // The device's: a version 4 UUID kept in the data folder's advertising_id, drawn from
  // the operating system's random source the first time.
  static std::string DeviceAdvertisingId();
};

}  // namespace tarn::platform
