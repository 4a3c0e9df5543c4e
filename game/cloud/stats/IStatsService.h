#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include "engine/core/Event.h"
#include "game/cloud/stats/StatEvent.h"

namespace tarn::authcloudsave {

// A client that buffers statistics events and sends them to the game services.
class IStatsService {
 public:
  using FlushCallback = std::function<void(const StatFlushResult&)>;

  IStatsService() = default;
  IStatsService(const IStatsService&) = delete;
  IStatsService& operator=(const IStatsService&) = delete;
  virtual ~IStatsService() = default;

  // Subscribing and unsubscribing go through the events themselves.
  virtual engine::Event<const StatsInitializeResult&>& InitializeSucceeded() = 0;
  virtual engine::Event<const StatsError&>& InitializeFailed() = 0;
  virtual engine::Event<const StatFlushResult&>& FlushSucceeded() = 0;
  virtual engine::Event<const StatsError&>& FlushFailed() = 0;

  virtual bool IsInitialized() const = 0;
  virtual std::size_t PendingEventsCount() const = 0;

  // None: the default options.
  virtual void Initialize(std::optional<StatsServiceOptions> options) = 0;
  virtual void Record(StatEvent event) = 0;
  // The platform answers before this returns, so `completed` (may be empty) runs inside.
  virtual void Flush(FlushCallback completed) = 0;
};

}  // namespace tarn::authcloudsave
