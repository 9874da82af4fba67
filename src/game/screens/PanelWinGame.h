// The win panel: the number of the level that comes next, the kills, and the money earned counting up
// from 0 over one second of game time; then a handful of coins fly from the reward to the panel's money
// counter, which counts the balance up from what it was before the win as they land.
//
// The pay is stored by the scene controller before the panel shows; the coins only show it arriving, so
// skipping them (`skipCoins`) or leaving the panel mid-flight (NEXT) changes no money.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Label;
}

namespace game {

class PanelWinGame : public engine::Component {
  public:
    /// Shows "+ " and the money counted so far.
    engine::Ref<engine::Label> lblMoney;
    /// Shows "x " and the kill count.
    engine::Ref<engine::Label> lblKillCount;
    /// Shows "Level " and the stored level (the next one, as the win has already advanced it).
    engine::Ref<engine::Label> lblLevel;
    /// Money shown now.
    float countMoney = 0;
    /// Money counted up to.
    float targetMoney = 0;
    /// Seconds of game time since the count-up began.
    float timerFloat = 0;
    /// The count-up is running.
    bool startCountMoney = false;

    /// The money counter: the balance, counted up as the coins land. Optional (no coins without it).
    engine::Ref<engine::Label> lblTotal;
    /// Where the coins take off (the reward's coin) and where they land (the counter's coin); both are
    /// descendants of the panel. Without either there are no coins and the counter shows the balance.
    engine::Ref<engine::Entity> coinFrom, coinTo;
    /// Atlas sprite of a flying coin and its size in canvas units.
    std::string coinSprite = "coin";
    engine::Vec2 coinSize{52, 52};
    /// Coins that fly for a pay (fewer when the pay is smaller).
    int coinCount = 6;
    /// Real seconds from the pay to the first take-off (the reward counts up meanwhile), between two
    /// take-offs, and of one flight.
    float coinDelay = 0.45f;
    float coinStagger = 0.09f;
    float coinFlight = 0.55f;
    /// Canvas units a flight bows upwards at its middle.
    float coinArc = 120;

    /// Shows "x " and `killCount`.
    void setKillCount(int killCount);
    /// Starts the count-up towards `money`, and the coins bringing it from the reward to the counter, from
    /// the stored balance less `money` (the pay is stored already) to the stored balance. A second call
    /// starts both again.
    void setMoney(int money);
    /// Lands every coin still to fly at once: the counter shows the stored balance.
    void skipCoins();

    /// Coins still to land.
    int coinsInFlight() const { return static_cast<int>(coins_.size()); }
    /// The balance the counter shows.
    int shownBalance() const { return shownBalance_; }

    void start() override;
    void update() override;
    /// Leaving the panel lands the coins still in flight.
    void onDisable() override;

    /// Registers the class and its content fields with the content loader.
    static void registerType();

  private:
    struct Coin {
        engine::Ref<engine::Entity> entity;
        /// Real seconds after the pay at which it takes off.
        float departs = 0;
    };
    /// `entity`'s position in the panel's own units.
    engine::Vec2 pointOf(const engine::Entity& e) const;
    void moveCoins();
    /// One more coin has landed: the counter steps towards the stored balance.
    void landOne();
    void showBalance();
    void removeCoins();

    std::vector<Coin> coins_;
    int coinsTotal_ = 0, coinsLanded_ = 0;
    int balanceBefore_ = 0, pay_ = 0, shownBalance_ = 0;
    float coinClock_ = 0;
};

}  // namespace game
