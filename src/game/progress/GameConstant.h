// The player's persistent progress: level, balances, characters and switches, as static operations
// over the platform's preference store.
//
// Floor: the bottom floor of the game layer, the save. It stands on the engine alone; every floor above
// may read and write progress through it.
#pragma once

#include <string>
#include <string_view>

#include "engine/prefs/PreferenceStore.h"

namespace game {

/// Every setter and add writes and then flushes, so a value is stored when the call returns (what that
/// survives is said in `engine::PreferenceStore`). Getters never write. Main thread only.
class GameConstant {
  public:
    /// One outcome, stored whole: while a batch lives the setters and adds write at once (the getters see
    /// the new values) and their flushes wait for the end of the outermost batch, which commits them in one
    /// transaction. A win's level and pay, a purchase's money and owned list, a spin's ticket and prize go
    /// through one each, so a kill leaves all of an outcome or none of it.
    class Batch {
      public:
        Batch();

      private:
        engine::PreferenceStore::Batch batch_;
    };

    /// Preference key of the level to play next (integer).
    static constexpr std::string_view KEY_CURRENT_LEVEL = "currentLevel";
    /// Preference key of the money balance (integer).
    static constexpr std::string_view KEY_MONEY = "money";
    /// Preference key of the ticket balance (integer).
    static constexpr std::string_view KEY_TICKET = "ticket";
    /// Preference key of the owned-character list (string).
    static constexpr std::string_view KEY_CHARACTER_LIST = "gunList";
    /// Preference key of the equipped character's id (integer).
    static constexpr std::string_view KEY_EQUIPED_CHAR = "equipedGun";
    /// Preference key of the gacha's offered character id (integer).
    static constexpr std::string_view KEY_GACHA_CHAR = "gachachar";
    /// Preference key of the sound-effects switch (integer 1 or 0).
    static constexpr std::string_view KEY_SOUND = "sound";
    /// Preference key of the music switch (integer 1 or 0).
    static constexpr std::string_view KEY_MUSIC = "music";
    /// Preference key of the vibration switch (integer 1 or 0).
    static constexpr std::string_view KEY_VIBRATE = "vibrate";
    /// Preference key of the gacha spin whose ticket is spent and whose prize is not stored yet: the slot
    /// number it stops on (integer; absent or 0 when no spin is open).
    static constexpr std::string_view KEY_GACHA_SPIN = "gachaSpin";
    /// Preference keys of the first-minute hints, each 1 once its hint has done its work, so that it
    /// shows once per save (integer; absent or 0 until then): "tap to shoot", the first switch, the first
    /// gas box.
    static constexpr std::string_view KEY_HINT_SHOOT = "hintShoot";
    static constexpr std::string_view KEY_HINT_SWITCH = "hintSwitch";
    static constexpr std::string_view KEY_HINT_GAS_BOX = "hintGasBox";

    /// Number of the level to play next, counted from 1 (default 1).
    static int getCurrentLevel();
    /// Stores the level to play next and flushes.
    static void setCurrentLevel(int level);

    /// Money balance (default 0).
    static int getTotalMoney();
    /// Stores balance + amount and flushes; a purchase passes minus the price. The sum saturates at
    /// the int range instead of wrapping.
    static void addMoney(int amount);

    /// Gacha ticket balance (default 0).
    static int getTotalTicket();
    /// Stores balance + amount and flushes; a spin passes -1. Saturates like `addMoney`.
    static void addTicket(int amount);

    /// Owned characters: each decimal id followed by ";", in order of acquisition (default "0;").
    static std::string getPurchasedCharacter();
    /// Appends the id and ";" to the owned list and flushes; duplicates are not checked.
    static void purchaseCharacter(int characterId);
    /// Number of entries of the owned list: "0;" gives 1, "0;3;1;" gives 3.
    static int countPurchasedCharacter();

    /// Id of the equipped character (default 0).
    static int getEquipedCharacter();
    /// Stores the equipped character and flushes.
    static void setEquipedCharacter(int characterId);

    /// Id of the character that the gacha offers as its prize (default 0).
    static int getGachaCharacter();
    /// Stores the offered character and flushes.
    static void setGachaCharacter(int characterId);
    /// Slot number (1 … 8) of the spin whose prize is still to be stored, 0 when none.
    static int getGachaSpin();
    /// Stores the slot number of the spin that has begun, or 0 once its prize is stored, and flushes.
    static void setGachaSpin(int slotNumber);

    /// Sound effects on: the stored switch equals 1 (default on); any other stored value reads as off.
    static bool isSoundOn();
    /// Music on, read like `isSoundOn`.
    static bool isMusicOn();
    /// Vibration on, read like `isSoundOn`.
    static bool isVibrateOn();
    /// Stores 1 for on, 0 for off, and flushes.
    static void setSound(bool isOn);
    /// Stores 1 for on, 0 for off, and flushes.
    static void setMusic(bool isOn);
    /// Stores 1 for on, 0 for off, and flushes.
    static void setVibrate(bool isOn);

    /// True once the hint under `key` (one of the KEY_HINT_ keys) has been seen (default false).
    static bool isHintSeen(std::string_view key);
    /// Stores the hint under `key` as seen and flushes.
    static void setHintSeen(std::string_view key);
};

}  // namespace game
