/*
 * Builds the event room's items, decorations and HUD pieces in code and registers each builder
 * under a resource path, from which the rest of the room loads it like any other template.
 * RegisterTemplates therefore has to run before those paths are loaded. Two further functions work
 * on live objects: one gives a road piece its spawn points and the objects each quest hides, the
 * other creates the object that switches to the event rooms and hands it to the Linker.
 */
#include "game/events/room/EventRoomTemplates.h"

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/events/room/EventGameOverVariant.h"
#include "game/events/room/EventItemSpawner.h"
#include "game/events/room/EventTimer.h"
#include "game/events/room/EventVisibleObjects.h"
#include "game/events/room/EventtemsCollectorManager.h"
#include "game/events/room/SwitchToScene.h"
#include "game/network/PhotonLobbyManager.h"
#include "game/scene/road/RoadPathLinker.h"
#include "game/scene/run/Linker.h"
#include "game/scene/world/GiftTemplates.h"
#include "game/ui/UiBuilder.h"

namespace tarn {

namespace {

using engine::GameObject;
using engine::ui::RectTransform;

// An item template is registered for each kind listed here, None included. A kind missing from the
// list has a path from ItemPath but no template registered under it here.
constexpr BonusType kItemKinds[] = {
    BonusType::Pumpkin,         BonusType::ChristmasMain, BonusType::ChristmasTree, BonusType::Christmas_deer,
    BonusType::Christmas_santa, BonusType::None,          BonusType::Sakura_Spirit};
// Read in two places: for the decoration templates and for the objects hidden on each road piece.
// A quest added here gets both.
constexpr QuestType kDressedQuests[] = {
    QuestType::Halloween,     QuestType::ChristmasTree, QuestType::ChristmasDeer, QuestType::ChristmasSanta,
    QuestType::ChristmasMain, QuestType::Christmas,     QuestType::SakuraSpirit};
constexpr glm::vec3 kItemSize{1.2f, 1.2f, 1.2f};  // m, the trigger the car drives through
constexpr float kPickUpSoundLength = 0.6f;        // s
constexpr int kPickUpSoundFrequency = 44100;      // Hz
constexpr int kPanelSortingOrder = 30;
constexpr float kCountStep = 0.3f;  // s between two steps of the panel's count-up
constexpr glm::vec2 kButtonSize{320.0f, 110.0f};

GameObject* Child(GameObject* parent, const std::string& name, glm::vec3 at = glm::vec3(0.0f)) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetParent(parent->transform(), false);
  // Set after the parent, so the position is local to it.
  go->transform()->SetLocalPosition(at);
  return go;
}

// The trigger sits on the part hidden at pick-up, so a collected item cannot fire
// again before the next reset; the kinematic body routes its trigger to the root.
GameObject* BuildItem(BonusType kind, const engine::AudioClipPtr& sound) {
  GameObject* root = GameObject::Create("Item_" + std::string(ToString(kind)));
  auto* body = root->AddComponent<engine::Rigidbody>();
  body->SetIsKinematic(true);
  auto* item = root->AddComponent<PickUpItem>();
  item->_bonusType = kind;
  item->_explodeSound = sound;
  GameObject* part = Child(root, "Visible");
  auto* trigger = part->AddComponent<engine::BoxCollider>();
  trigger->SetSize(kItemSize);
  trigger->SetIsTrigger(true);
  item->_item = part;
  // The effect hangs on the root beside the visible part, not under it, so hiding that part at
  // pick-up does not hide the effect too.
  item->_explode = Child(root, "Explode")->AddComponent<engine::ParticleSystem>();
  return root;
}

// Decides which decorations get gift boxes. A new Christmas quest has to be added here as well as
// to kDressedQuests; of the quests dressed now, only Halloween and SakuraSpirit go without.
bool IsChristmas(QuestType type) {
  return type == QuestType::ChristmasTree || type == QuestType::ChristmasDeer ||
         type == QuestType::ChristmasSanta || type == QuestType::ChristmasMain ||
         type == QuestType::Christmas;
}

GameObject* BuildDecoration(QuestType type) {
  GameObject* root = GameObject::Create("Decoration_" + std::string(ToString(type)));
  // Lanterns or garlands on both shoulders, clear of the lanes.
  for (float x : {-10.0f, 10.0f}) Child(root, "Ornament", {x, 2.0f, 0.0f});
  // The Christmas rooms add a gift box beside each: a car that bursts one finds a hat.
  if (IsChristmas(type))
    if (const engine::Template* box = engine::Resources::LoadTemplate(GiftTemplates::GiftBoxPath))
      for (float x : {-8.5f, 8.5f})
        engine::Instantiate(*box, root->transform())->transform()->SetLocalPosition({x, 0.4f, 6.0f});
  return root;
}

RectTransform* UiRoot(const std::string& name, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
  GameObject* root = engine::ui::CreateUIObject(name);
  return UiBuilder::Place(root->GetComponent<RectTransform>(), anchor, position, size);
}

// Shares the top anchor and height offset with the counter: the timer sits 220 units to one side
// and the counter 220 to the other, so a change to either has to keep them apart.
GameObject* BuildTimerView() {
  RectTransform* rect = UiRoot("EventTimerView", UiBuilder::Top, {-220.0f, -60.0f}, {260.0f, 80.0f});
  auto* view = rect->gameObject()->AddComponent<TimerViewer>();
  view->_text = UiBuilder::AddLabel(rect, "Time", "00:00", {}, {0.0f, 0.0f}, {260.0f, 80.0f}, 48.0f);
  return rect->gameObject();
}

GameObject* BuildCounterView() {
  RectTransform* rect = UiRoot("EventCounterView", UiBuilder::Top, {220.0f, -60.0f}, {420.0f, 80.0f});
  auto* view = rect->gameObject()->AddComponent<EventItemCollectViewer>();
  auto* name = UiBuilder::AddLabel(rect, "ItemName", "Collected items", "Pumpkins_Collected", {-70.0f, 0.0f},
                                   {280.0f, 80.0f}, 32.0f);
  // The viewer gets the localized component, not the plain text, since the quest's settings name
  // the collected item by translation key. The pumpkin key is only the starting value.
  view->_collectItemName = name->GetComponent<engine::ui::LocalizedLabel>();
  view->_collectedCount = UiBuilder::AddLabel(rect, "Count", "0", {}, {150.0f, 0.0f}, {120.0f, 80.0f}, 48.0f);
  return rect->gameObject();
}

// Fills the references that EventGameOverVariant works with. No listeners are added here, because
// the component's own Awake connects the buttons and hides the panel. The "0/0" text stands only
// until the variant's Init writes the quest's real count.
GameObject* BuildGameOverPanel() {
  GameObject* root = engine::ui::CreateUIObject("EventGameOverPanel");
  UiBuilder::AddCanvas(root, kPanelSortingOrder);
  RectTransform* rect = UiBuilder::Stretch(root->GetComponent<RectTransform>());
  UiBuilder::AddImage(rect, UiBuilder::Sprite("EventGameOverPanel", UiBuilder::ReferenceResolution));
  auto* panel = root->AddComponent<EventGameOverVariant>();
  panel->_canvasGroup = root->AddComponent<engine::ui::CanvasGroup>();
  panel->_animation = root->AddComponent<engine::Animator>();
  panel->_countTextAnimationTime = kCountStep;
  UiBuilder::AddLabel(rect, "Title", "Time is up", {}, {0.0f, 300.0f}, {800.0f, 90.0f}, 60.0f);
  panel->_itemCountText =
      UiBuilder::AddLabel(rect, "ItemCount", "0/0", {}, {0.0f, 120.0f}, {400.0f, 90.0f}, 64.0f);
  panel->_goTomainMenu = UiBuilder::AddButton(rect, "MainMenuButton", "Main menu", {}, UiBuilder::Center,
                                              {-220.0f, -200.0f}, kButtonSize);
  panel->_restart = UiBuilder::AddButton(rect, "RestartButton", "Play again", {}, UiBuilder::Center,
                                         {220.0f, -200.0f}, kButtonSize);
  return root;
}

}  // namespace

// The path ends in the kind's ToString text, so a change to that text also changes the path that
// PrefabPath in the room settings has to match. DecorationPath depends on the quest type's text in
// the same way.
std::string EventRoomTemplates::ItemPath(BonusType kind) {
  return "Event/Items/" + std::string(ToString(kind));
}

std::string EventRoomTemplates::DecorationPath(QuestType type) {
  return "Event/Decorations/" + std::string(ToString(type));
}

void EventRoomTemplates::RegisterTemplates() {
  // The length is given in samples: 0.6 s at 44100 Hz is 26460. This one clip is shared by the
  // items of each kind.
  const engine::AudioClipPtr sound = engine::AudioClip::Create(
      "EventPickUp", static_cast<int>(kPickUpSoundLength * kPickUpSoundFrequency), 2, kPickUpSoundFrequency);
  // The builders run later, after this function has returned, so they capture the kind and the
  // clip by value.
  for (BonusType kind : kItemKinds)
    engine::Resources::RegisterTemplate(ItemPath(kind), [kind, sound] { return BuildItem(kind, sound); });
  for (QuestType type : kDressedQuests)
    engine::Resources::RegisterTemplate(DecorationPath(type), [type] { return BuildDecoration(type); });
  engine::Resources::RegisterTemplate(std::string(TimerPath), [] { return BuildTimerView(); });
  engine::Resources::RegisterTemplate(std::string(CounterPath), [] { return BuildCounterView(); });
  engine::Resources::RegisterTemplate(std::string(GameOverPath), [] { return BuildGameOverPanel(); });
}

// Has to run before the piece's first spawn, because the spawner reads its list of points only
// once. The points are used only if the spawner has no rows of its own.
void EventRoomTemplates::DressRoadPiece(RoadPathLinker& piece, float from, float to,
                                        const std::vector<engine::Ref<engine::GameObject>>& hidden) {
  GameObject* holder = Child(piece.gameObject(), "EventSpawnPoints");
  EventItemSpawner* spawner = piece.Spawner();
  // Points lie on multiples of the spacing measured from the piece's origin, not from `from`.
  // Rounding up at the start and down at the end keeps them inside the range: with a spacing of
  // 10, a range of 5 to 47 gives i = 1 to 4, so points at 10, 20, 30 and 40.
  const int first = static_cast<int>(std::ceil(from / SpawnPointSpacing));
  const int last = static_cast<int>(std::floor(to / SpawnPointSpacing));
  // Without a spawner no points are made, but the hidden objects below are still set up.
  for (int i = first; spawner != nullptr && i <= last; ++i) {
    // Placed at x = 0; the spawner later draws each item's sideways offset from the range on the
    // point's component.
    GameObject* point = Child(holder, "EventItemSpawnPoint",
                              {0.0f, SpawnPointHeight, static_cast<float>(i) * SpawnPointSpacing});
    spawner->_availableSpawnPoints.emplace_back(point->AddComponent<EventItemSpawnPoint>());
  }
  // Each dressed quest gets the same list, so the same objects are named whichever of those quests
  // is played.
  if (EventVisibleObjects* objects = piece.VisibleObjects())
    for (QuestType type : kDressedQuests) objects->_offObjects.push_back({type, hidden});
}

// Each call creates a new object, and the Linker then refers to the latest one. Without a Linker
// at this moment, the returned pointer is the only reference handed out, so the Linker has to
// exist first for others to find it there.
SwitchToScene* EventRoomTemplates::AddSwitchToScene(PhotonLobbyManager* lobby) {
  auto* rooms = GameObject::Create("SwitchToScene")->AddComponent<SwitchToScene>();
  rooms->_lobbyManager = lobby;
  // The CLS offer leads to the Halloween quest, whose reward is that car.
  rooms->eventRoomSettings = {
      {{}, EventPopUp::None, TraceName::Night},  {{1}, EventPopUp::CLS, TraceName::Night},
      {{}, EventPopUp::E36, TraceName::Night},   {{}, EventPopUp::Porsche911, TraceName::Night},
      {{}, EventPopUp::Lexus, TraceName::Night}, {{}, EventPopUp::PoliceCar, TraceName::Night}};
  if (tarn::Linker* linker = tarn::Linker::Instance()) linker->SwitchToScene = rooms;
  return rooms;
}

}  // namespace tarn
