#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Fields.h"
#include "engine/render/Sprite.h"
#include "game/base/AnalyticsEnums.h"  // TraceName: the maps, also named in preference keys

namespace tarn {

// The kind of map: the map panel's mode filter, sent as the room property "map".
enum class TraceType { None = 0, Straight = 1, Circle = 2, Drift = 3 };

// One map of the catalogue. The two pictures are art the cards show; they are not
// part of the authored record.
struct TraceSettings {
  tarn::TraceName TraceName = tarn::TraceName::Free;
  engine::SpritePtr Spriteback;
  tarn::TraceType TraceType = tarn::TraceType::None;
  engine::SpritePtr CircleMapSprite;
  std::string LocalizationKey;
  std::string LocalizationTraceKey;
  int MinPlayers = 2;
  int MaxPlayers = 5;
  int MaxCompetitivePlayers = 2;
  bool NeedTraffic = false;        // traffic in offline runs
  float DamageFactor = 2.0F;       // damage factor in offline runs
  bool NeedTrafficOnline = false;  // traffic in online rooms and the chase, career and patrol modes
  float DamageFactorOnline = 2.0F;
  bool NeedDamage = false;
  bool NeedDamageOnline = false;
  int SceneIndex = -1;  // build index of the map's gameplay scene
  bool BuyScene = false;
  int cost = 30000;  // in-game money
  bool CanUseMap = true;

  TARN_FIELDS(TraceName, TraceType, LocalizationKey, LocalizationTraceKey, MinPlayers, MaxPlayers,
              MaxCompetitivePlayers, NeedTraffic, DamageFactor, NeedTrafficOnline, DamageFactorOnline,
              NeedDamage, NeedDamageOnline, SceneIndex, BuyScene, cost, CanUseMap)
};

// The map catalogue. Readers take the first record with the wanted name or scene.
struct TraceData {
  static constexpr std::string_view AssetPath = "Data/TracesData";

  std::vector<TraceSettings> Traces;

  TARN_FIELDS(Traces)

  TraceSettings* Find(tarn::TraceName name);
  TraceSettings* FindByScene(int sceneIndex);
};

}  // namespace tarn
