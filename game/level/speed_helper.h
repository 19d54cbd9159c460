// The run speed, one process-wide value in scene units per second; above 0 means the run is moving.
#pragma once

class SpeedHelper {
 public:
  SpeedHelper() = delete;
  static float Speed() { return speed; }
  static void OnStartGame();  // MinSpeed
  static void OnGameOver() { speed = 0; }
  static void OnContinue(float _speed);  // the saved speed, or MinSpeed when it is 0
  static void UpdateSpeed(int combo, float comboCounter);
  // MinSpeed and MaxSpeed as the run uses them: served values of 0 or below, which would stop the run
  // for good, give way to the built-in MinSpeed (and the floor as the ceiling).
  static float MinRunSpeed();
  static float MaxRunSpeed();

 private:
  static inline float speed = 0;
};
