// Small helpers for building screens in code: UI objects anchored in their parent, labels, panels and
// buttons with the game's look. Sizes are canvas units of the 1080 x 1920 reference.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <string>

namespace engine {
class Button;
class GameObject;
class Image;
class Scene;
class Text;
}  // namespace engine

namespace UiBuilder {

inline constexpr glm::vec4 kWhite{1, 1, 1, 1};
inline constexpr glm::vec4 kInk{0.13f, 0.12f, 0.18f, 1};        // dark text
inline constexpr glm::vec4 kAccent{1.0f, 0.78f, 0.18f, 1};      // primary buttons
inline constexpr glm::vec4 kGreen{0.30f, 0.80f, 0.42f, 1};      // rewarded-video offers
inline constexpr glm::vec4 kPanel{0.10f, 0.09f, 0.16f, 0.82f};  // dimmed backdrop
inline constexpr glm::vec4 kCard{0.98f, 0.97f, 0.95f, 1};       // popups

// An object under `parent`, anchored at `anchor` (0..1 of the parent) with `size`, moved by `offset`.
engine::GameObject& Object(engine::Scene& s, const std::string& name, engine::GameObject& parent,
                           glm::vec2 anchor, glm::vec2 size, glm::vec2 offset = glm::vec2(0));
// An object that fills its parent.
engine::GameObject& Fill(engine::Scene& s, const std::string& name, engine::GameObject& parent);
engine::Image& Panel(engine::Scene& s, const std::string& name, engine::GameObject& parent, glm::vec4 color);
engine::Text& Label(engine::Scene& s, const std::string& name, engine::GameObject& parent, glm::vec2 anchor,
                    glm::vec2 size, int fontSize, glm::vec2 offset, const std::string& text = {},
                    glm::vec4 color = kWhite);
// A rounded button ("button" sprite) with a centred caption.
engine::Button& Button(engine::Scene& s, const std::string& name, engine::GameObject& parent,
                       glm::vec2 anchor, glm::vec2 size, glm::vec2 offset, const std::string& caption,
                       glm::vec4 color = kAccent, int fontSize = 64);

}  // namespace UiBuilder
