/*
 * Runs two counters from one `setMoney` call: the reward text, driven by scaled game time, and the
 * balance text, driven by coins on an unscaled clock. `setMoney` fixes the balances before and
 * after the pay and queues the coins in take-off order; `update` then moves them, and each landing
 * adds a share of the pay to the shown balance. Stored money is only read here, so skipping the
 * coins or disabling the panel just jumps the counter to its end value.
 */
#include "game/screens/PanelWinGame.h"

#include <algorithm>
#include <string>

#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/ui/Label.h"
#include "engine/ui/SpriteWidget.h"
#include "game/progress/GameConstant.h"

namespace game {

void PanelWinGame::start() {
    if (lblLevel) lblLevel->setText("Level " + std::to_string(GameConstant::getCurrentLevel()));
}

void PanelWinGame::setKillCount(int killCount) {
    if (lblKillCount) lblKillCount->setText("x " + std::to_string(killCount));
}

void PanelWinGame::setMoney(int money) {
    targetMoney = static_cast<float>(money);
    timerFloat = 0;
    startCountMoney = true;

    // Coins left from an earlier call would otherwise land against the new totals.
    removeCoins();
    int balance = GameConstant::getTotalMoney();
    pay_ = std::max(0, std::min(money, balance));  // never a balance below zero
    // The stored balance already holds the pay: 500 with a pay of 120 counts up from 380. With a
    // balance of 100 the pay is cut to 100 and the count starts at 0.
    balanceBefore_ = balance - pay_;
    coinsLanded_ = 0;
    coinClock_ = 0;
    // At most one coin per unit of pay, so each landing adds at least 1: a pay of 4 sends 4 coins,
    // not 6.
    coinsTotal_ = pay_ > 0 && coinFrom && coinTo && lblTotal ? std::clamp(coinCount, 1, pay_) : 0;
    shownBalance_ = coinsTotal_ > 0 ? balanceBefore_ : balance;
    showBalance();
    for (int i = 0; i < coinsTotal_; ++i) {
        engine::Entity* e = engine().createEntity("Coin", &entity());
        auto* picture = e->add<engine::SpriteWidget>();
        picture->setSprite(coinSprite);
        picture->size = coinSize;
        e->setActive(false);  // until it takes off
        coins_.push_back({e, coinDelay + coinStagger * static_cast<float>(i)});
    }
}

void PanelWinGame::update() {
    if (startCountMoney) {
        timerFloat += engine().time().deltaTime;
        countMoney = targetMoney * std::clamp(timerFloat, 0.0f, 1.0f);
        if (lblMoney) lblMoney->setText("+ " + std::to_string(static_cast<int>(countMoney)));
        if (countMoney >= targetMoney) {
            countMoney = targetMoney;
            startCountMoney = false;
        }
    }
    if (!coins_.empty()) moveCoins();
}

// Coins are children of the panel, so their local positions need both end points in its units.
engine::Vec2 PanelWinGame::pointOf(const engine::Entity& e) const {
    return entity().inverseTransformPoint(e.position().xy());
}

void PanelWinGame::moveCoins() {
    // Real time: the panel shows at normal time, and a look must not wait on any later change of scale.
    coinClock_ += engine().time().unscaledDeltaTime;
    if (!coinFrom || !coinTo) {
        skipCoins();
        return;
    }
    engine::Vec2 from = pointOf(*coinFrom), to = pointOf(*coinTo);
    // Flights last equally long, so coins land in queue order; a long frame may land several.
    while (!coins_.empty() && coinClock_ >= coins_.front().departs + coinFlight) {
        if (engine::Entity* e = coins_.front().entity.get()) engine().destroy(e);
        coins_.erase(coins_.begin());
        landOne();
    }
    for (Coin& coin : coins_) {
        engine::Entity* e = coin.entity.get();
        if (!e) continue;
        float t = coinFlight > 0 ? (coinClock_ - coin.departs) / coinFlight : 1.0f;
        if (t < 0) continue;
        e->setActive(true);
        // Slow off the reward, quick into the counter, bowed upwards on the way.
        float eased = t * t * (3 - 2 * t) * 0.5f + t * t * 0.5f;
        // The factor 4t(1 − t) is 0 at both ends and 1 at t = 0.5, where the coin is `coinArc`
        // above its path.
        engine::Vec2 p = from + (to - from) * eased + engine::Vec2{0, coinArc * 4 * t * (1 - t)};
        e->setLocalPosition(engine::Vec3{p, 0});
        float s = engine::lerp(1.0f, 0.75f, t);
        e->setLocalScale({s, s});
    }
}

void PanelWinGame::landOne() {
    // A pay of 100 over 6 coins adds 16, 33, 50, 66, 83 and finally 100 to the starting balance.
    // The product is widened so that a large pay cannot overflow it.
    ++coinsLanded_;
    // Each coin brings its share; the last one brings what the shares' rounding left.
    shownBalance_ =
        balanceBefore_ + static_cast<int>(static_cast<long long>(pay_) * coinsLanded_ / coinsTotal_);
    showBalance();
}

void PanelWinGame::skipCoins() {
    removeCoins();
    // This sum is the balance `setMoney` read, however many coins had landed.
    shownBalance_ = balanceBefore_ + pay_;
    showBalance();
}

void PanelWinGame::onDisable() { skipCoins(); }

void PanelWinGame::showBalance() {
    if (lblTotal) lblTotal->setText(std::to_string(shownBalance_));
}

void PanelWinGame::removeCoins() {
    for (Coin& coin : coins_)
        if (engine::Entity* e = coin.entity.get()) engine().destroy(e);
    coins_.clear();
}

void PanelWinGame::registerType() {
    engine::TypeBuilder<PanelWinGame>("PanelWinGame")
        .field("lblMoney", &PanelWinGame::lblMoney)
        .field("lblKillCount", &PanelWinGame::lblKillCount)
        .field("lblLevel", &PanelWinGame::lblLevel)
        .field("lblTotal", &PanelWinGame::lblTotal)
        .field("coinFrom", &PanelWinGame::coinFrom)
        .field("coinTo", &PanelWinGame::coinTo)
        .field("coinSprite", &PanelWinGame::coinSprite)
        .field("coinSize", &PanelWinGame::coinSize)
        .field("coinCount", &PanelWinGame::coinCount)
        .field("coinDelay", &PanelWinGame::coinDelay)
        .field("coinStagger", &PanelWinGame::coinStagger)
        .field("coinFlight", &PanelWinGame::coinFlight)
        .field("coinArc", &PanelWinGame::coinArc)
        .op("skipCoins", &PanelWinGame::skipCoins);
}

}  // namespace game
