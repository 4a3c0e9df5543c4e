/*
 * Builds the online standings anew each frame. Update hides the rows, copies the live cars out of
 * the run handler, sorts them by road position and records a place for each, noting the local
 * player's index. FillRows then picks the places worth showing, and Show hands one place to one
 * row. Places are numbered by list index, so the sort must come before they are made. Offline, or
 * without a handler, the frame step does nothing.
 */
#include "game/scene/hud/PlayersPanel.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/base/ShownPeerText.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/scene/hud/PlayerView.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"

namespace tarn {

namespace mp = platform::mp;

void PlayersPanel::Awake() {
  IsOnline = AdditionalParamsService::ItsOnline();
  if (Linker* linker = Linker::Instance()) _gameplayHandler = linker->Tarn_GamePlayHandler.Get();
}

void PlayersPanel::OnEnable() {
  if (!IsOnline) return;
  entered_ = Tarn_GamePlayHandler::OnEnteredPlayer().Subscribe([this](const mp::Player& player) {
    // A player reported twice is stored once.
    if (std::find(allPlayers.begin(), allPlayers.end(), player) == allPlayers.end())
      allPlayers.push_back(player);
  });
  exited_ = Tarn_GamePlayHandler::OnExitPlayer().Subscribe(
      [this](const mp::Player& player) { std::erase(allPlayers, player); });
}

void PlayersPanel::OnDisable() {
  entered_.Reset();
  exited_.Reset();
}

void PlayersPanel::Show() {
  ++shows;
  if (engine::ui::RectTransform* root = position.Get()) root->gameObject()->SetActive(true);
}

// The comparison dereferences its entries unchecked, so callers must leave out empty references,
// as Update does.
void PlayersPanel::SortByRoad(std::vector<engine::Ref<mp::NetworkView>>& cars) {
  // A dead-zone comparison is no ordering (a sort with it is undefined); level cars
  // may still swap between frames as their z changes.
  std::sort(cars.begin(), cars.end(), [](const auto& a, const auto& b) {
    const float za = a->transform()->position().z;
    const float zb = b->transform()->position().z;
    if (za != zb) return za > zb;
    return a->ViewID() < b->ViewID();
  });
}

void PlayersPanel::Update() {
  const Tarn_GamePlayHandler* handler = _gameplayHandler.Get();
  if (!IsOnline || handler == nullptr) return;
  playersInRoom.clear();
  playersPositions.clear();
  // FillRows writes only the rows it needs, so the others must be blanked first or they would keep
  // the last frame's cars.
  for (const auto& row : playerViewVisual)
    if (PlayerView* view = row.Get()) view->HidePanel();
  for (const auto& car : handler->Players())
    if (car) playersInRoom.push_back(car);
  if (engine::GameObject* separator = line.Get()) separator->SetActive(playersInRoom.size() > 1);
  SortByRoad(playersInRoom);
  for (std::size_t i = 0; i < playersInRoom.size(); ++i) {
    const mp::Player* controller = playersInRoom[i]->Controller();
    const bool mine = controller != nullptr && controller->isLocal;
    // With no local car in the list the index keeps its last value, which FillRows then limits to
    // the list.
    if (mine) IndexInTable = static_cast<int>(i);
    playersPositions.push_back({static_cast<int>(i), playersInRoom[i], mine});
  }
  FillRows();
}

void PlayersPanel::FillRows() {
  const int n = static_cast<int>(playersPositions.size());
  if (n == 0) return;
  // A place the local player held in a longer list counts as the last one.
  const int p = std::min(IndexInTable, n - 1);
  const auto gap = [&](int i) { return GetCoorectDistance(p, i); };
  // A leading player has nobody ahead, so the first three places fill rows 0 to 2 in order.
  if (p == 0) {
    for (int i = 0; i < std::min(n, 3); ++i) Show(i, i, gap(i));
    return;
  }
  Show(0, 0, gap(0));
  // In last place nobody follows, so the rows end with the player: with six cars the places shown
  // are 1, 5 and 6.
  if (p == n - 1) {
    if (n == 2) {
      Show(p, 1, 0.0F);
    } else if (n == 3) {
      Show(1, 1, gap(1));
      Show(p, 2, 0.0F);
    } else {
      Show(p - 1, 1, gap(p - 1));
      Show(p, 2, 0.0F);
    }
    return;
  }
  // In second place the car ahead is the leader already in row 0, so it isn't repeated.
  if (p == 1) {
    Show(1, 1, 0.0F);
    Show(2, 2, gap(2));
  } else {
    // Further back four rows are used: with six cars and the player at index 3, places 1, 3, 4 and
    // 5 appear.
    Show(p - 1, 1, gap(p - 1));
    Show(p, 2, 0.0F);
    Show(p + 1, 3, gap(p + 1));
  }
}

float PlayersPanel::GetCoorectDistance(int thisPlayer, int opponent) const {
  const int n = static_cast<int>(playersPositions.size());
  // An index outside the list, or below a car that is gone, gives 0.
  if (n == 0 || thisPlayer < 0 || opponent < 0 || thisPlayer >= n || opponent >= n) return 0.0F;
  const mp::NetworkView* self = playersPositions[static_cast<std::size_t>(thisPlayer)].PhotonView.Get();
  const mp::NetworkView* other = playersPositions[static_cast<std::size_t>(opponent)].PhotonView.Get();
  if (self == nullptr || other == nullptr) return 0.0F;
  // With own z 2000 and the other's 3500 the gap is 1.5; the other way round it is -1.5.
  return (other->transform()->position().z - self->transform()->position().z) / 1000.0F;
}

void PlayersPanel::Show(int i, int index, float distance) {
  if (playersPositions.empty() || i < 0 || i >= static_cast<int>(playersPositions.size())) return;
  if (index < 0 || index >= static_cast<int>(playerViewVisual.size())) return;
  PlayerView* row = playerViewVisual[static_cast<std::size_t>(index)].Get();
  const PlayerPosition& place = playersPositions[static_cast<std::size_t>(i)];
  const mp::NetworkView* car = place.PhotonView.Get();
  if (row == nullptr || car == nullptr) return;
  const mp::Player* controller = car->Controller();
  // A car without a controller still gets its row, filled from a default player.
  const mp::Player player = controller != nullptr ? *controller : mp::Player{};
  row->gameObject()->SetActive(true);
  row->SetPosition(i + 1, ShownNickName(player.nickName), distance, player, place.isPlayer);
}

}  // namespace tarn
