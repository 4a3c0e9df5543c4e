#pragma once

// A hunting run: free roam on a straight map, as a player starts it, with the scene's
// hunting duel switched on once the car is on the road (standing in for the starter the
// game does not have). The autopilot drives; every duel's start and end is logged, and
// the summary tells the duels won, lost and left, the stored difficulty and the money.

#include <cstdint>
#include <optional>
#include <string>

#include "FreeRoamRun.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/base/AnalyticsEnums.h"
#include "game/modes/hunting/HuntingManager.h"
#include "game/remote/sections/BotRecords.h"

namespace tarn::engine {
class Application;
}

namespace tarn::app {

class HuntingRun {
 public:
  // The duels' results so far.
  struct Tally {
    int won = 0;
    int lost = 0;
    int left = 0;  // ended by an exit, a crash or the run's end
  };

  // `map` is a straight map (Free, Night, Sunset or Miami): their scenes hold the duel.
  HuntingRun(engine::Application& app, TraceName map, std::string carKey, std::uint32_t seed);
  HuntingRun(const HuntingRun&) = delete;
  HuntingRun& operator=(const HuntingRun&) = delete;
  ~HuntingRun();

  FreeRoamRun& drive() { return drive_; }
  // After every frame, with the application current (after the drive's own).
  void AfterFrame();
  const Tally& tally() const { return tally_; }
  // Prints the summary; the exit status as in free roam.
  int Finish(FreeRoamRun::End end);

  // The summary's lines, "Hunting: MAP, CAR" to "Money: N", each ending with a newline.
  static std::string Summary(TraceName map, const std::string& car, const Tally& tally, Difficulty level,
                             int money);

 private:
  void Start(HuntingManager& manager);
  void DuelStarted();
  void DuelEnded(HuntingAnalytic::HuntingFinishVariant variant);

  engine::Application& app_;
  TraceName map_;
  FreeRoamRun drive_;
  bool started_ = false;
  engine::Ref<HuntingManager> manager_;
  int duels_ = 0;
  bool inDuel_ = false;
  Tally tally_;
  int paid_ = 0;  // money the won duels paid
  engine::Subscription duelStart_;
  engine::Subscription duelEnd_;
};

}  // namespace tarn::app
