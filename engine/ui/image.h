// A sprite (by asset name) tinted by a colour; as a Filled image, only a share of it is drawn (gauges,
// progress bars).
#pragma once

#include "engine/ui/graphic.h"

#include <string>

namespace engine {

class Image : public ComponentOf<Image, Graphic> {
 public:
  enum class Type { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  // Where the fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
  // Radial360: 0 bottom, 1 right, 2 top, 3 left.
  using FillOrigin = int;

  const std::string& sprite() const { return sprite_; }  // empty: a plain rectangle of the colour
  void sprite(std::string name) { sprite_ = std::move(name); }
  Type type() const { return type_; }
  void type(Type t) { type_ = t; }
  FillMethod fillMethod() const { return fillMethod_; }
  void fillMethod(FillMethod m) { fillMethod_ = m; }
  float fillAmount() const { return fillAmount_; }  // 0..1; read by the renderer for Filled images
  void fillAmount(float amount);                    // clamped to [0, 1]; non-finite values are ignored
  FillOrigin fillOrigin() const { return fillOrigin_; }
  void fillOrigin(FillOrigin o) { fillOrigin_ = o; }
  bool fillClockwise() const { return fillClockwise_; }  // Radial360 only
  void fillClockwise(bool on) { fillClockwise_ = on; }

  // "fillAmount", and the colour channels of Graphic.
  int AnimatedProperty(std::string_view name) const override;
  void SetAnimatedValue(int property, float value) override;

 private:
  std::string sprite_;
  Type type_ = Type::Simple;
  FillMethod fillMethod_ = FillMethod::Horizontal;
  float fillAmount_ = 1.0f;
  FillOrigin fillOrigin_ = 0;
  bool fillClockwise_ = true;
};

}  // namespace engine
