// A label: text drawn by the renderer in the object's rectangle with a font size (canvas units), a colour
// and an alignment.
#pragma once

#include "engine/ui/graphic.h"
#include "engine/ui/ui_types.h"

#include <string>

namespace engine {

class Text : public ComponentOf<Text, Graphic> {
 public:
  const std::string& text() const { return text_; }
  void text(std::string t) { text_ = std::move(t); }
  int fontSize() const { return fontSize_; }  // default 14
  void fontSize(int size) { fontSize_ = size < 1 ? 1 : size; }
  TextAnchor alignment() const { return alignment_; }
  void alignment(TextAnchor a) { alignment_ = a; }

 private:
  std::string text_;
  int fontSize_ = 14;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
};

}  // namespace engine
