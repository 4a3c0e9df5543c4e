#pragma once

// The race leaderboard: the racers ranked by how far they have driven along the road,
// each row with its place, name and gap to the leader, and the local player's place
// out of the field ("3/6").

#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/tween/Tween.h"

namespace tarn::engine::ui {
class CanvasGroup;
class Image;
class RectTransform;
class RichText;
}  // namespace tarn::engine::ui

namespace tarn {

struct PlayerEntry {
  PlayerEntry(int id, std::string displayName, engine::Transform* transform, bool isCurrentPlayer);
  int id = 0;
  std::string displayName;
  bool isCurrentPlayer = false;
  engine::Ref<engine::Transform> transform;
  // The car's world position; zero once the car is gone.
  glm::vec3 Position() const;
};

struct RaceLeaderboardElementData {
  RaceLeaderboardElementData(int position, std::string displayName, float currentDistance,
                             bool isCurrentPlayer)
      : position(position),
        displayName(std::move(displayName)),
        currentDistance(currentDistance),
        isCurrentPlayer(isCurrentPlayer) {}
  int position = 0;  // 0-based place
  std::string displayName;
  float currentDistance = 0;  // m, the racer's z
  bool isCurrentPlayer = false;
  bool isActive = true;
  int id = 0;  // the racer's key
};

class RaceLeaderboardElement : public engine::Component {
 public:
  struct VisualSettings {
    engine::Color backgroundColor = engine::Color::white();
    engine::Color iconColor = engine::Color::white();
  };

  engine::Ref<engine::ui::Image> _background;
  engine::Ref<engine::ui::Image> _icon;
  engine::Ref<engine::GameObject> _inactiveStateObject;
  engine::Ref<engine::ui::RichText> _nameText;
  engine::Ref<engine::ui::RichText> _positionText;
  engine::Ref<engine::ui::RichText> _distanceText;
  engine::Ref<engine::ui::CanvasGroup> _canvasGroup;
  float _inactiveAlpha = 0.5F;

  void Show();
  void Hide();
  void SetData(const RaceLeaderboardElementData& data);
  void SetActive(bool active);
  // Metres shown as "00.00km"; the gap must stay below 100 km.
  void SetDistance(float distance);
  void HideDistance();
  void SetBackgroundColor(const engine::Color& color);
  void SetIconColor(const engine::Color& color);
  bool WantsFrameCallbacks() const override { return false; }

 private:
  std::array<char, 7> _distanceChars{'0', '0', '.', '0', '0', 'k', 'm'};
};

class RaceLeaderboardView : public engine::Component {
 public:
  engine::Ref<engine::ui::CanvasGroup> _canvasGroup;
  engine::Ref<engine::ui::RectTransform> _elementsRoot;
  engine::Ref<engine::ui::RichText> _playerPositionText;
  std::string _elementTemplate;  // resource path of a row
  RaceLeaderboardElement::VisualSettings _playerElementVisualSettings;
  RaceLeaderboardElement::VisualSettings _otherElementsVisualSettings;

  void Show(float duration);
  void Hide(float duration);
  void ShowImmediate();
  void HideImmediate();
  void DisplayElements(const std::vector<RaceLeaderboardElementData>& records);
  void UpdatePlayerPosition(int currentPosition, int totalPlayers);
  const std::vector<engine::Ref<RaceLeaderboardElement>>& Rows() const { return _availableElements; }

  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return true; }

 private:
  int _lastActiveElements = 0;
  engine::Tweener _fadeTween;
  std::array<char, 5> _playerPosition{};
  std::vector<engine::Ref<RaceLeaderboardElement>> _availableElements;
};

class RaceLeaderboardController : public engine::Component {
 public:
  engine::Ref<RaceLeaderboardView> _view;

  void Initialize(const std::vector<PlayerEntry>& players);
  void Show();
  void Hide();
  // Throws std::out_of_range for an id Initialize did not receive.
  void DeactivatePlayer(int playerID);
  // Ranks once (the frame step does it while shown).
  void Rank();
  const std::vector<RaceLeaderboardElementData>& SortedElements() const { return _sortedElements; }

  void Awake() override;
  void Update() override;
  bool WantsFrameCallbacks() const override { return true; }

 private:
  std::vector<PlayerEntry> _allPlayers;
  std::vector<RaceLeaderboardElementData> _sortedElements;
  RaceLeaderboardElementData* Record(int id);
  bool _isShown = false;
  int _targetPlayerId = -1;
};

}  // namespace tarn
