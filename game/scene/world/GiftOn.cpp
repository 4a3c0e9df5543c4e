/*
 * Handles a car touching a gift item. The item's collider is switched off, then the first place of
 * the item's type is looked up, and that place's isOn flag decides the rest: a free place takes
 * the item as a child, an occupied one has its worn item recoloured and the new one destroyed.
 */
#include "game/scene/world/GiftOn.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/physics/Collider.h"
#include "game/scene/world/Gift.h"
#include "game/vehicle/CarRoot.h"

namespace tarn {

void GiftOn::GetCarRoot() { _carRoot = GetComponent<CarRoot>(); }

void GiftOn::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject* object = other.gameObject();
  // A car touches with several colliders at once: only the first touch counts.
  if (!other.enabled() || !object->CompareTag(_gift)) return;
  other.SetEnabled(false);
  PickItem* item = object->GetComponent<PickItem>();
  Item = item;
  if (item == nullptr) return;
  GiftPlace* place = nullptr;
  for (GiftPlace& candidate : giftPlaces)
    if (candidate.Type == item->Type) {
      place = &candidate;
      break;
    }
  // No place of that kind: the item stays where it hangs, no longer collectable.
  if (place == nullptr) return;
  // Read before the item is destroyed or moved, because the sound's distance is judged from where
  // it hung.
  const glm::vec3 from = object->transform()->position();
  if (place->isOn) {
    engine::Destroy(object);
    Gift::PlayNearCamera(place->Sound, from);
    if (PickItem* worn = place->Item.Get()) worn->ChangeColor();
    return;
  }
  place->Item = item;
  engine::Transform* mount = place->ItemPosition.Get();
  engine::Transform* moved = object->transform();
  moved->SetParent(mount != nullptr ? mount : transform(), false);
  // Clearing the local pose seats the item exactly on the mount, or on this object's own origin
  // when there is no mount.
  moved->SetLocalPosition(glm::vec3(0.0f));
  moved->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  moved->SetLocalScale(glm::vec3(1.0f));
  place->isOn = true;
  CarRoot* car = _carRoot.Get();
  // Any car can wear the item, but only the local player's car sounds the mounting and lifts its
  // camera. The colour change above sounds for other cars too.
  if (car == nullptr || !car->IsLocalPlayer()) return;
  Gift::PlayNearCamera(place->Sound, from);
  car->SetCameraOffsetHeight(CameraHeightOffset);
}

}  // namespace tarn
