#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/json/JsonUtility.h"
#include "engine/math/Color.h"
#include "engine/physics/Collision.h"
// Clip fields are written and read through the clip traits declared with the ground materials.
#include "game/vehicle/drivetrain/Kestro_GroundMaterials.h"

namespace tarn {

// The racing template's configuration asset: the road scoring's limits and money rates,
// the template's sounds and the traffic layer of the near-miss probes and crash damage.
// One per application, loaded from the resources on first use.
struct Tarn_TarnrunnerProperties {
  static constexpr std::string_view ResourceName = "Tarn_TarnrunnerProperties";

  int _minimumSpeedForGainScore = 80;    // km/h, points and near misses
  int _minimumSpeedForHighSpeed = 100;   // km/h, overspeed time
  int _minimumCollisionForGameOver = 4;  // smallest damaging impact, impulse (N·s) / 1000
  engine::Color _defaultBodyColor = engine::Color::grey();
  bool _tiltCamera = true;
  int _totalDistanceMoneyMP = 360;        // money per km, offline
  int _totalNearMissMoneyMP = 30;         // money per near miss, offline
  int _totalOverspeedMoneyMP = 20;        // money per second above high speed, offline
  int _totalOppositeDirectionMP = 30;     // money per second against the traffic, offline
  int _totalDistanceMoneyMPOnline = 360;  // online twins of the rates above
  int _totalNearMissMoneyMPOnline = 30;
  int _totalOverspeedMoneyMPOnline = 20;
  int _totalOppositeDirectionMPOnline = 30;
  bool _1MMoneyForTesting = false;
  std::vector<std::string> selectablePlayerCars;  // template paths
  std::vector<std::string> upgradableWheels;      // template paths
  std::string explosionEffect;                    // template path
  std::vector<engine::AudioClipPtr> mainMenuClips;
  std::vector<engine::AudioClipPtr> gameplayClips;
  engine::AudioClipPtr buttonClickAudioClip;
  engine::AudioClipPtr nearMissAudioClip;
  engine::AudioClipPtr labelSlideAudioClip;
  engine::AudioClipPtr countingPointsAudioClip;
  engine::AudioClipPtr bombTimerAudioClip;
  engine::AudioClipPtr hornClip;
  engine::AudioClipPtr sirenAudioClip;
  engine::LayerMask trafficCarsLayer;

  TARN_FIELDS(_minimumSpeedForGainScore, _minimumSpeedForHighSpeed, _minimumCollisionForGameOver,
              _defaultBodyColor, _tiltCamera, _totalDistanceMoneyMP, _totalNearMissMoneyMP,
              _totalOverspeedMoneyMP, _totalOppositeDirectionMP, _totalDistanceMoneyMPOnline,
              _totalNearMissMoneyMPOnline, _totalOverspeedMoneyMPOnline, _totalOppositeDirectionMPOnline,
              _1MMoneyForTesting, selectablePlayerCars, upgradableWheels, explosionEffect, mainMenuClips,
              gameplayClips, buttonClickAudioClip, nearMissAudioClip, labelSlideAudioClip,
              countingPointsAudioClip, bombTimerAudioClip, hornClip, sirenAudioClip, trafficCarsLayer)

  // The asset, loaded on first use and kept; null (and loaded again on the next call)
  // while the resource is missing or holds something else.
  static std::shared_ptr<Tarn_TarnrunnerProperties> Instance();
};

}  // namespace tarn

namespace tarn::engine {

// A layer mask is authored as the names of its layers (["TrafficCar"]) or as its bits;
// it is written as its bits.
template <>
struct JsonFieldTraits<LayerMask> {
  static void Write(JsonWriter& w, const LayerMask& v);
  static bool Read(const Json& j, LayerMask& v);
};

}  // namespace tarn::engine
