// Run camera and shake.
#include "game/run/camera_manager.h"

#include "engine/engine.h"
#include "engine/render/camera.h"
#include "game/core/config.h"
#include "game/level/speed_helper.h"
#include "game/run/player.h"
#include "game/scoring/score_manager.h"

#include <glm/common.hpp>

#include <algorithm>

using BrenvoLibs::Config;

namespace {
constexpr float kLeastChopSpeed = 0.8f;  // the knives' first chop speed
// The node of the scene's main camera, or null when the scene has none.
engine::GameObject* FindMainCamera(const engine::Scene& scene) {
  for (const auto& o : scene.objects())
    if (const auto* cam = o->GetComponent<engine::Camera>(); cam && cam->isMain) return o.get();
  return nullptr;
}
}  // namespace

void CameraShake::Awake() {
  if (!camTransform) {
    engine::Log::Get().Warning(
        "[CameraShake] camTransform no assigned! Will be taken the MainCamera's transform.");
    camTransform = mainCamera ? mainCamera : FindMainCamera(scene());
  }
}

void CameraShake::OnEnable() {
  if (camTransform) originalPos = camTransform->localPosition();
}

void CameraShake::Update() {
  if (!camTransform) return;
  if (shakeDuration > 0) {
    glm::vec3 target = originalPos + engine().random().InsideUnitSphere() * shakeAmount * shakeDuration;
    camTransform->localPosition(glm::mix(camTransform->localPosition(), target, 0.3f));
    shakeDuration -= time().deltaTime * decreaseFactor;
  } else {
    shakeDuration = 0;
    camTransform->localPosition(originalPos);
  }
}

void CameraManager::Inject(engine::Container& c) {
  scoreManager = c.Resolve<ScoreManager>();
}

void CameraManager::Start() {
  SpeedHelper::OnStartGame();
  knifeSpeedTimeCounter = 0;
  if (speedParticles) speedParticles->Reserve();  // they first show at a combo, in the middle of play
  if (!enableSpeedParticles && speedParticles) {
    speedParticles->Stop();
    speedParticles->gameObject().SetActive(false);
  }
  if (scoreManager) scoreManager->OnRageMode.push_back([this](bool active) { OnRage(active); });
}

void CameraManager::FixedUpdate() {
  if (SpeedHelper::Speed() <= 0 || stopRunCamera) return;
  float dt = time().DeltaTime();
  rb->MovePosition(gameObject().position() + glm::vec3(0, 0, 1) * SpeedHelper::Speed() * dt);
  knifeSpeedTimeCounter += dt;
  if (knifeSpeedTimeCounter > knifeSpeedTimeWait) {
    knifeSpeedTimeCounter = 0;
    // max/min rather than std::clamp: remote limits in the wrong order stay well defined.
    float k =
        std::min(std::max(Config::KnifeSpeedCameraSpeedRate * SpeedHelper::Speed(), Config::KnifeMinSpeed),
                 Config::KnifeMaxSpeed);
    if (!(k > 0)) k = kLeastChopSpeed;  // served limits of 0 or below: a held knife would never chop
    mainPlayer->ChangeKnifeSpeed(k);
    secondPlayer->ChangeKnifeSpeed(k);
  }
}

void CameraManager::OnRage(bool active) {
  if (active != isSpeedParticlePlay) ToggleSpeedParticles();
}

void CameraManager::ToggleSpeedParticles() {
  bool wasOn = isSpeedParticlePlay;
  isSpeedParticlePlay = !isSpeedParticlePlay;
  if (!speedParticles) return;
  if (wasOn) {
    speedParticles->Stop();
    speedParticles->gameObject().SetActive(false);
  } else {
    speedParticles->gameObject().SetActive(true);
    speedParticles->Play();
  }
}

void CameraManager::Shake(float duration) {
  if (cameraShake) cameraShake->Shake(duration);
}
