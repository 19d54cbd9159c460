// A lane trigger, carried by the run behind its knife: gives every passed object back to its pool and
// lowers its own lane's count, which lets the generator lay the next object.
#pragma once

#include "engine/scene/component.h"

class Trigger : public engine::ComponentOf<Trigger> {
 public:
  bool mainPlayer = false;  // true: the main lane's trigger (lowers countObjMain), else countObjSecond

  // A piece ("Slice"/"Sliced"): its fruit's root is deactivated and put back together, once per fruit.
  // An obstacle ("Desk"/"Metal"): deactivated. Anything else is ignored.
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  void UpdateGeneratorData();
};
