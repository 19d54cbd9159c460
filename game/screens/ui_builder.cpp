// Screen-building helpers.
#include "game/screens/ui_builder.h"

#include "engine/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace UiBuilder {

// Creates UI objects under a given parent and returns a reference for further setup. Object places
// a box of fixed size at one anchor point and Fill stretches one over its parent; Panel, Label and
// Button start from these two and add their components.
engine::GameObject& Object(engine::Scene& s, const std::string& name, engine::GameObject& parent,
                           glm::vec2 anchor, glm::vec2 size, glm::vec2 offset) {
  engine::GameObject& o = s.CreateObject(name, &parent);
  auto& rt = engine::RectTransform::Ensure(o);
  // Both anchors on one point make sizeDelta the box's own size, so a parent that changes size
  // moves the object without resizing it.
  rt.anchorMin(anchor);
  rt.anchorMax(anchor);
  rt.sizeDelta(size);
  rt.anchoredPosition(offset);
  return o;
}

engine::GameObject& Fill(engine::Scene& s, const std::string& name, engine::GameObject& parent) {
  engine::GameObject& o = s.CreateObject(name, &parent);
  engine::RectTransform::Ensure(o).Stretch();
  return o;
}

engine::Image& Panel(engine::Scene& s, const std::string& name, engine::GameObject& parent, glm::vec4 color) {
  auto& img = Fill(s, name, parent).AddComponent<engine::Image>();
  img.color(color);
  return img;
}

engine::Text& Label(engine::Scene& s, const std::string& name, engine::GameObject& parent, glm::vec2 anchor,
                    glm::vec2 size, int fontSize, glm::vec2 offset, const std::string& text,
                    glm::vec4 color) {
  auto& t = Object(s, name, parent, anchor, size, offset).AddComponent<engine::Text>();
  t.fontSize(fontSize);
  t.alignment(engine::TextAnchor::MiddleCenter);
  // Labels let presses through to whatever control lies beneath them.
  t.raycastTarget(false);
  t.color(color);
  t.text(text);
  return t;
}

engine::Button& Button(engine::Scene& s, const std::string& name, engine::GameObject& parent,
                       glm::vec2 anchor, glm::vec2 size, glm::vec2 offset, const std::string& caption,
                       glm::vec4 color, int fontSize) {
  engine::GameObject& o = Object(s, name, parent, anchor, size, offset);
  auto& img = o.AddComponent<engine::Image>();
  img.sprite("button");
  img.color(color);
  auto& b = o.AddComponent<engine::Button>();
  // Without a caption no child is created, so callers cannot count on a "Caption" object.
  if (!caption.empty()) {
    engine::GameObject& c = Fill(s, "Caption", o);
    auto& t = c.AddComponent<engine::Text>();
    t.text(caption);
    t.fontSize(fontSize);
    t.alignment(engine::TextAnchor::MiddleCenter);
    // The caption covers the whole button and would otherwise catch the presses meant for it.
    t.raycastTarget(false);
    t.color(kInk);
  }
  return b;
}

}  // namespace UiBuilder
