/*
 * Gives screen tests a career at a chosen place without running a race or reading a stored record.
 * Career builds the ladder of levels, the progress model and one bot config per level, and Win
 * completes a stage. The place is held twice, in the model and in the bot settings, and both must
 * change together or the screens would show two different levels.
 */
#pragma once

// A career of levels of four stages, each paying 500 money, registered as the career
// manager's progress, with the career's interface templates installed.

#include <memory>
#include <string>
#include <vector>

#include "game/core/services/ServiceLocator.h"
#include "game/modes/CareerManagerService.h"
#include "game/modes/career/CareerFinishPanel.h"
#include "game/modes/career/CareerView.h"
#include "tarn_test/AppFixture.h"

namespace tarn::test {

class CareerScreensFixture : public AppFixture {
 protected:
  static constexpr int Stages = 4;
  static constexpr int Money = 500;

  CareerScreensFixture() {
    CareerView::RegisterTemplates();
    CareerFinishPanelView::RegisterTemplates();
    ServiceLocator::Register<CareerManagerService>(&career);
  }
  void TearDown() override {
    // The locator was given the address of a member, so it has to be cleared before the fixture is
    // destroyed.
    ServiceLocator::Unregister<CareerManagerService>();
    AppFixture::TearDown();
  }

  // `levels` levels, the player at `level` / `stage`; level i races bot type i.
  CareerProgressModel& Career(int levels, int level, int stage) {
    std::vector<CareerLevelData> ladder;
    for (int l = 0; l < levels; ++l) {
      CareerLevelData data;
      data.LevelIndex = l;
      data.IsLocked = l > level;
      for (int s = 0; s < Stages; ++s) {
        // Each stage gets a rewards object of its own, with one currency entry described by JSON
        // text.
        auto rewards = std::make_shared<StageRewardsData>();
        rewards->rewards.emplace_back(RewardType::Currency,
                                      "{\"currency\":0,\"amount\":" + std::to_string(Money) + "}");
        data.CareerStageDatas.push_back({s, l < level || (l == level && s < stage), rewards});
      }
      ladder.push_back(std::move(data));
    }
    // Every call replaces the model, so a reference returned earlier must not be used after
    // calling Career again.
    career.ProgressModel =
        std::make_shared<CareerProgressModel>(CareerSaveData{level, stage, false}, std::move(ladder));
    career.ProgressModel->CompleteCareerCheck();
    career.CareerBotSettingsData()->dataConfigs.clear();
    for (int l = 0; l < levels; ++l) {
      BotDataConfig config;
      // The type wraps after ten levels: level 12 would race type 2.
      config.Type = static_cast<BotType>(l % 10);
      config.Distance = 1000.0F;
      config.CareerStages.resize(Stages);
      career.CareerBotSettingsData()->dataConfigs.push_back(config);
    }
    career.CareerBotSettingsData()->Initialize();
    career.CareerBotSettingsData()->CurrentLevel = level;
    career.CareerBotSettingsData()->CurrentStage = stage;
    return *career.ProgressModel;
  }
  // The career moves on as a won race moves it.
  void Win() {
    career.ProgressModel->CompleteStage();
    // Copied after CompleteStage, because only then does the model hold the new place.
    career.CareerBotSettingsData()->CurrentLevel = career.ProgressModel->CurrentLevel();
    career.CareerBotSettingsData()->CurrentStage = career.ProgressModel->CurrentStage();
  }

  CareerManagerService career;
};

}  // namespace tarn::test
