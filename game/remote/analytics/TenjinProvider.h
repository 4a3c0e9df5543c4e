#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/json/Fields.h"
#include "platform/ads/AttributionClient.h"

namespace tarn {

// The attribution client's settings (assets/TenjinSettings.json). The key is a
// setting, never code or a log line.
struct TenjinSettings {
  static constexpr std::string_view AssetPath = "TenjinSettings";

  std::string androidKey;
  bool limitUserTracking = false;
  bool sendAttributionInfo = true;
  int appStoreType = 0;
  TARN_FIELDS(androidKey, limitUserTracking, sendAttributionInfo, appStoreType)
};

// What survives a launch that ended without an attribution result.
struct AttributionPending {
  std::int64_t firstRequestUnix = 0;  // Unix s of the first request ever
  int sessions = 0;
  int requestSessions = 0;
  int emptyResponses = 0;
  std::string lastReason;
  std::string report;
  int reportSession = 0;
  std::int64_t reportWaitMs = 0;
  bool gaveUp = false;
  std::string partialJson;
  std::string partialKind;
  int partialSession = 0;
  std::int64_t partialWaitMs = 0;
  TARN_FIELDS(firstRequestUnix, sessions, requestSessions, emptyResponses, lastReason, report, reportSession,
              reportWaitMs, gaveUp, partialJson, partialKind, partialSession, partialWaitMs)
};

// The wrapper around the install-attribution client: starts it once the mediation
// client has started, asks for the attribution with retries over up to five launches
// and seven days, reports the result once, and keeps the organic verdict that the
// organic ad grace reads. Main thread only, except the client's answers, which are
// handed to the main thread.
class TenjinProvider {
 public:
  TenjinProvider() = delete;

  static constexpr std::string_view Version = "1.3.0-beta9 (1.16.5)";
  static constexpr std::string_view OrganicKey = "OrganicUser";
  static constexpr std::string_view TenjinFirstOpenCompleteKey = "TenjinFirstOpenComplete";
  static constexpr std::string_view AdNetworkKey = "ad_network";
  static constexpr std::string_view AdvertisingIdKey = "advertising_id";
  static constexpr std::string_view AttributionEventName = "TenjinAttributionInfo";
  static constexpr float AttributionFallbackSeconds = 20.0F;
  static constexpr int MaxAttributionRequestsPerSession = 5;
  static constexpr std::string_view AttributionPendingKey = "TenjinAttributionPending";
  static constexpr float AttributionRetryDelays[] = {15.0F, 30.0F, 60.0F};
  static constexpr int NativeAttemptsPerRequest = 5;
  static constexpr float AttributionRequestTimeoutSeconds = 60.0F;
  static constexpr float AttributionTickSeconds = 0.5F;
  static constexpr float AttributionResumeRequestSeconds = 15.0F;
  static constexpr int MaxAttributionSessions = 5;
  static constexpr int MaxAttributionDays = 7;
  static constexpr std::string_view AttrKindFull = "full";
  static constexpr std::string_view AttrKindPartial = "partial";
  static constexpr std::string_view ReasonNoData = "no_data";
  static constexpr std::string_view ReasonAdIdOnly = "ad_id_only";
  static constexpr std::string_view ReasonRequestLimit = "request_limit";
  static constexpr std::string_view ReasonException = "exception";
  static constexpr std::string_view ReasonNoNetwork = "no_network";
  static constexpr std::string_view ReasonSessionEnded = "session_ended";
  static constexpr std::string_view ReasonGaveUp = "gave_up";

  // The only caller is the ads manager, once the mediation client has started.
  static void InitTenjin();
  // True until the attribution reports a paid campaign ("OrganicUser" absent or 1).
  static bool IsOrganicUser();
  // Stores the verdict under "OrganicUser".
  static void SetOrganicUser(bool organic);
  static std::shared_ptr<TenjinSettings> Settings();

  // The application's pause and resume (from the callback object).
  static void OnPause(bool paused);
  // One tick of the attribution ticker (every 0.5 s of unpaused real time).
  static void Tick();

  static engine::Event<const platform::AttributionData&>& OnAttributionInfoRecieved();
  static bool IsAttributionInfoRecieved();
  static engine::Event<>& OnInitialized();
  static engine::Event<>& OnInitializedFailed();

  // Forwarded to the attribution client; no caller in the game.
  static void SendEvent(const std::string& name);
  static void SendEvent(const std::string& name, int value);
  static std::string GetAnalyticsInstallationId();
  static std::string GetCustomerUserId();
  static void SetCustomerUserId(const std::string& id);
  static void ConnectWithCustomerUserId(const std::string& id);

  // The attribution client for the settings' platform key (null without one).
  static std::shared_ptr<platform::IAttributionClient> Client();
  // The pending record as stored.
  static AttributionPending LoadPending();

 private:
  static void RepeatedInit();
  static void SendAttributionInfo();
  static bool BeginAttributionSession();
  static void RequestAttribution(std::string_view reason);
  static void OnAttributionInfoResponse(const platform::AttributionData& data, int id);
  static void KeepPartial(const platform::AttributionData& data);
  static void ScheduleAttributionRetry();
  static void SaveSessionEndReason();
  static void FinishAttributionSession(std::string_view reason);
  static void FinalizeAttribution(platform::AttributionData data, std::string_view kind, int session,
                                  std::int64_t waitMs);
  static void SendAttributionReport();
  static void SavePending();
  static void EnsureTicker();
  static void EndRequest();
  static double ActiveTime();
  static std::int64_t WaitMs();
  static bool IsDone();
  static void CheckAdvertisingId();
};

// Forwards the application's pause and resume to the wrapper and runs its ticker; on
// a kept object named "TenjinCallbackObject".
class TenjinCallbackObject : public engine::Component {
 public:
  static constexpr std::string_view ObjectName = "TenjinCallbackObject";

  void Update() override;
  void OnApplicationPause(bool paused) override;

 private:
  float _tickTimer = 0.0F;
};

}  // namespace tarn
