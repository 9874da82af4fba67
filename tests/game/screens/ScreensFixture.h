// A level world with the screens: the fixture level's scene plus a 22-icon world-map strip, the settings
// dialog, the character panel with three characters, the gacha panel with its result dialog, and the
// win and lose panels with their labels.
#pragma once

#include <string>

#include "../flow/LevelFixture.h"
#include "engine/core/Log.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/ui/Label.h"
#include "game/screens/CharacterConfirmDialog.h"
#include "game/screens/CharacterUI.h"
#include "game/screens/PanelCharacter.h"
#include "game/screens/PanelGacha.h"
#include "game/screens/PanelLoseGame.h"
#include "game/screens/PanelSetting.h"
#include "game/screens/ToastMessage.h"
#include "game/screens/UIScaleAnimation.h"

namespace fixture {

/// Seconds of the panels' slides.
constexpr float kSlideSeconds = 0.3f;
/// Characters in the fixture's panels; their prices are 100, 200, 300.
constexpr int kCharacters = 3;

// The id is what other components' fields name to point at this entity, while the name is only
// what entity() searches by. The brace count matters: a list made up only of key-value pairs
// becomes a JSON object, so the outermost pair around the component is what makes "components" an
// array of one object.
inline Json label(const std::string& name, const std::string& id) {
    return {{"name", name}, {"id", id}, {"components", {{{"type", "Label"}}}}};
}
inline Json picture(const std::string& name, const std::string& id, bool active = true) {
    return {{"name", name}, {"id", id}, {"active", active}, {"components", {{{"type", "SpriteWidget"}}}}};
}
// One entry per character, all the same skeleton, so a test cannot tell two characters apart by
// their skeleton. Starting from Json::array() keeps the result a list even if the loop adds
// nothing.
inline Json heroes() {
    Json list = Json::array();
    for (int i = 0; i < kCharacters; ++i) list.push_back("skeletons/hero");
    return list;
}
// Builds a hidden panel whose id is also its name. `components` must be an array: the tween is put
// in front of what the caller passes, and it carries the panel from 800 units below its place up
// to it in kSlideSeconds.
inline Json slide(const std::string& id, Json components, Json children) {
    components.insert(components.begin(), Json{{"type", "PositionTween"},
                                               {"from", {0, -800, 0}},
                                               {"to", {0, 0, 0}},
                                               {"duration", kSlideSeconds}});
    return {{"name", id}, {"id", id}, {"active", false}, {"components", components}, {"children", children}};
}

// Content comes first and play second: the constructor leaves the template and the scene on disk,
// a test then loads a level with play(), and only after that do the accessors below have panels to
// reach.
class ScreensFixture : public LevelFixture {
  protected:
    ScreensFixture() {
        withSkeletons();
        writeCellTemplate();
        writeScreensScene();
    }

    // Writes the cell that the character panel names as "ui/Cell". The ids "status" and "anim" tie
    // the CharacterUI's fields to the two children, so an id has to change in both places at once.
    void writeCellTemplate() {
        writeTemplate(
            "ui/Cell",
            {{"name", "Cell"},
             {"components",
              {{{"type", "SpriteWidget"}, {"sprite", "ItemBG"}},
               {{"type", "Button"}, {"normalSprite", "ItemBG"}},
               {{"type", "CharacterUI"},
                {"skeletonDataList", heroes()},
                {"lblStatus", "status"},
                {"charAnimation", "anim"}}}},
             {"children",
              {label("Status", "status"),
               {{"name", "Anim"},
                {"id", "anim"},
                {"components", {{{"type", "SkeletonAnimation"}, {"skeletonData", "skeletons/hero"}}}}}}}});
    }

    void writeScreensScene() {
        Json strip = Json::array(), stripIds = Json::array();
        // Ids run from level0 to level21, and the boss icons are the 11th and the 22nd. Both
        // pictures of an icon start inactive, so one that shows in a test was switched on by the
        // game.
        for (int i = 0; i < 22; ++i) {
            std::string id = "level" + std::to_string(i);
            stripIds.push_back(id);
            strip.push_back(
                {{"name", id},
                 {"id", id},
                 {"components",
                  {{{"type", "LevelInfo"},
                    {"isBossLevel", i == 10 || i == 21},
                    {"BossLevel", id + "boss"},
                    {"CurrentLevel", id + "normal"}}}},
                 {"children",
                  {picture("Boss", id + "boss", false), picture("Normal", id + "normal", false)}}});
        }
        // These fields name entities that are added only further down. Until the last write of
        // this method the scene on disk points at ids it does not contain, so nothing may load it
        // in between.
        writeScene({{"levelUIList", stripIds},
                    {"bgList", {"bg0", "bg1"}},
                    {"panelSetting", "settings"},
                    {"panelCharacter", "characters"},
                    {"panelGacha", "gacha"}});
        Json scene = Json::parse(std::ifstream(root / "scenes/MainGame.json"));
        Json& entities = scene["entities"];
        // The edits go through references into `scene`. value() with a default lets entities
        // without a tag or an id pass. If no entity matches, nothing is changed and no error is
        // raised, so a renamed id would show up only as missing labels later.
        for (Json& e : entities) {
            if (e.value("tag", "") == "Player")
                for (Json& c : e["components"])
                    if (c["type"] == "PlayerController") c["characterSkeletons"] = heroes();
            if (e.value("id", "") == "win") {
                // Assigning replaces the whole list: components and children that the entity had
                // before are gone, not extended. The same holds for the lose panel.
                e["components"] = {{{"type", "PanelWinGame"},
                                    {"lblMoney", "winMoney"},
                                    {"lblKillCount", "winKills"},
                                    {"lblLevel", "winLevel"}}};
                e["children"] = Json::array(
                    {label("Money", "winMoney"), label("Kills", "winKills"), label("Level", "winLevel")});
            }
            if (e.value("id", "") == "lose") {
                e["components"] = {{{"type", "PanelLoseGame"}, {"lblLevelName", "loseLevel"}}};
                e["children"] = Json::array({label("Level", "loseLevel")});
            }
        }
        // Appending waits until the loop over `entities` has ended, because push_back can move the
        // array's storage and leave the loop's iterators dangling.
        entities.push_back({{"name", "Strip"}, {"children", strip}});
        // All three toggles report to the one PanelSetting and differ only in the operation. The
        // operation is a string, so the compiler does not notice when the method it names is
        // renamed.
        auto toggle = [](const std::string& id, const std::string& handler) {
            return Json{
                {"name", id},
                {"id", id},
                {"components",
                 {{{"type", "Toggle"},
                   {"onValueChanged",
                    {{{"target", "settings"}, {"component", "PanelSetting"}, {"operation", handler}}}}}}}};
        };
        entities.push_back({{"name", "Settings"},
                            {"id", "settings"},
                            {"active", false},
                            {"components",
                             {{{"type", "UIScaleAnimation"}, {"dialogEntity", "settings"}},
                              {{"type", "PanelSetting"},
                               {"soundToggle", "sound"},
                               {"musicToggle", "music"},
                               {"vibrateToggle", "vibrate"}}}},
                            {"children",
                             {toggle("sound", "changeSoundState"), toggle("music", "changeMusicState"),
                              toggle("vibrate", "changeVibrateState")}}});
        // Prices, names and skeletons are parallel lists: index 2 is "Cy" at 300. The skeleton
        // list and maxItems follow kCharacters, but prices and names are written out, so raising
        // the constant means extending these two by hand.
        entities.push_back(
            slide("characters",
                  {{{"type", "PanelCharacter"},
                    {"confirmDialog", "confirm"},
                    {"gunGrid", "grid"},
                    {"maxItems", kCharacters},
                    {"gunInventoryObjectTemplate", "ui/Cell"},
                    {"charAvatarAnimation", "avatar"},
                    {"characterSkeletonAssetList", heroes()},
                    {"characterPrice", {100, 200, 300}},
                    {"characterName", {"Ann", "Bo", "Cy"}},
                    {"lblMoney", "charMoney"},
                    {"lblCharName", "charName"}}},
                  {{{"name", "Grid"}, {"id", "grid"}, {"components", {{{"type", "Grid"}}}}},
                   {{"name", "Avatar"},
                    {"id", "avatar"},
                    {"components", {{{"type", "SkeletonAnimation"}, {"skeletonData", "skeletons/hero"}}}}},
                   label("Money", "charMoney"),
                   label("Name", "charName"),
                   {{"name", "Confirm"},
                    {"id", "confirm"},
                    {"active", false},
                    {"components",
                     {{{"type", "UIScaleAnimation"}, {"dialogEntity", "confirm"}},
                      {{"type", "CharacterConfirmDialog"}, {"lblPrice", "price"}}}},
                    {"children", Json::array({label("Price", "price")})}}}));
        Json slots = Json::array(), slotIds = Json::array();
        // Slots count from 1, so slot n sits at index n - 1 of slotIds. Slot 6 is the character,
        // slots 1, 3, 5 and 7 are money, and 2, 4 and 8 are tickets. The money amount has a
        // fraction on purpose to be seen: a spin ending on slot 1 is expected to pay 50, not 50.7
        // or 51.
        for (int n = 1; n <= 8; ++n) {
            std::string id = "slot" + std::to_string(n);
            slotIds.push_back(id);
            Json prize = n == 6 ? Json{{"type", "SlotGacha"}, {"slotType", "CHARACTER"}}
                                : Json{{"type", "SlotGacha"},
                                       {"slotType", n % 2 ? "MONEY" : "TICKET"},
                                       {"amount", n % 2 ? 50.7 : 2}};
            // Json::array is spelled out because braces around a single Json value may be taken as
            // a copy of it, which would make "components" an object instead of a list. The
            // one-child lists in this method do the same.
            Json slot = {
                {"name", id}, {"id", id}, {"position", {n * 100, 0}}, {"components", Json::array({prize})}};
            if (n == 6) slot["children"] = Json::array({picture("cash", "cash", false)});
            slots.push_back(slot);
        }
        // The pictures share one name and differ by id, prize0 to prize2, in character order. They
        // start inactive, so the result dialog has to switch on the one it shows.
        Json prizePictures = Json::array(), prizeIds = Json::array();
        for (int i = 0; i < kCharacters; ++i) {
            prizeIds.push_back("prize" + std::to_string(i));
            prizePictures.push_back(picture("Prize", "prize" + std::to_string(i), false));
        }
        Json gachaChildren = slots;
        gachaChildren.push_back(picture("Marker", "marker", false));
        gachaChildren.push_back(
            {{"name", "GachaAvatar"},
             {"id", "gachaAvatar"},
             {"components", {{{"type", "SkeletonAnimation"}, {"skeletonData", "skeletons/hero"}}}}});
        gachaChildren.push_back(label("Money", "gachaMoney"));
        gachaChildren.push_back(label("Tickets", "gachaTickets"));
        // The dialog and its panel refer to each other by id: "resultDialog" names this entity and
        // "panelGacha" names its parent. Being a child, it is active in the hierarchy only while
        // the gacha panel is too.
        gachaChildren.push_back(
            {{"name", "Result"},
             {"id", "result"},
             {"active", false},
             {"components",
              {{{"type", "UIScaleAnimation"}, {"dialogEntity", "result"}},
               {{"type", "GachaConfirmDialog"},
                {"groupMoney", "groupMoney"},
                {"groupTicket", "groupTicket"},
                {"groupCharacter", "groupCharacter"},
                {"moneyAmount", "moneyAmount"},
                {"ticketAmount", "ticketAmount"},
                {"characterList", prizeIds},
                {"panelGacha", "gacha"}}}},
             {"children",
              {{{"name", "GroupMoney"},
                {"id", "groupMoney"},
                {"children", Json::array({label("Amount", "moneyAmount")})}},
               {{"name", "GroupTicket"},
                {"id", "groupTicket"},
                {"children", Json::array({label("Amount", "ticketAmount")})}},
               {{"name", "GroupCharacter"}, {"id", "groupCharacter"}, {"children", prizePictures}}}}});
        entities.push_back(slide("gacha",
                                 {{{"type", "PanelGacha"},
                                   {"lblMoney", "gachaMoney"},
                                   {"lblTicket", "gachaTickets"},
                                   {"resultDialog", "result"},
                                   {"slotList", slotIds},
                                   {"charSkeletonAssetList", heroes()},
                                   {"charAvatarAnimation", "gachaAvatar"},
                                   {"selectedSlot", "marker"}}},
                                 gachaChildren));
        // Replaces the scene that was read back above. The stream used for reading was a
        // temporary, closed as soon as parsing ended, so the file is free to be written again.
        write("scenes/MainGame.json", scene);
    }

    // Searches through components, so an entity that carries none is not found, and the result is
    // then null. Names are not unique here: "Money" labels exist in the win, character and gacha
    // panels, and the first one visited wins.
    engine::Entity* entity(const std::string& name) const {
        engine::Entity* found = nullptr;
        world->forEachComponent([&](engine::Component& c) {
            if (!found && c.entity().name() == name) found = &c.entity();
        });
        return found;
    }
    game::PanelCharacter& characters() const {
        return *controller()->panelCharacter->get<game::PanelCharacter>();
    }
    game::PanelGacha& gacha() const { return *controller()->panelGacha->get<game::PanelGacha>(); }
    // Counts from 0. at() throws for an id past the end, and a negative id turns into a huge
    // size_t and is refused the same way.
    game::CharacterUI& cell(int id) const {
        return *characters().characterList.at(static_cast<size_t>(id))->get<game::CharacterUI>();
    }
    // An unbound label gives a readable text, so a comparison fails with a message instead of
    // dereferencing an empty reference.
    std::string text(const engine::Ref<engine::Label>& l) const { return l ? l->text : "<no label>"; }
    std::string toastText() const { return controller()->toastMessage->msg->get<engine::Label>()->text; }
    /// The game started again: a fresh engine on the same preferences and content.
    void restartGame() {
        // The files written by the constructor are reused, but withSkeletons is called again for
        // the new engine. No level is loaded yet, so call play() next, and fetch panels anew:
        // references taken earlier belong to the old game.
        makeEngine();
        withSkeletons();
    }
    // Converts at 60 frames a second, rounding to the nearest frame: 0.33 s is 19.8 frames and
    // runs 20, where plain truncation would run 19.
    void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }
};

}  // namespace fixture
