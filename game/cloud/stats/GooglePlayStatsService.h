#pragma once

// The game-services client for player statistics. Events are buffered in memory (at
// most MaxBufferedEvents, the oldest giving way) and a flush hands them to the platform
// as player events in batches, then asks it to upload. While nobody is signed in the
// buffer waits for a later flush; events never flushed end with the application.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "game/cloud/stats/IStatsService.h"
#include "platform/gameservices/PlayGamesPlatform.h"

namespace tarn::authcloudsave {

// The buffered events, oldest first, in a ring of slots that are reused: once the ring
// has grown to the most events ever waiting, recording one allocates nothing.
class PendingStatEvents {
 public:
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const StatEvent& operator[](std::size_t i) const { return slots_[(head_ + i) % slots_.size()]; }
  void push_back(StatEvent event) {
    if (count_ == slots_.size()) {
      std::rotate(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(head_), slots_.end());
      head_ = 0;
      slots_.push_back(std::move(event));
    } else {
      slots_[(head_ + count_) % slots_.size()] = std::move(event);
    }
    ++count_;
  }
  // Drops the n oldest (at most all of them).
  void pop_front(std::size_t n = 1) {
    n = std::min(n, count_);
    if (n == 0) return;
    head_ = (head_ + n) % slots_.size();
    count_ -= n;
  }
  void clear() {
    head_ = 0;
    count_ = 0;
  }

 private:
  std::vector<StatEvent> slots_;
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

class GooglePlayStatsService : public IStatsService {
 public:
  // The most the platform takes in one batch.
  static constexpr std::int32_t PlatformBatchLimit = 30;

  engine::Event<const StatsInitializeResult&>& InitializeSucceeded() override { return _initializeSucceeded; }
  engine::Event<const StatsError&>& InitializeFailed() override { return _initializeFailed; }
  engine::Event<const StatFlushResult&>& FlushSucceeded() override { return _flushSucceeded; }
  engine::Event<const StatsError&>& FlushFailed() override { return _flushFailed; }

  bool IsInitialized() const override { return _isInitialized; }
  std::size_t PendingEventsCount() const override { return _pending.size(); }

  void Initialize(std::optional<StatsServiceOptions> options) override;
  void Record(StatEvent event) override;
  void Flush(FlushCallback completed) override;
  // Flushes once more, then drops whatever is still buffered.
  virtual void Dispose();

 private:
  // The platform's event, or none when it refused it (reported as InvalidEvent).
  std::optional<platform::PlayerGameEvent> Build(const platform::IPlayGamesClient& platform,
                                                 const StatEvent& event);
  void Fail(StatsStatus status, StatsError error, const FlushCallback& completed);

  engine::Event<const StatsInitializeResult&> _initializeSucceeded;
  engine::Event<const StatsError&> _initializeFailed;
  engine::Event<const StatFlushResult&> _flushSucceeded;
  engine::Event<const StatsError&> _flushFailed;
  bool _isInitialized = false;
  PendingStatEvents _pending;  // oldest first; the oldest gives way in constant time
  StatsServiceOptions _options;
  std::vector<platform::PlayerGameEvent> _batch;
};

}  // namespace tarn::authcloudsave
