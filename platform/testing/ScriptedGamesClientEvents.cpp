/*
 * Lets a test script failures of a games-services double: once a message is armed, matching calls
 * throw it as GamesServicesError until nullopt disarms them.
 */
#include <algorithm>

#include "platform/testing/ScriptedGamesClient.h"

namespace tarn::platform {

void ScriptedGamesClient::ThrowOnRecordEvents(std::optional<std::string> message, int goodCalls) {
  throwOnRecordEvents_ = std::move(message);
  recordGoodCalls_ = goodCalls;
}

void ScriptedGamesClient::ThrowOnEventsUpload(std::optional<std::string> message) {
  throwOnEventsUpload_ = std::move(message);
}

PlayerGameEvent ScriptedGamesClient::BuildPlayerEvent(const PlayerGameEvent::Builder& builder) const {
  PlayerGameEvent event = builder.Checked();
  if (std::find(refusedEvents_.begin(), refusedEvents_.end(), event.Name()) != refusedEvents_.end())
    throw PlayerEventRejected("the script refuses '" + event.Name() + "'");
  return event;
}

void ScriptedGamesClient::RecordEvents(const std::vector<PlayerGameEvent>& batch) {
  if (throwOnRecordEvents_) {
    // With goodCalls 2, two batches are stored and the third call throws; the refused batch is not
    // recorded.
    if (recordGoodCalls_ <= 0) throw GamesServicesError(*throwOnRecordEvents_);
    --recordGoodCalls_;
  }
  recordedBatches_.push_back(batch);
}

void ScriptedGamesClient::RequestEventsUpload() {
  // Counted before the throw, so a refused request still shows.
  ++eventsUploadRequests_;
  if (throwOnEventsUpload_) throw GamesServicesError(*throwOnEventsUpload_);
}

}  // namespace tarn::platform
