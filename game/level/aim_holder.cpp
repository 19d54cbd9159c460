// The goal gauge.
#include "game/level/aim_holder.h"

#include <algorithm>

void AimHolder::Points(int32_t value) {
  points = value;
  const float ratio = fillGoal > 0 ? static_cast<float>(value) / static_cast<float>(fillGoal) : 1.0f;
  // 30 of 120 shows 0.25; 150 of 120 gives 1.25 and shows 1, while points keeps 150.
  fillAmount = std::clamp(ratio, 0.0f, 1.0f);
  if (fill) fill->fillAmount(fillAmount);
}

void AimHolder::SetAimData(int32_t goal) {
  // Must precede Points, which divides by fillGoal.
  fillGoal = goal;
  Points(0);
}

void AimHolder::SetAimData(const SliceableData* data, int32_t goal) {
  sliceableData = data;
  fillGoal = goal;
  Points(0);
}
