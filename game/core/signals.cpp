// The signals the game declares.
#include "game/core/signals.h"

#include "engine/signals/signal_bus.h"

// Declares the game's signal types on the bus it is given; a signal added to the game's set needs
// its line here.
void DeclareGameSignals(engine::SignalBus& bus) {
  bus.Declare<Signals::Log>();
  bus.Declare<Signals::LogException>();
  bus.Declare<Signals::GameOver>();
  bus.Declare<Signals::RewardItem>();
  bus.Declare<Signals::ShowAds>();
  bus.Declare<Signals::CloseAds>();
  bus.Declare<Signals::RewardAdLoaded>();
  bus.Declare<Signals::OffScreenByOtherThread>();
}
