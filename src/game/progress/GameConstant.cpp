/*
 * Keeps the player's progress, currencies, characters and settings in the preference store, with
 * no copy in memory. Getters supply a default when a key is absent, so a first launch needs no
 * setup. Setters flush after their write.
 */
#include "game/progress/GameConstant.h"

#include <algorithm>
#include <climits>

#include "engine/prefs/Prefs.h"

namespace game {
namespace {

void storeInt(std::string_view key, int value) {
    engine::PreferenceStore& store = engine::Prefs::store();
    store.setInt(key, value);
    store.flush();
}

// A negative amount spends. Nothing stops the balance at zero: 50 with -80 stores -30, so callers
// must check the funds first.
void add(std::string_view key, int amount) {
    // Summed wide and clamped: a wrapped balance would turn a fortune into a debt.
    long long sum = static_cast<long long>(engine::Prefs::store().getInt(key, 0)) + amount;
    storeInt(key, static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX)));
}

// A missing key counts as on, and any stored value other than 1 as off.
bool switchOn(std::string_view key) { return engine::Prefs::store().getInt(key, 1) == 1; }

}  // namespace

GameConstant::Batch::Batch() : batch_(engine::Prefs::store()) {}

int GameConstant::getCurrentLevel() { return engine::Prefs::store().getInt(KEY_CURRENT_LEVEL, 1); }
void GameConstant::setCurrentLevel(int level) { storeInt(KEY_CURRENT_LEVEL, level); }

int GameConstant::getTotalMoney() { return engine::Prefs::store().getInt(KEY_MONEY, 0); }
void GameConstant::addMoney(int amount) { add(KEY_MONEY, amount); }

int GameConstant::getTotalTicket() { return engine::Prefs::store().getInt(KEY_TICKET, 0); }
void GameConstant::addTicket(int amount) { add(KEY_TICKET, amount); }

// Each id ends with a semicolon, and character 0 is owned from the start.
std::string GameConstant::getPurchasedCharacter() {
    return engine::Prefs::store().getString(KEY_CHARACTER_LIST, "0;");
}

// Appends without looking for duplicates, so the caller must make sure the character is not owned
// yet. The first purchase also stores the default entry: buying 3 writes "0;3;".
void GameConstant::purchaseCharacter(int characterId) {
    engine::PreferenceStore& store = engine::Prefs::store();
    store.setString(KEY_CHARACTER_LIST, getPurchasedCharacter() + std::to_string(characterId) + ";");
    store.flush();
}

// Counts separators after dropping the last one: "0;3;" becomes "0;3", whose one separator gives
// 2. The check is needed because `pop_back` on an empty string is undefined.
int GameConstant::countPurchasedCharacter() {
    std::string list = getPurchasedCharacter();
    if (!list.empty()) list.pop_back();
    return static_cast<int>(std::count(list.begin(), list.end(), ';')) + 1;
}

// The default, 0, matches the character that the default list already owns.
int GameConstant::getEquipedCharacter() { return engine::Prefs::store().getInt(KEY_EQUIPED_CHAR, 0); }
void GameConstant::setEquipedCharacter(int characterId) { storeInt(KEY_EQUIPED_CHAR, characterId); }

int GameConstant::getGachaCharacter() { return engine::Prefs::store().getInt(KEY_GACHA_CHAR, 0); }
void GameConstant::setGachaCharacter(int characterId) { storeInt(KEY_GACHA_CHAR, characterId); }

int GameConstant::getGachaSpin() { return engine::Prefs::store().getInt(KEY_GACHA_SPIN, 0); }
void GameConstant::setGachaSpin(int slotNumber) { storeInt(KEY_GACHA_SPIN, slotNumber); }

bool GameConstant::isSoundOn() { return switchOn(KEY_SOUND); }
bool GameConstant::isMusicOn() { return switchOn(KEY_MUSIC); }
bool GameConstant::isVibrateOn() { return switchOn(KEY_VIBRATE); }
void GameConstant::setSound(bool isOn) { storeInt(KEY_SOUND, isOn ? 1 : 0); }
void GameConstant::setMusic(bool isOn) { storeInt(KEY_MUSIC, isOn ? 1 : 0); }
void GameConstant::setVibrate(bool isOn) { storeInt(KEY_VIBRATE, isOn ? 1 : 0); }

// Unlike the switches, a missing key reads as 0, so a hint is unseen until it is marked.
bool GameConstant::isHintSeen(std::string_view key) { return engine::Prefs::store().getInt(key, 0) == 1; }
void GameConstant::setHintSeen(std::string_view key) { storeInt(key, 1); }

}  // namespace game
