// Lane triggers.
#include "game/level/trigger.h"

#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "game/core/const.h"
#include "game/level/generator_data.h"
#include "game/level/sliceable.h"

// Sorts whatever enters the volume by tag. A fruit piece leads to its parent, whose active flag
// makes the whole fruit count once however many pieces arrive; an obstacle is switched off
// directly. Either way one removal is reported to this trigger's lane.
void Trigger::OnTriggerEnter(engine::Collider& otherVolume) {
  engine::GameObject& other = otherVolume.gameObject();
  if (other.CompareTag(Const::TagSliced) || other.CompareTag(Const::TagSlice)) {
    engine::GameObject* root = other.parent();
    // Inactive: another piece of the same fruit has given it back already.
    if (!root || !root->activeSelf()) return;
    // Goes before the count drops, so the next piece of this fruit stops at the activeSelf check
    // above.
    root->SetActive(false);
    if (auto* sliceable = root->GetComponent<Sliceable>()) sliceable->ReInitChildren();
    UpdateGeneratorData();
  } else if (other.CompareTag(Const::TagDesk) || other.CompareTag(Const::TagMetal)) {
    other.SetActive(false);
    UpdateGeneratorData();
  }
}

void Trigger::UpdateGeneratorData() {
  if (mainPlayer)
    GeneratorData::OnActiveMain(-1);
  else
    GeneratorData::OnActiveSecond(-1);
}
