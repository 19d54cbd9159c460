// The UI raycast: a walk over each canvas's tree in draw order, keeping the last hit.
#include "engine/ui/graphic_raycaster.h"

#include "engine/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_context.h"

namespace engine {

namespace {

// Finds the UI object under a screen point. RaycastUi converts the point to each canvas's own
// units, topmost canvas first, and Walk visits parents before children, overwriting hit, so the
// last match is the one drawn on top. The first canvas with a hit ends the search.
void Walk(GameObject& o, glm::vec2 p, GameObject*& hit) {
  if (!o.activeInHierarchy()) return;
  const Graphic* graphic = nullptr;
  for (const auto& c : o.components()) {
    Component* comp = c.get();
    if (!comp->enabled()) continue;
    if (auto* group = dynamic_cast<CanvasGroup*>(comp); group && !group->blocksRaycasts()) return;
    if (dynamic_cast<RectMask*>(comp)) {
      auto* rt = o.GetComponent<RectTransform>();
      // Returning drops the children too, even those whose own rectangles hold the point.
      if (rt && !rt->canvasRect().Contains(p)) return;
    }
    if (!graphic) graphic = dynamic_cast<const Graphic*>(comp);
  }
  if (graphic && graphic->raycastTarget())
    if (RectTransform* rt = graphic->rectTransform(); rt && rt->canvasRect().Contains(p)) hit = &o;
  for (GameObject* child : o.children()) Walk(*child, p, hit);
}

}  // namespace

GameObject* RaycastUi(Engine& engine, glm::vec2 screenPoint) {
  UiContext* ui = UiContext::Find(engine);
  if (!ui) return nullptr;
  const auto& canvases = ui->CanvasesInDrawOrder();
  // The test comes before the decrement, so the unsigned index stops at 0 and an empty list is
  // skipped.
  for (size_t i = canvases.size(); i-- > 0;) {
    Canvas* canvas = canvases[i];
    GameObject* hit = nullptr;
    Walk(canvas->gameObject(), canvas->ScreenToCanvas(screenPoint), hit);
    if (hit) return hit;
  }
  return nullptr;
}

}  // namespace engine
