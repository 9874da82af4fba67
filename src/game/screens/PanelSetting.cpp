#include "game/screens/PanelSetting.h"

#include "engine/content/TypeBuilder.h"
#include "engine/core/Log.h"
#include "engine/ui/Toggle.h"
#include "game/audio/SoundManager.h"
#include "game/progress/GameConstant.h"

namespace game {

namespace {

/// The switch's value; off (logged) when the scene left it unset.
bool valueOf(const engine::Ref<engine::Toggle>& toggle, const char* field) {
    if (toggle) return toggle->isOn();
    engine::Log::error(std::string("PanelSetting: ") + field + " is not set");
    return false;
}

void show(const engine::Ref<engine::Toggle>& toggle, bool on) {
    // Without notifying: the stored value is already the shown one, and opening the dialog must not click.
    if (toggle) toggle->setIsOnWithoutNotify(on);
}

}  // namespace

void PanelSetting::init() {
    show(soundToggle, GameConstant::isSoundOn());
    show(musicToggle, GameConstant::isMusicOn());
    show(vibrateToggle, GameConstant::isVibrateOn());
}

// Each handler writes the sound manager's mute before the switch: the switch's store flushes on every write,
// so that one flush commits both. Written the other way round, a kill between the two would bring the switch
// back on over a channel that stays muted, since nothing but this panel ever clears a mute.

void PanelSetting::changeSoundState() {
    bool on = valueOf(soundToggle, "soundToggle");
    SoundManager::SetSoundMuted(!on);
    GameConstant::setSound(on);
    if (!on) SoundManager::StopAllPausableSounds();
    SoundManager::PlaySound("metalClick", true);
}

void PanelSetting::changeMusicState() {
    bool on = valueOf(musicToggle, "musicToggle");
    SoundManager::SetMusicMuted(!on);
    GameConstant::setMusic(on);
    SoundManager::PlaySound("metalClick", true);
}

void PanelSetting::changeVibrateState() {
    GameConstant::setVibrate(valueOf(vibrateToggle, "vibrateToggle"));
    SoundManager::PlaySound("metalClick", true);
}

void PanelSetting::registerType() {
    engine::TypeBuilder<PanelSetting>("PanelSetting")
        .field("vibrateToggle", &PanelSetting::vibrateToggle)
        .field("soundToggle", &PanelSetting::soundToggle)
        .field("musicToggle", &PanelSetting::musicToggle)
        .op("init", &PanelSetting::init)
        .op("changeSoundState", &PanelSetting::changeSoundState)
        .op("changeMusicState", &PanelSetting::changeMusicState)
        .op("changeVibrateState", &PanelSetting::changeVibrateState);
}

}  // namespace game
