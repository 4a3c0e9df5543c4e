/*
 * Buffers statistics events and, on a flush, turns them into platform events, hands these over in
 * batches and asks for an upload. Record works before Initialize, but Flush refuses until then.
 * Flush passes the waiting events through Build, which drops one that the platform rejects and
 * reports it through the failure event; a failed flush reaches the callback as well. The buffer
 * and the batch are shared without a lock, so calls belong on one thread.
 */
#include "game/cloud/stats/GooglePlayStatsService.h"

#include <algorithm>
#include <exception>
#include <string>
#include <variant>

#include "game/cloud/sync/PreferenceCloudSyncConfig.h"

namespace tarn::authcloudsave {

namespace {

platform::PlayerGameEvent::Builder ToBuilder(const StatEvent& event) {
  platform::PlayerGameEvent::Builder builder(event.Name());
  for (const StatEvent::Property& property : event.Properties())
    std::visit([&](const auto& value) { builder.AddProperty(property.first, value); }, property.second);
  return builder;
}

}  // namespace

void GooglePlayStatsService::Initialize(std::optional<StatsServiceOptions> options) {
  _options = options.value_or(StatsServiceOptions{});
  _isInitialized = true;
  _initializeSucceeded.Invoke(StatsInitializeResult::Initialized("Stats service initialized."));
}

void GooglePlayStatsService::Record(StatEvent event) {
  if (IsBlank(event.Name())) return;
  // At least 1: with 0 the loop below would never end on an empty buffer, and a negative limit
  // would become a huge size. Initialize may lower the limit, so with 200 waiting and a new limit
  // of 50 the loop drops 151 before one is added.
  const auto limit = static_cast<std::size_t>(std::max(1, _options.MaxBufferedEvents));
  while (_pending.size() >= limit) _pending.pop_front();
  _pending.push_back(std::move(event));
}

void GooglePlayStatsService::Flush(FlushCallback completed) {
  if (!_isInitialized) {
    Fail(StatsStatus::NotInitialized,
         StatsError(StatsErrorCode::NotInitialized, std::nullopt, "Stats service is not initialized."),
         completed);
    return;
  }
  if (_pending.empty()) {
    if (completed) completed(StatFlushResult::Succeeded(0, "Nothing to flush."));
    return;
  }
  platform::IPlayGamesClient* platform = platform::PlayGamesPlatform::Instance();
  if (platform == nullptr || !platform->IsAuthenticated()) {
    Fail(StatsStatus::Unauthorized,
         StatsError(StatsErrorCode::UserNotSignedIn, std::nullopt,
                    "Player is not signed in to Play Games, events are kept."),
         completed);
    return;
  }
  const auto limit = static_cast<std::size_t>(std::clamp(_options.MaxEventsPerBatch, 1, PlatformBatchLimit));
  _batch.clear();
  std::int32_t recorded = 0;
  // Events before this index the platform took (or refused): they leave the buffer
  // even when a later batch or the upload fails; the others wait for the next flush.
  std::size_t taken = 0;
  try {
    // taken moves only after RecordEvents returns. With 70 valid events and a limit of 30, a throw
    // on the third batch leaves taken at 60, so 10 stay for the next flush.
    auto handOver = [&](std::size_t next) {
      platform->RecordEvents(_batch);
      recorded += static_cast<std::int32_t>(_batch.size());
      _batch.clear();
      taken = next;
    };
    for (std::size_t i = 0; i < _pending.size(); ++i) {
      std::optional<platform::PlayerGameEvent> built = Build(*platform, _pending[i]);
      if (!built) continue;
      _batch.push_back(std::move(*built));
      if (_batch.size() >= limit) handOver(i + 1);
    }
    if (!_batch.empty()) handOver(_pending.size());
    // Set before the upload request, so that a throw there does not leave events to be handed over
    // twice. It also covers refused events after the last batch.
    taken = _pending.size();
    platform->RequestEventsUpload();
    _pending.clear();
  } catch (const std::exception& e) {
    _batch.clear();
    _pending.pop_front(taken);
    Fail(StatsStatus::Failed,
         StatsError(StatsErrorCode::ReportFailed, std::nullopt, "Recording Game Stats events failed.",
                    e.what(), std::current_exception()),
         completed);
    return;
  }
  const StatFlushResult result =
      StatFlushResult::Succeeded(recorded, "Game Stats events recorded, upload requested.");
  // When every event was refused, the callback still gets a success with count 0, but the event is
  // not raised.
  if (recorded > 0) _flushSucceeded.Invoke(result);
  if (completed) completed(result);
}

std::optional<platform::PlayerGameEvent> GooglePlayStatsService::Build(
    const platform::IPlayGamesClient& platform, const StatEvent& event) {
  try {
    return platform.BuildPlayerEvent(ToBuilder(event));
  } catch (const std::exception& e) {
    if (_flushFailed.HasSubscribers())
      _flushFailed.Invoke(StatsError(StatsErrorCode::InvalidEvent, event.Name(),
                                     "Invalid event dropped: " + event.Description(), e.what(),
                                     std::current_exception()));
    return std::nullopt;
  }
}

void GooglePlayStatsService::Fail(StatsStatus status, StatsError error, const FlushCallback& completed) {
  _flushFailed.Invoke(error);
  if (completed) completed(StatFlushResult::Failed(status, std::move(error)));
}

void GooglePlayStatsService::Dispose() {
  // Must run while the flag is still set, or Flush would refuse. If it fails, the events are
  // dropped all the same.
  Flush(nullptr);
  _pending.clear();
  _isInitialized = false;
}

}  // namespace tarn::authcloudsave
