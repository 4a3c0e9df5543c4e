#pragma once

namespace tarn {

// How the player obtains a car.
enum class CarOpenType {
  Currency = 0,
  Premium = 1,
  Ad = 2,
  SevenDaysReward = 3,
  Career = 4,
  Police = 5,
  PuzzleCurrency = 6,
  TLE = 7,
  Blocked = 8,
  PlayReward = 9
};

// The garage's tile category.
enum class CarType { Stock = 0, Career = 1, Premium = 2 };

}  // namespace tarn
