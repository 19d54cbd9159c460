// The records that travel on the signal bus. Firers create them; subscribers only read them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class SignalBus;
}

enum class OffScreenSource : int32_t { Ads = 0, Leaderboard = 1 };

class Signals {
 public:
  struct Log {
    Log(std::string _name, std::string _paramName, std::string _paramValue)
        : name(std::move(_name)), paramName(std::move(_paramName)), paramValue(std::move(_paramValue)) {}
    const std::string name, paramName, paramValue;
  };
  struct GameOver {
    explicit GameOver(bool status) : win(status) {}
    const bool win;
  };
  struct TutorialStart {};
  struct TutorialComplete {};
  struct HintFinished {};
  struct LevelUp {};
  struct OffScreenByOtherThread {
    OffScreenSource source = OffScreenSource::Ads;
  };
  struct ShowAds {};
  struct CloseAds {};
  struct RequireShop {};
  struct RewardAdLoaded {};
  struct SpendCoin {
    SpendCoin(std::string _service, int32_t _amount) : service(std::move(_service)), amount(_amount) {}
    std::string service;
    int32_t amount;
  };
  struct RewardItem {
    explicit RewardItem(std::string idString) : id(std::move(idString)) {}
    bool Equals(std::string_view idString) const { return id == idString; }
    const std::string id;
  };
  struct LogException {
    std::string content;
  };
};

// Declares the game's signals on the bus, in the installer's order; no other record is declared.
void DeclareGameSignals(engine::SignalBus& bus);
