// The first scene, "Boot": the loading screen with its progress bar, driven by AppManager.
#pragma once

#include <string_view>

namespace engine {
class Scene;
}

inline constexpr std::string_view kSceneBoot = "Boot";

void BuildBootScene(engine::Scene& scene);
