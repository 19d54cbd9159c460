// The goal gauge of the heads-up display: the points earned and the target, shown as a fill of
// points / fillGoal. It can also be tied to one fruit (a goal that asks for a particular fruit).
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object_ref.h"
#include "engine/ui/image.h"

#include <cstdint>

class SliceableData;

class AimHolder : public engine::ComponentOf<AimHolder> {
 public:
  engine::Ref<engine::Image> fill;  // the gauge (a Filled image); set by the scene builder, may be absent

  int32_t Points() const { return points; }
  // points := value; the fill amount := value / fillGoal in floating point (1 when fillGoal <= 0:
  // nothing is left to earn), within 0..1.
  void Points(int32_t value);
  bool IsFull() const { return points >= fillGoal; }
  bool Ready(const SliceableData* /*ignored*/ = nullptr) const { return points < fillGoal; }
  bool MatchAndReady(const SliceableData* data) const { return data == sliceableData && points < fillGoal; }
  void SetAimData(int32_t goal);
  void SetAimData(const SliceableData* data, int32_t goal);

  int32_t FillGoal() const { return fillGoal; }
  float FillAmount() const { return fillAmount; }  // what the gauge shows, also without an image
  const SliceableData* TiedFruit() const { return sliceableData; }

 private:
  float fillAmount = 0.0f;
  int32_t fillGoal = 0;
  int32_t points = 0;
  const SliceableData* sliceableData = nullptr;  // a catalogue item, or none
};
