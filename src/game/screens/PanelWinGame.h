// The win panel: the number of the level that comes next, the kills, and the money earned counting up
// from 0 over one second of game time.
#pragma once

#include "engine/core/Component.h"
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

    /// Shows "x " and `killCount`.
    void setKillCount(int killCount);
    /// Starts the count-up towards `money`.
    void setMoney(int money);

    void start() override;
    void update() override;

    /// Registers the class and its content fields with the content loader.
    static void registerType();
};

}  // namespace game
