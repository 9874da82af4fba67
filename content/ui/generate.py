#!/usr/bin/env python3
"""Writes the game's screens: the home menu with its world-map strip, the gameplay UI's pause button, boss
bar and ammunition strip, the pause, win, lose and settings panels, the character and gacha panels with their
dialogs and the toast, as the "UI" canvas that the scene includes (scenes/MainGame/Screens.json); the scene
controller's fields that name them (scenes/MainGame/ScreenLinks.json, included into its component); and the
character cell template ui/CharacterCell.json. Each file is written whole.

    python3 content/ui/generate.py [--out DIR]

DIR is the content folder to write into (this one's parent by default). Change the generator and run it
again (scripts/generate-content runs every generator); do not edit its output by hand.
"""
import argparse
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# The playable characters: a name that fits the look of each skeleton and a price that rises with the
# order in which the panel lists them. Character 0 is owned from the start.
CHARACTERS = [
    ("Rookie", 0), ("Blaze", 200), ("Ranger", 400), ("Violet", 700), ("Sunny", 1000),
    ("Sensei", 1500), ("Punk", 2000), ("Sarge", 3000), ("Shades", 4500), ("Rosa", 6000),
]
SKELETONS = ["skeletons/player%d" % i for i in range(len(CHARACTERS))]

# Gacha slots in stepping order (clockwise from the top left). Slot 6 is the character prize.
SLOTS = [("MONEY", 50), ("TICKET", 1), ("MONEY", 20), ("MONEY", 500),
         ("MONEY", 100), ("CHARACTER", 0), ("TICKET", 2), ("MONEY", 1000)]

INK = "#2b2d42"
WHITE = "#ffffff"
GC = {"target": "gameController", "component": "GameController"}


# ---------------------------------------------------------------- building blocks

def node(name, components=(), children=(), position=None, id=None, active=True, scale=None):
    e = {"name": name}
    if id:
        e["id"] = id
    if not active:
        e["active"] = False
    if position is not None:
        e["position"] = list(position)
    if scale is not None:
        e["scale"] = list(scale)
    if components:
        e["components"] = list(components)
    if children:
        e["children"] = list(children)
    return e


def sprite(name, size, anchor=None, color=None, **extra):
    c = {"type": "SpriteWidget", "sprite": name, "size": list(size)}
    if anchor:
        c["anchor"] = list(anchor)
    if color:
        c["color"] = color
    c.update(extra)
    return c


def label(text, size, font, color=WHITE, align=None, shadow=True, bold=True, anchor=None):
    c = {"type": "Label", "text": text, "size": list(size), "fontSize": font, "color": color, "bold": bold}
    if shadow:
        c["shadow"] = True
    if align:
        c["alignment"] = align
    if anchor:
        c["anchor"] = list(anchor)
    return c


def call(operation, target=GC["target"], component=GC["component"]):
    return {"target": target, "component": component, "operation": operation}


def button(name, sprite_name, size, position, calls, icon=None, text=None, font=32, anchor=None, id=None,
           icon_size=None):
    """A pressable sprite with an optional icon on the left and a caption."""
    children = []
    w, h = size
    if icon and text:
        isz = icon_size or h * 0.42
        # Icon and caption are centred together; bold capitals of DejaVu Sans run about 0.7 em wide.
        room = w - isz - 60
        text_w = min(room, 0.7 * font * len(text))
        left = -(isz + 14 + text_w) / 2
        children.append(node(name + "Icon", [sprite(icon, (isz, isz))], position=(left + isz / 2, 3)))
        children.append(node(name + "Text", [label(text, (text_w + 10, h - 20), font)],
                             position=(left + isz + 14 + text_w / 2, 3)))
    elif icon:
        isz = icon_size or h * 0.5
        children.append(node(name + "Icon", [sprite(icon, (isz, isz))], position=(0, 3)))
    elif text:
        children.append(node(name + "Text", [label(text, (w - 30, h - 20), font)], position=(0, 3)))
    return node(name, [sprite(sprite_name, size, anchor), {"type": "Button", "normalSprite": sprite_name,
                                                          "onClick": list(calls)}],
                children, position=position, id=id)


def dim():
    """A full-screen shade that also stops presses from reaching what lies under a dialog."""
    return node("Dim", [sprite("white", (4000, 4000), color="#1b1f3baa", raycastTarget=True)])


def header(text, width, y, plate="panelHeader"):
    return node("Header", [sprite(plate, (width, 96))],
                [node("Title", [label(text, (width - 60, 70), 42)], position=(0, 4))], position=(0, y))


def close_button(position, operation, target=GC["target"], component=GC["component"]):
    return button("Close", "buttonRoundRed", (88, 88), position, [call(operation, target, component)],
                  icon="iconClose", icon_size=40)


def counter(name, icon, text_id, position, anchor=None, width=240, text="0", id=None):
    return node(name, [sprite("panelDark", (width, 68), anchor)], [
        node(name + "Icon", [sprite(icon, (52, 52), preserveAspect=True)], position=(-width / 2 + 40, 0)),
        node(name + "Value", [label(text, (width - 90, 54), 32, align="MIDDLE_LEFT")], id=text_id,
             position=(30, 0)),
    ], position=position, id=id)


def hero(name, skeleton, size, units, id=None, active=True, position=(0, 0), outline=3):
    return node(name, [{"type": "SkeletonAnimation", "skeletonData": skeleton, "animationName": "Idle"},
                       {"type": "SkeletonWidget", "size": list(size), "pivot": [0.5, 0], "unitsPerMetre": units,
                        "outlineWidth": outline}], id=id, active=active, position=position)


def slide(components):
    """The position tween of a panel that slides up from below the screen."""
    return [{"type": "PositionTween", "from": [0, -900, 0], "to": [0, 0, 0], "duration": 0.35,
             "ignoreTimeScale": True}] + components


# ---------------------------------------------------------------- home menu

def world_map():
    icons, ids = [], []
    spacing = 40
    first = -spacing * 21 / 2
    for j in range(22):
        boss = j in (10, 21)
        iid = "levelIcon%d" % j
        ids.append(iid)
        icons.append(node("Level%d" % (j + 1), [
            sprite("levelGrey", (32, 32) if not boss else (40, 40)),
            {"type": "LevelInfo", "isBossLevel": boss, "BossLevel": iid + "Boss", "CurrentLevel": iid + "Normal"},
        ], [
            node("Boss", [sprite("levelBlue", (44, 44))], id=iid + "Boss", active=False),
            node("Normal", [sprite("levelYellow01", (36, 36))], id=iid + "Normal", active=False),
        ], position=(first + j * spacing, 0), id=iid))
    strip = node("WorldMap", [sprite("panelDark", (1100, 110), (0.5, 1))], [
        node("CurrentMap", [sprite("Icon map 1", (84, 84), preserveAspect=True)], id="mapIcon", position=(-490, 0)),
        node("Path", [sprite("levelPath", (spacing * 21, 16))]),
        node("Levels", [], icons),
        node("NextMap", [sprite("Icon map 2", (84, 84), preserveAspect=True)], id="nextMapIcon", position=(490, 0)),
    ], position=(0, -190))
    return strip, ids


def menu():
    strip, ids = world_map()
    return node("MenuUI", [], [
        node("LevelCaption", [label("Level 1", (420, 80), 56, anchor=(0.5, 1))], id="lblLevel", position=(0, -70)),
        strip,
        counter("MoneyBox", "coin", "lblMoney", (160, -56), anchor=(0, 1), id="menuMoney"),
        counter("TicketBox", "ticket", "lblTicketHome", (380, -56), anchor=(0, 1), width=170, id="menuTickets"),
        button("Settings", "buttonRound", (96, 96), (-76, -64), [call("openSetting")], icon="iconSettings",
               anchor=(1, 1), icon_size=50, id="menuSettings"),
        button("Start", "buttonGreen", (400, 128), (0, 150), [call("startGame")], icon="iconPlay", text="START",
               font=46, anchor=(0.5, 0), icon_size=54),
        button("Heroes", "buttonPurple", (260, 104), (170, 240), [call("openCharacterPanel")], icon="iconCharacter",
               text="HEROES", font=34, anchor=(0, 0)),
        button("Gacha", "buttonYellow", (260, 104), (170, 110), [call("openGachaPanel")], icon="iconGacha",
               text="SPIN", font=34, anchor=(0, 0)),
        button("FreeTicket", "buttonBlue", (260, 104), (-170, 110), [call("showGachaFreeTicketAds")],
               icon="iconVideo", text="FREE", font=34, anchor=(1, 0)),
        node("FreeTicketHint", [label("+1 ticket", (240, 40), 26, anchor=(1, 0))], position=(-170, 186)),
    ], id="menuUI"), ids


# ---------------------------------------------------------------- gameplay UI

# The pause button sits in the top-left corner; the ammunition strip is pinned to the same corner and the
# scene controller slides it in beside the button and out past the screen's left edge.
PAUSE_POSITION = (76, -64)
BULLET_CELL = 32
# From the top-right corner: the bar's right end 40 units in, level with the pause button.
BOSS_BAR_POSITION = (-270, -70)


def corner(anchor):
    """An invisible widget that pins its entity (and what lies under it) to a point of the screen."""
    return {"type": "SpriteWidget", "sprite": "", "size": [0, 0], "anchor": list(anchor)}


def tutorial_hint():
    """The first-minute hints: the words on a dark plate and a gloved hand that taps, or points at a switch or
    gas box. TutorialHint shows the parts and stands them where they cover nothing that can be shot."""
    return node("TutorialHint", [{"type": "TutorialHint", "caption": "hintCaption", "plate": "hintPlate",
                                   "hand": "hintHand", "ripple": "hintRipple"}], [
        node("HintPlate", [sprite("panelDark", (500, 84))], [
            node("HintCaption", [label("TAP TO SHOOT", (430, 84), 40)], id="hintCaption"),
        ], id="hintPlate", active=False),
        node("HintRipple", [sprite("hintRipple", (120, 120), color="#ffffff00")], id="hintRipple", active=False),
        # The fingertip is the widget's pivot: the hand stands on the point it taps or points at.
        node("HintHand", [sprite("hintHand", (84, 112), pivot=[0.4167, 1])], id="hintHand", active=False),
    ], id="tutorialHint")


def gameplay_children():
    return [
        tutorial_hint(),
        button("Pause", "buttonRoundYellow", (80, 80), PAUSE_POSITION, [call("pauseGame")], icon="iconPause",
               id="btPause", icon_size=44, anchor=(0, 1)),
        # Pinned to the top right, as the pause button and the ammunition strip are to the top left, so a
        # full strip of twelve never runs under the badge, whatever the screen's shape.
        node("BossBar", [sprite("hpBarBack", (460, 44), anchor=(1, 1)),
                         {"type": "BossHPBar", "hpFill": "bossHPFill"}], [
            node("Fill", [sprite("hpBarFill", (440, 28), fillAmount=1)], id="bossHPFill"),
            node("BossBadge", [sprite("bossBadge", (76, 76))], position=(-240, 2)),
            node("BossLabel", [label("BOSS", (200, 40), 30)], position=(0, 44)),
        ], position=BOSS_BAR_POSITION, id="bossHPBar", active=False),
        # Its position and tween ends are set by the scene controller when the level is assembled.
        node("BulletStrip", [corner((0, 1)), {"type": "PositionTween", "duration": 0.5, "ignoreTimeScale": True}], [
            node("BulletGrid", [{"type": "Grid", "cellWidth": BULLET_CELL, "cellHeight": 60, "centered": False}],
                 id="bulletGrid"),
        ], position=(-600, PAUSE_POSITION[1]), id="bulletStrip"),
    ]


def pause_panel():
    return node("PausePanel", [{"type": "UIScaleAnimation", "dialogEntity": "panelPause"}], [
        dim(),
        node("Panel", [sprite("panel", (560, 500))], [
            header("PAUSED", 420, 220),
            button("Resume", "buttonGreen", (360, 104), (0, 80), [call("resumeGame")], icon="iconPlay",
                   text="RESUME", font=38),
            button("Settings", "buttonBlue", (360, 104), (0, -40), [call("openSetting")], icon="iconSettings",
                   text="SETTINGS", font=34),
            button("Home", "buttonRed", (360, 104), (0, -160), [call("goHome")], icon="iconHome", text="HOME",
                   font=38),
        ]),
    ], id="panelPause", active=False)


# ---------------------------------------------------------------- win, lose, settings

def win_panel():
    return node("WinPanel", [{"type": "PanelWinGame", "lblMoney": "winMoney", "lblKillCount": "winKills",
                              "lblLevel": "winLevel", "lblTotal": "winTotal", "coinFrom": "winRewardCoin",
                              "coinTo": "winWalletCoin", "coinCount": 6}], [
        dim(),
        node("Panel", [sprite("panel", (680, 500))], [
            header("LEVEL COMPLETE", 560, 220),
            node("NextLevel", [label("Level 2", (400, 50), 34, color=INK, shadow=False)], id="winLevel",
                 position=(0, 120)),
            node("Kills", [sprite("panelInset", (460, 84))], [
                node("KillsIcon", [sprite("bossBadge", (60, 60))], position=(-170, 0)),
                node("KillsCaption", [label("Kills", (160, 50), 30, color=INK, shadow=False, align="MIDDLE_LEFT")],
                     position=(-40, 0)),
                node("KillsValue", [label("x 0", (150, 56), 38, color=INK, shadow=False, align="MIDDLE_RIGHT")],
                     id="winKills", position=(140, 0)),
            ], position=(0, 30)),
            node("Money", [sprite("panelInset", (460, 84))], [
                node("MoneyIcon", [sprite("coin", (60, 60))], id="winRewardCoin", position=(-170, 0)),
                node("MoneyCaption", [label("Reward", (160, 50), 30, color=INK, shadow=False, align="MIDDLE_LEFT")],
                     position=(-40, 0)),
                node("MoneyValue", [label("+ 0", (150, 56), 38, color="#c98a00", shadow=False, align="MIDDLE_RIGHT")],
                     id="winMoney", position=(140, 0)),
            ], position=(0, -66)),
            button("Continue", "buttonGreen", (340, 104), (0, -178), [call("restart")], icon="iconPlay",
                   text="NEXT", font=38),
        ]),
        # The balance the reward's coins fly into, in the top-right corner, which no gameplay control uses.
        node("Wallet", [sprite("panelDark", (240, 68))], [
            node("WalletIcon", [sprite("coin", (52, 52), preserveAspect=True)], id="winWalletCoin",
                 position=(-80, 0)),
            node("WalletValue", [label("0", (150, 54), 32, align="MIDDLE_LEFT")], id="winTotal",
                 position=(30, 0)),
        ], position=(440, 300)),
    ], id="dialogWin", active=False)


def lose_panel():
    return node("LosePanel", [{"type": "PanelLoseGame", "lblLevelName": "loseLevel"}], [
        dim(),
        node("Panel", [sprite("panel", (680, 440))], [
            header("YOU WERE SHOT", 560, 190, plate="panelHeaderRed"),
            node("LostLevel", [label("Level 1", (400, 56), 40, color=INK, shadow=False)], id="loseLevel",
                 position=(0, 90)),
            node("Hint", [label("Skip this level by watching a video", (560, 40), 26, color="#6a6d82",
                                shadow=False, bold=False)], position=(0, 30)),
            button("Retry", "buttonRed", (280, 104), (-150, -110), [call("restart")], icon="iconRetry",
                   text="RETRY", font=36),
            button("Skip", "buttonBlue", (280, 104), (150, -110), [call("skipLevel")], icon="iconVideo",
                   text="SKIP", font=36),
        ]),
    ], id="dialogLose", active=False)


def settings_panel():
    def row(name, icon, y, toggle_id, handler):
        return node(name + "Row", [], [
            # The icons are drawn white; on the cream panel they take the ink of the labels beside them.
            node(name + "Icon", [sprite(icon, (56, 56), color=INK)], position=(-200, 0)),
            node(name + "Label", [label(name, (200, 56), 36, color=INK, shadow=False, align="MIDDLE_LEFT")],
                 position=(-50, 0)),
            node(name, [sprite("toggleOn", (128, 64)),
                        {"type": "Toggle", "onSprite": "toggleOn", "offSprite": "toggleOff",
                         "onValueChanged": [call(handler, "panelSetting", "PanelSetting")]}],
                 id=toggle_id, position=(170, 0)),
        ], position=(0, y))
    return node("SettingsPanel", [
        {"type": "UIScaleAnimation", "dialogEntity": "panelSetting"},
        {"type": "PanelSetting", "soundToggle": "soundToggle", "musicToggle": "musicToggle",
         "vibrateToggle": "vibrateToggle"},
    ], [
        dim(),
        node("Panel", [sprite("panel", (600, 480))], [
            header("Settings", 420, 210),
            close_button((260, 210), "closeSetting"),
            row("Sound", "iconSound", 90, "soundToggle", "changeSoundState"),
            row("Music", "iconMusic", -10, "musicToggle", "changeMusicState"),
            row("Vibrate", "iconVibrate", -110, "vibrateToggle", "changeVibrateState"),
        ]),
    ], id="panelSetting", active=False)


# ---------------------------------------------------------------- characters

def character_cell():
    return node("CharacterCell", [
        sprite("ItemBG", (150, 170)),
        {"type": "Button", "normalSprite": "ItemBG",
         "onClick": [{"target": "cell", "component": "CharacterUI", "operation": "click"}]},
        {"type": "CharacterUI", "skeletonDataList": SKELETONS, "lblStatus": "cellStatus",
         "charAnimation": "cellHero"},
    ], [
        # The hero stands on the caption's top edge, not in it.
        hero("Hero", SKELETONS[0], (90, 100), 50, id="cellHero", position=(0, -34), outline=2),
        node("Status", [label("", (136, 36), 26, color=INK, shadow=False)], id="cellStatus", position=(0, -62)),
    ], id="cell")


def character_panel():
    confirm = node("ConfirmDialog", [
        {"type": "UIScaleAnimation", "dialogEntity": "confirmDialog"},
        {"type": "CharacterConfirmDialog", "lblPrice": "confirmPrice", "btnBuy": "confirmBuy",
         "canBuySprite": "buttonGreen", "cannotBuySprite": "buttonGrey"},
    ], [
        dim(),
        node("Panel", [sprite("panel", (560, 380))], [
            header("Buy this hero?", 440, 160),
            node("Price", [sprite("panelInset", (300, 90))], [
                node("PriceIcon", [sprite("coin", (60, 60))], position=(-100, 0)),
                node("PriceValue", [label("0", (180, 60), 44, color=INK, shadow=False, align="MIDDLE_LEFT")],
                     id="confirmPrice", position=(40, 0)),
            ], position=(0, 40)),
            button("No", "buttonGrey", (200, 96), (-120, -110),
                   [call("clickNo", "confirmDialog", "CharacterConfirmDialog")], icon="iconClose", text="NO"),
            button("Yes", "buttonGreen", (200, 96), (120, -110),
                   [call("clickYes", "confirmDialog", "CharacterConfirmDialog")], icon="iconCheck", text="BUY",
                   id="confirmBuy"),
        ]),
    ], id="confirmDialog", active=False)
    return node("CharacterPanel", slide([{
        "type": "PanelCharacter", "confirmDialog": "confirmDialog", "gunGrid": "characterGrid",
        "maxItems": len(CHARACTERS), "gunInventoryObjectTemplate": "ui/CharacterCell",
        "charAvatarAnimation": "characterAvatar", "characterSkeletonAssetList": SKELETONS,
        "characterPrice": [p for _, p in CHARACTERS], "characterName": [n for n, _ in CHARACTERS],
        "lblMoney": "characterMoney", "lblCharName": "characterName"}]), [
        dim(),
        node("Panel", [sprite("panel", (1200, 640))], [
            header("HEROES", 460, 290),
            close_button((560, 290), "closeCharacterPanel"),
            counter("Money", "coin", "characterMoney", (-440, 290), width=230),
            node("Stage", [sprite("panelInset", (340, 470))], [
                hero("Avatar", SKELETONS[0], (260, 330), 150, id="characterAvatar", position=(0, -170)),
                node("Name", [sprite("panelDark", (260, 64))],
                     [node("NameText", [label("Rookie", (240, 54), 36)], id="characterName")],
                     position=(0, -200)),
            ], position=(-390, -30)),
            node("Grid", [{"type": "Grid", "cellWidth": 160, "cellHeight": 190, "maxPerLine": 5}],
                 id="characterGrid", position=(180, -30)),
        ]),
        confirm,
    ], id="panelCharacter", active=False)


# ---------------------------------------------------------------- gacha

def gacha_panel():
    slots, slot_ids = [], []
    positions = [(-330 + 220 * i, 95) for i in range(4)] + [(330 - 220 * i, -95) for i in range(4)]
    for n, ((kind, amount), pos) in enumerate(zip(SLOTS, positions), start=1):
        sid = "gachaSlot%d" % n
        slot_ids.append(sid)
        comps = [sprite("gachaSlot", (170, 170)), {"type": "SlotGacha", "slotType": kind, "amount": amount}]
        if kind == "CHARACTER":
            children = [
                # The hero stands on the caption's top edge, not in it.
                hero("Prize", SKELETONS[1], (100, 110), 55, id="gachaAvatar", position=(0, -36), outline=2),
                node("cash", [sprite("cash", (120, 90), preserveAspect=True)], active=False, position=(0, 12)),
                node("Amount", [label("HERO", (150, 40), 28, color=INK, shadow=False)], position=(0, -60)),
            ]
        else:
            icon = "coin" if kind == "MONEY" else "ticket"
            children = [
                node("Prize", [sprite(icon, (90, 90), preserveAspect=True)], position=(0, 14)),
                node("Amount", [label(("+ %d" % amount) if kind == "MONEY" else "x %d" % amount, (150, 40), 30,
                                      color=INK, shadow=False)], position=(0, -56)),
            ]
        slots.append(node("Slot%d" % n, comps, children, id=sid, position=pos))
    wheel = node("Wheel", [sprite("gachaWheelBG", (940, 420))], slots + [
        node("Marker", [sprite("gachaMarker", (190, 190))], id="gachaMarker", active=False, position=positions[0]),
    ], position=(0, -10))

    prizes, prize_ids = [], []
    for i, skel in enumerate(SKELETONS):
        pid = "gachaPrize%d" % i
        prize_ids.append(pid)
        prizes.append(hero("Prize%d" % i, skel, (150, 170), 85, id=pid, active=False, position=(0, -56)))
    result = node("GachaResult", [
        {"type": "UIScaleAnimation", "dialogEntity": "gachaResult"},
        {"type": "GachaConfirmDialog", "groupMoney": "gachaGroupMoney", "groupTicket": "gachaGroupTicket",
         "groupCharacter": "gachaGroupCharacter", "moneyAmount": "gachaMoneyAmount",
         "ticketAmount": "gachaTicketAmount", "characterList": prize_ids, "panelGacha": "panelGacha"},
    ], [
        dim(),
        node("Panel", [sprite("panel", (560, 420))], [
            header("YOU WON", 420, 180),
            node("GroupMoney", [], [
                node("Icon", [sprite("coin", (110, 110))], position=(0, 40)),
                node("Amount", [label("+ 0", (300, 64), 48, color="#c98a00", shadow=False)], id="gachaMoneyAmount",
                     position=(0, -50)),
            ], id="gachaGroupMoney"),
            node("GroupTicket", [], [
                node("Icon", [sprite("ticket", (140, 90), preserveAspect=True)], position=(0, 40)),
                node("Amount", [label("+ 0", (300, 64), 48, color="#c03060", shadow=False)], id="gachaTicketAmount",
                     position=(0, -50)),
            ], id="gachaGroupTicket", active=False),
            node("GroupCharacter", [], prizes + [
                node("NewHero", [label("New hero!", (300, 50), 36, color=INK, shadow=False)], position=(0, -92)),
            ], id="gachaGroupCharacter", active=False),
            button("Ok", "buttonGreen", (220, 92), (0, -168), [call("close", "gachaResult", "UIScaleAnimation")],
                   icon="iconCheck", text="OK"),
        ]),
    ], id="gachaResult", active=False)

    return node("GachaPanel", slide([{
        "type": "PanelGacha", "lblMoney": "gachaMoney", "lblTicket": "gachaTicket", "resultDialog": "gachaResult",
        "slotList": slot_ids, "charSkeletonAssetList": SKELETONS, "charAvatarAnimation": "gachaAvatar",
        "selectedSlot": "gachaMarker"}]), [
        dim(),
        node("Panel", [sprite("panel", (1200, 660))], [
            header("LUCKY SPIN", 460, 300),
            close_button((560, 300), "closeGachaPanel"),
            counter("Money", "coin", "gachaMoney", (-440, 300), width=230),
            counter("Tickets", "ticket", "gachaTicket", (-440, 220), width=230),
            wheel,
            button("Spin", "buttonYellow", (320, 108), (-180, -268), [call("clickSpin", "panelGacha", "PanelGacha")],
                   icon="iconGacha", text="SPIN  x1", font=36),
            button("FreeTicket", "buttonBlue", (320, 108), (180, -268), [call("showGachaFreeTicketAds")],
                   icon="iconVideo", text="FREE TICKET", font=30),
        ]),
        result,
    ], id="panelGacha", active=False)


# ---------------------------------------------------------------- the scene

def toast():
    """The short message over everything ("No ad available"): it pops in and out by its own animation."""
    return node("Toast", [sprite("panelDark", (620, 84), anchor=(0.5, 0)),
                          {"type": "UIScaleAnimation", "dialogEntity": "toast"},
                          {"type": "ToastMessage", "msg": "toastText"}],
                [node("ToastText", [label("", (580, 60), 30)], id="toastText")],
                position=(0, 260), id="toast", active=False)


def write(out, path, data):
    full = os.path.join(out, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main():
    parser = argparse.ArgumentParser(description="Writes the game's screens.")
    parser.add_argument("--out", default=os.path.join(HERE, ".."), help="the content folder to write into")
    out = parser.parse_args().out

    home, level_ids = menu()
    gameplay = node("GameplayUI", children=gameplay_children(), id="gameplayUI", active=False)
    # In drawing order: the settings dialog opens over the pause dialog, the toast over everything.
    canvas = node("UI", [{"type": "UICanvas"}],
                  [home, gameplay, win_panel(), lose_panel(), character_panel(), gacha_panel(), pause_panel(),
                   settings_panel(), toast()])
    links = {
        "menuUI": "menuUI", "gameplayUI": "gameplayUI", "dialogWinGame": "dialogWin",
        "dialogLoseGame": "dialogLose", "lblMoney": "lblMoney", "lblCurrentLevel": "lblLevel",
        "currentMapIcon": "mapIcon", "nextMapIcon": "nextMapIcon", "toastMessage": "toast",
        "panelSetting": "panelSetting", "panelCharacter": "panelCharacter", "panelGacha": "panelGacha",
        "levelUIList": level_ids, "btPause": "btPause", "bossHPBar": "bossHPBar", "panelPause": "panelPause",
        "groupBulletUI": "bulletStrip", "bulletUIGrid": "bulletGrid",
        "lblTicket": "lblTicketHome", "menuCorners": ["menuMoney", "menuTickets", "menuSettings"],
        "tutorialHint": "tutorialHint",
    }
    write(out, "scenes/MainGame/Screens.json", canvas)
    write(out, "scenes/MainGame/ScreenLinks.json", links)
    write(out, "ui/CharacterCell.json", character_cell())


if __name__ == "__main__":
    main()
