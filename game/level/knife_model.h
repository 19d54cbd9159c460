// Marks a knife skin's model (the template the knife shop copies under each knife) with the skin the
// renderer should draw: its blade and handle colours and shape.
#pragma once

#include "engine/scene/component.h"
#include "game/level/skin.h"

class KnifeModel : public engine::ComponentOf<KnifeModel> {
 public:
  const KnifeSkin* skin = nullptr;  // a catalogue item; outlives every copy
  bool broken = false;              // the broken variant that a break shows
};
