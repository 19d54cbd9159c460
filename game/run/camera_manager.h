// The run: one kinematic body (the rig) carrying the camera and both knives forward at the run speed,
// setting the knives' chop speed every 0.5 s, showing speed lines in rage mode, and shaking the camera.
#pragma once

#include "engine/particles/particle_system.h"
#include "engine/physics/physics.h"
#include "engine/scene/component.h"

#include <glm/vec3.hpp>

class Player;
class ScoreManager;

// Jiggles a node's local position for a while, fading out with the time left.
class CameraShake : public engine::ComponentOf<CameraShake> {
 public:
  engine::GameObject* camTransform = nullptr;  // the shaken node; the main camera's when not set
  engine::GameObject* mainCamera = nullptr;    // the fallback node; when not set, the scene's main camera
  float shakeDuration = 0;                     // seconds of shake left; also scales the amplitude
  float shakeAmount = 0.7f;                    // amplitude factor
  float decreaseFactor = 1.0f;                 // how fast shakeDuration runs down, per second

  void Shake(float duration) { shakeDuration = duration; }
  glm::vec3 RestPosition() const { return originalPos; }

  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  glm::vec3 originalPos{0.0f};
};

class CameraManager : public engine::ComponentOf<CameraManager> {
 public:
  CameraShake* cameraShake = nullptr;
  engine::Rigidbody* rb = nullptr;
  engine::ParticleSystem* speedParticles = nullptr;
  bool enableSpeedParticles = true;
  Player* mainPlayer = nullptr;
  Player* secondPlayer = nullptr;

  void OnStopRunCamera(bool stop) { stopRunCamera = stop; }
  void Shake(float duration);
  bool StopRunCamera() const { return stopRunCamera; }
  bool SpeedLinesOn() const { return isSpeedParticlePlay; }

  void Inject(engine::Container& c) override;
  void Start() override;
  void FixedUpdate() override;

 private:
  void OnRage(bool active);
  void ToggleSpeedParticles();

  ScoreManager* scoreManager = nullptr;
  bool isSpeedParticlePlay = false;
  bool stopRunCamera = false;
  float knifeSpeedTimeWait = 0.5f;
  float knifeSpeedTimeCounter = 0;
};
