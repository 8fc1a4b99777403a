#!/usr/bin/env python3
"""Writes the main menu scene (content/scenes/MainMenu.json) and the row templates
the menu builds at run time (content/templates/menu/*.json), so every panel shares
one palette and one set of sizes.

    python3 tools/make_weapons.py   # the weapon art the catalogue points at
    python3 tools/make_menu.py

Layout: a 1280 x 720 canvas for a phone held sideways. Panels stretch to the screen
edges and keep their content centred, so 16:9 and 20:9 screens both read well.
Deterministic output: re-running leaves git clean."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from make_weapons import catalogue  # noqa: E402

ROOT = os.path.join(os.path.dirname(__file__), "..", "content")

# Palette.
BG = "#0d1118"
PANEL = "#18202c"
CARD = "#222c3b"
CARD_HI = "#2c394c"
ACCENT = "#f2a900"
GREEN = "#2f9e52"
BLUE = "#2f74c8"
RED = "#c0392b"
GREY = "#55606e"
TEXT = "#f2f4f7"
MUTED = "#a9b3c1"
DIM = [0, 0, 0, 0.7]

PANEL_SPRITE = {"sprite": "textures/panel.png", "border": [20, 20, 20, 20]}
BUTTON_SPRITE = {"sprite": "textures/button.png", "border": [18, 18, 18, 18]}


# ---------------------------------------------------------------------------
# Object helpers. Rects: anchors and pivot 0..1 from the parent's top left.

# The least a thumb's target may measure on screen, in points (CSS pixels on a phone's
# browser): the canvas scale shrinks the HUD on a small phone, this floor does not.
THUMB_POINTS = 48


def thumb(r):
    """A rect held to a thumb's size however small the screen."""
    r["fields"]["minPoints"] = THUMB_POINTS
    return r


def rect(amin=(0.5, 0.5), amax=None, pivot=None, pos=(0, 0), size=(100, 100), clip=False):
    amax = amax or amin
    f = {"anchorMin": list(amin), "anchorMax": list(amax), "pivot": list(pivot or amin),
         "position": list(pos), "size": list(size)}
    if clip:
        f["clipChildren"] = True
    return {"type": "Rect", "fields": f}


def full():
    return rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (0, 0))


def obj(name, components, children=None, active=True):
    o = {"name": name, "components": components}
    if children:
        o["children"] = children
    if not active:
        o["active"] = False
    return o


def image(color=CARD, sprite=None, raycast=True, preserve=False):
    f = {"color": color, "raycastTarget": raycast}
    if sprite:
        f.update(sprite)
    if preserve:
        f["preserveAspect"] = True
    return {"type": "Image", "fields": f}


def picture(path, preserve=True):
    return {"type": "Image", "fields": {"sprite": path, "raycastTarget": False, "preserveAspect": preserve}}


def label(text, size=28, color=TEXT, align="MiddleCenter", bold=False, shrink=True, wrap=True):
    return {"type": "Label", "fields": {"text": "<b>%s</b>" % text if bold and text else text, "fontSize": size,
                                        "color": color, "alignment": align, "shrinkToFit": shrink, "wrap": wrap}}


def action(target, component, method, argument=None, dynamic=False):
    a = {"target": target, "component": component, "method": method}
    if argument is not None:
        a["argument"] = argument
    if dynamic:
        a["dynamic"] = True
    return a


def button(name, r, text, color, actions=(), size=28, text_color=TEXT, active=True, extra=()):
    return obj(name, [r, image(color, BUTTON_SPRITE), {"type": "Button", "fields": {"onClick": list(actions)}}],
               [obj("Label", [full(), label(text, size, text_color, bold=True)])] + list(extra), active)


def text(name, r, value, size=28, color=TEXT, align="MiddleCenter", bold=False, wrap=True):
    return obj(name, [r, label(value, size, color, align, bold, wrap=wrap)])


MENU = "Menu"
# Dialogs, toasts and the loading screen: a canvas above the banners (and below a full-screen ad).
DIALOGS = "Dialogs"


def menu_action(method, argument=None, component="MainMenuUI"):
    return action(MENU, component, method, argument)


# The standard banner sits at the top centre over every panel: 640 x 100 canvas units on a
# 16:9 screen, about 715 x 112 on 20:9. Header content keeps to the two sides of it, within
# SIDE units of either edge, so the name, level, experience and diamonds all show.
SIDE = 300
HEADER_H = 104


def header(panel, title, back_actions, diamonds):
    """A title bar with a back button, the title left of the banner and the diamond balance
    with its way to the free rewards right of it (one of the Daimonds labels)."""
    diamonds.append("Canvas/%s/Header/Balance/Amount" % panel)
    return obj("Header", [rect((0, 0), (1, 0), (0.5, 0), (0, 0), (0, HEADER_H)), image(PANEL, raycast=True)], [
        button("Back", rect((0, 0.5), pivot=(0, 0.5), pos=(20, 0), size=(92, 60)), "Back", GREY, back_actions, 26),
        text("Title", rect((0, 0.5), pivot=(0, 0.5), pos=(124, 0), size=(SIDE - 124, 60)), title, 30, TEXT, "MiddleLeft",
             True, wrap=False),
    ] + balance())


def balance():
    """The balance pill and its "+" (the free rewards), right of the banner."""
    return [
        obj("Balance", [rect((1, 0.5), pivot=(1, 0.5), pos=(-84, 0), size=(196, 60)), image(CARD, PANEL_SPRITE)], [
            obj("Icon", [rect((0, 0.5), pivot=(0, 0.5), pos=(10, 0), size=(40, 40)), picture("textures/icons/diamond.png")]),
            text("Amount", rect((0, 0), (1, 1), (0, 0.5), (58, 0), (-68, 0)), "0", 30, ACCENT, "MiddleLeft", True,
                 wrap=False),
        ]),
        button("AddDiamonds", rect((1, 0.5), pivot=(1, 0.5), pos=(-20, 0), size=(56, 56)), "+", GREEN,
               [menu_action("StoreRewards")], 36),
    ]


# The weapon stats and the top of each one's bar.
STATS = [("Damage", "damage", 100), ("Accuracy", "accuracy", 100), ("Fire rate", "firerate", 12),
         ("Range", "range", 600), ("Weight", "weigth", 15), ("Reload", "reload", 5)]


def stat_rows(prefix, x, y, width):
    """Six stat rows of a name, a slider and a value; returns the objects and their paths by field."""
    rows, refs = [], {}
    for i, (title, key, top) in enumerate(STATS):
        name = "Stat%d" % i
        slider_key = {"weigth": "weightlider"}.get(key, key + "slider")
        text_key = key + "text"
        refs[slider_key] = "%s/%s/Bar" % (prefix, name)
        refs[text_key] = "%s/%s/Value" % (prefix, name)
        rows.append(obj(name, [rect((0, 0), pivot=(0, 0), pos=(x, y + i * 46), size=(width, 40))], [
            text("Name", rect((0, 0.5), pivot=(0, 0.5), size=(150, 36)), title, 24, MUTED, "MiddleLeft"),
            obj("Bar", [rect((0, 0.5), pivot=(0, 0.5), pos=(160, 0), size=(width - 260, 14)), image("#0b0f15", PANEL_SPRITE),
                        {"type": "Slider", "fields": {"minValue": 0, "maxValue": top, "interactable": False,
                                                      "fillRect": "%s/%s/Bar/Fill" % (prefix, name)}}],
                [obj("Fill", [rect((0, 0), (1, 1), (0, 0.5), (0, 0), (0, 0)), image(ACCENT, PANEL_SPRITE, raycast=False)])]),
            text("Value", rect((1, 0.5), pivot=(1, 0.5), size=(90, 36)), "0", 24, TEXT, "MiddleRight", True),
        ]))
    return rows, refs


def overlay(name, card_size, children, active=False):
    return obj(name, [full(), image(DIM)], [
        obj("Card", [rect((0.5, 0.5), size=card_size), image(PANEL, PANEL_SPRITE)], children)], active)


# ---------------------------------------------------------------------------
# Row templates.

def mission_button():
    return obj("MissionButton", [rect((0, 0), pivot=(0, 0), size=(560, 72)), image(CARD, BUTTON_SPRITE),
                                 {"type": "Button", "fields": {}},
                                 {"type": "MissionBtnPrefeb", "fields": {
                                     "Lockimage": "MissionButton/Lock", "MisionName": "MissionButton/Name",
                                     "Selected": "MissionButton/Selected"}}], [
        obj("Selected", [full(), image(ACCENT, BUTTON_SPRITE, raycast=False)], [
            obj("Inner", [rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-8, -8)), image(CARD_HI, BUTTON_SPRITE, raycast=False)])],
            active=False),
        text("Name", rect((0, 0), (1, 1), (0, 0.5), (24, 0), (-170, 0)), "Mission", 28, TEXT, "MiddleLeft", True, wrap=False),
        obj("Lock", [rect((1, 0.5), pivot=(1, 0.5), pos=(-14, 0), size=(120, 44)), image("#0b0f15", BUTTON_SPRITE, raycast=False)],
            [text("Label", full(), "LOCKED", 22, MUTED, bold=True)]),
    ])


def store_weapon_row():
    R = "StoreWeaponRow"
    # The card shows how the weapon compares as bars; its catalogue number is kept, unseen.
    bars, bar_refs = [], {}
    for i, (title, key, top) in enumerate(STATS[:4]):
        name = "Bar%d" % i
        bar_refs[key + "Bar"] = "%s/Stats/%s/Bar" % (R, name)
        bars.append(obj(name, [rect((0, 0), (1, 0), (0.5, 0), (0, i * 18), (0, 16))], [
            text("Name", rect((0, 0.5), pivot=(0, 0.5), size=(96, 16)), title, 15, MUTED, "MiddleLeft", wrap=False),
            obj("Bar", [rect((0, 0.5), (1, 0.5), (0, 0.5), (100, 0), (-100, 8)), image("#0b0f15", PANEL_SPRITE, raycast=False),
                        {"type": "Slider", "fields": {"minValue": 0, "maxValue": top, "interactable": False,
                                                      "fillRect": "%s/Stats/%s/Bar/Fill" % (R, name)}}],
                [obj("Fill", [rect((0, 0), (1, 1), (0, 0.5), (0, 0), (0, 0)), image(ACCENT, PANEL_SPRITE, raycast=False)])]),
        ]))
    fields = {"Weaponname": R + "/Name", "Weaponid": R + "/Number", "MainButton": R + "/Details",
              "WeaponsSpawnLocation": R + "/Details/View/Model", "BuyBtn": R + "/Buy",
              "Equipedbtn": R + "/Equip", "WeaponType": R + "/Class"}
    fields.update(bar_refs)
    return obj(R, [rect((0, 0), pivot=(0, 0), size=(300, 430)), image(CARD, PANEL_SPRITE),
                   {"type": "StoreweaponsBtnprefebs", "fields": fields}], [
        obj("Details", [rect((0, 0), (1, 0), (0.5, 0), (0, 12), (-24, 170)), image(CARD_HI, PANEL_SPRITE),
                        {"type": "Button", "fields": {}}], [
            obj("View", [full(), {"type": "ModelView", "fields": {"rotation": [-8, 200, 0], "spinSpeed": 0, "zoom": 1.1}}],
                [obj("Model", [])]),
            text("Hint", rect((1, 1), pivot=(1, 1), pos=(-10, -6), size=(110, 28)), "Details", 20, MUTED, "LowerRight"),
        ]),
        obj("Number", [rect((0, 0), pivot=(0, 0), pos=(20, 18), size=(60, 28)), label("0", 20, MUTED, "UpperLeft")],
            active=False),
        text("Name", rect((0, 0), (1, 0), (0.5, 0), (0, 188), (-32, 40)), "Weapon", 30, TEXT, bold=True, wrap=False),
        text("Class", rect((0, 0), (1, 0), (0.5, 0), (0, 226), (-32, 28)), "Class", 22, MUTED),
        obj("Stats", [rect((0, 0), (1, 0), (0.5, 0), (0, 262), (-40, 70))], bars),
        button("Buy", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -18), size=(250, 72)), "0", GREEN, size=30,
               extra=[obj("Icon", [rect((0, 0.5), pivot=(0, 0.5), pos=(18, 0), size=(38, 38)), picture("textures/icons/diamond.png")])]),
        button("Equip", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -18), size=(250, 72)), "Equip", BLUE, size=30),
    ])


def store_item_row():
    R = "StoreItemRow"
    return obj(R, [rect((0, 0), pivot=(0, 0), size=(270, 430)), image(CARD, PANEL_SPRITE), {"type": "Button", "fields": {}},
                   {"type": "StoreGeneralBtnScript", "fields": {
                       "ItemName": R + "/Name", "ItemImage": R + "/Picture", "ItemPrice": R + "/Price/Label",
                       "pricelogo": R + "/Price/Logo", "ItemDiscount": R + "/Discount", "ExtraItem": R + "/Extra",
                       "NoofItem": R + "/Count"}}], [
        obj("Picture", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 24), size=(150, 150)), picture("textures/icons/grenade.png")]),
        text("Count", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 184), size=(230, 50)), "0", 40, ACCENT, bold=True),
        text("Name", rect((0, 0), (1, 0), (0.5, 0), (0, 240), (-28, 70)), "Item", 28, TEXT, bold=True),
        text("Discount", rect((0, 0), (1, 0), (0.5, 0), (0, 306), (-28, 26)), "", 20, MUTED),
        text("Extra", rect((0, 0), (1, 0), (0.5, 0), (0, 306), (-28, 26)), "", 20, MUTED),
        obj("Price", [rect((0.5, 1), pivot=(0.5, 1), pos=(0, -18), size=(240, 68)), image(GREEN, BUTTON_SPRITE, raycast=False)], [
            obj("Logo", [rect((0, 0.5), pivot=(0, 0.5), pos=(14, 0), size=(38, 38)), picture("textures/icons/diamond.png")]),
            # Offers read "      Watch Video": one line, shrunk to fit.
            text("Label", rect((0, 0), (1, 1), (0, 0.5), (58, 0), (-70, 0)), "0", 28, TEXT, "MiddleCenter", True, wrap=False),
        ]),
    ])


def loadout_row():
    R = "LoadoutRow"
    return obj(R, [rect((0, 0), pivot=(0, 0), size=(460, 104)), image(CARD, PANEL_SPRITE), {"type": "Button", "fields": {}},
                   {"type": "weaponbtnlistprefebScript", "fields": {
                       "weaponname": R + "/Name", "weaponimage": R + "/Picture", "Equiped": R + "/Equip",
                       "EquipedText": R + "/Status", "BUy": R + "/Buy", "Price": R + "/Buy/Label"}}], [
        obj("Picture", [rect((0, 0.5), pivot=(0, 0.5), pos=(12, 0), size=(170, 80)), picture("textures/weapons/ranger_m4.png")]),
        text("Name", rect((0, 0), pivot=(0, 0), pos=(192, 10), size=(124, 84)), "Weapon", 24, TEXT, "MiddleLeft", True, wrap=False),
        text("Status", rect((0, 1), pivot=(0, 1), pos=(192, -6), size=(120, 24)), "", 18, MUTED, "LowerLeft"),
        button("Equip", rect((1, 0.5), pivot=(1, 0.5), pos=(-12, 0), size=(130, 60)), "Equip", BLUE, size=24),
        button("Buy", rect((1, 0.5), pivot=(1, 0.5), pos=(-12, 0), size=(130, 60)), "0", GREEN, size=24,
               extra=[obj("Icon", [rect((0, 0.5), pivot=(0, 0.5), pos=(8, 0), size=(28, 28)), picture("textures/icons/diamond.png")])]),
    ])


# ---------------------------------------------------------------------------
# Panels.

def main_screen(diamonds):
    diamonds.append("Canvas/MainScreen/TopBar/Balance/Amount")
    P = "Canvas/MainScreen"
    side = [("Store", 6, "ChangePanel", ACCENT, "#1a1200"), ("Loadout", None, "LoadoutWeaponBtn", BLUE, TEXT),
            ("Free Diamonds", None, "StoreRewards", GREEN, TEXT), ("Settings", 1, "ChangePanel", GREY, TEXT)]
    side_buttons = []
    for i, (title, arg, method, color, tc) in enumerate(side):
        side_buttons.append(button(title.replace(" ", ""), rect((1, 0), pivot=(1, 0), pos=(-40, 132 + i * 114), size=(340, 96)),
                                   title, color, [menu_action(method, arg)], 32, tc))
    small = [("About", "ChangePanel", 2), ("How to Play", "ChangePanel", 3), ("Rate Us", "RateUS", None),
             ("More Games", "Gameads", "https://example.com/sortie/more-games"), ("Exit", "Exit", None)]
    small_buttons = []
    for i, (title, method, arg) in enumerate(small):
        small_buttons.append(button(title.replace(" ", ""), rect((0.5, 1), pivot=(0.5, 1), pos=(-440 + i * 220, -22), size=(200, 62)),
                                    title, CARD_HI, [menu_action(method, arg)], 24))
    featured = catalogue()["assault"][4]
    return obj("MainScreen", [full()], [
        # The profile keeps left of the banner: name on top, level badge, experience below.
        obj("TopBar", [rect((0, 0), (1, 0), (0.5, 0), (0, 0), (0, HEADER_H)), image(PANEL)], [
            obj("Profile", [rect((0, 0.5), pivot=(0, 0.5), pos=(16, 0), size=(SIDE - 16, 88)), image(CARD, PANEL_SPRITE)], [
                obj("Badge", [rect((0, 0.5), pivot=(0, 0.5), pos=(8, 0), size=(60, 60)), image(ACCENT, PANEL_SPRITE, raycast=False)], [
                    text("Level", full(), "1", 30, "#1a1200", bold=True, wrap=False)]),
                text("Name", rect((0, 0), pivot=(0, 0), pos=(78, 8), size=(196, 36)), "", 26, TEXT, "MiddleLeft", True, wrap=False),
                obj("Score", [rect((0, 0), pivot=(0, 0), pos=(78, 56), size=(92, 12)), image("#0b0f15", PANEL_SPRITE),
                              {"type": "Slider", "fields": {"minValue": 0, "maxValue": 500, "interactable": False,
                                                            "fillRect": P + "/TopBar/Profile/Score/Fill"}}],
                    [obj("Fill", [rect((0, 0), (1, 1), (0, 0.5), (0, 0), (0, 0)), image(GREEN, PANEL_SPRITE, raycast=False)])]),
                text("NumofScore", rect((0, 0), pivot=(0, 0), pos=(174, 46), size=(48, 32)), "0", 20, TEXT, "MiddleRight", wrap=False),
                text("Slash", rect((0, 0), pivot=(0, 0), pos=(222, 46), size=(10, 32)), "/", 20, MUTED, wrap=False),
                text("RequiredScore", rect((0, 0), pivot=(0, 0), pos=(232, 46), size=(48, 32)), "0", 20, MUTED, "MiddleLeft",
                     wrap=False),
            ]),
        ] + balance()),
        text("Title", rect((0, 0), pivot=(0, 0), pos=(60, 146), size=(560, 120)), "SORTIE", 104, TEXT, "MiddleLeft", True),
        text("Tagline", rect((0, 0), pivot=(0, 0), pos=(64, 266), size=(560, 40)), "Take the ladder. Hold the line.", 28, MUTED,
             "MiddleLeft"),
        button("Play", rect((0, 0), pivot=(0, 0), pos=(60, 346), size=(400, 150)), "PLAY", ACCENT,
               [menu_action("ChangePanel", 4)], 60, "#1a1200"),
        text("PlayHint", rect((0, 0), pivot=(0, 0), pos=(64, 506), size=(400, 36)), "Missions, then your loadout", 22, MUTED,
             "MiddleLeft"),
        obj("Featured", [rect((0.5, 0), pivot=(0.5, 0), pos=(20, 132), size=(320, 438)), image(CARD, PANEL_SPRITE),
                         {"type": "Button", "fields": {"onClick": [menu_action("SubStoreWeapons", 4)]}}], [
            text("Tag", rect((0, 0), (1, 0), (0.5, 0), (0, 14), (-24, 36)), "FEATURED", 24, ACCENT, bold=True),
            obj("Picture", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 70), size=(290, 170)), picture(featured["picture"])]),
            text("Name", rect((0, 0), (1, 0), (0.5, 0), (0, 262), (-24, 48)), featured["name"], 32, TEXT, bold=True, wrap=False),
            text("Class", rect((0, 0), (1, 0), (0.5, 0), (0, 312), (-24, 32)), featured["label"], 22, MUTED, wrap=False),
            obj("Price", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 358), size=(200, 56)), image(GREEN, BUTTON_SPRITE, raycast=False)], [
                obj("Icon", [rect((0, 0.5), pivot=(0, 0.5), pos=(14, 0), size=(34, 34)), picture("textures/icons/diamond.png")]),
                text("Label", rect((0, 0), (1, 1), (0, 0.5), (54, 0), (-66, 0)), str(featured["price"]), 28, TEXT, bold=True,
                     wrap=False)]),
        ]),
        # The footer band holds the small links.
        obj("Footer", [rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 106)), image(PANEL, raycast=False)]),
    ] + side_buttons + small_buttons)


def settings_panel(diamonds):
    P = "Canvas/Settings"
    def slider_row(name, title, y, method, top=1.0, bottom=0.0):
        return obj(name, [rect((0.5, 0), pivot=(0.5, 0), pos=(0, y), size=(820, 84)), image(CARD, PANEL_SPRITE)], [
            text("Name", rect((0, 0.5), pivot=(0, 0.5), pos=(28, 0), size=(260, 60)), title, 30, TEXT, "MiddleLeft", True,
                 wrap=False),
            obj("Slider", [rect((0, 0.5), pivot=(0, 0.5), pos=(300, 0), size=(400, 20)), image("#0b0f15", PANEL_SPRITE),
                           {"type": "Slider", "fields": {"minValue": bottom, "maxValue": top,
                                                         "fillRect": "%s/Body/%s/Slider/Fill" % (P, name),
                                                         "handleRect": "%s/Body/%s/Slider/Handle" % (P, name),
                                                         "onValueChanged": [action(MENU, "Setting", method, dynamic=True)]}}], [
                obj("Fill", [rect((0, 0), (1, 1), (0, 0.5), (0, 0), (0, 0)), image(ACCENT, PANEL_SPRITE, raycast=False)]),
                # The slider centres the knob on the value and keeps it inside the track.
                obj("Handle", [rect((0, 0.5), size=(40, 40)), image(TEXT, {"sprite": "textures/knob.png"}, raycast=False)]),
            ]),
        ])
    return obj("Settings", [full()], [
        header("Settings", "Settings", [menu_action("ChangePanel", 0)], diamonds),
        obj("Body", [rect((0, 0), (1, 1), (0.5, 0.5), (0, 48), (0, -96))], [
            slider_row("Music", "Music", 40, "ChangeBGVolume"),
            slider_row("Effects", "Effects", 140, "ChangeSound"),
            slider_row("Sensitivity", "Look speed", 240, "ChangeSensitivity", 2.0, 0.1),
            text("SensitivityValue", rect((0.5, 0), pivot=(0.5, 0), pos=(370, 252), size=(70, 60)), "0", 30, ACCENT, bold=True),
            # The whole row is the switch: a tap on its name flips it as well as one on the box.
            obj("Autofire", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 340), size=(820, 84)), image(CARD, PANEL_SPRITE),
                             {"type": "Toggle", "fields": {"graphic": P + "/Body/Autofire/Box/Check",
                                                           "onValueChanged": [action(MENU, "Setting", "AutoFireBtn")]}}], [
                text("Name", rect((0, 0.5), pivot=(0, 0.5), pos=(28, 0), size=(260, 60)), "Automatic fire", 30, TEXT, "MiddleLeft",
                     True, wrap=False),
                text("Hint", rect((0, 0.5), pivot=(0, 0.5), pos=(300, 0), size=(400, 60)), "Shoots when an enemy is in your sights",
                     20, MUTED, "MiddleLeft"),
                obj("Box", [rect((1, 0.5), pivot=(1, 0.5), pos=(-28, 0), size=(60, 60)), image("#0b0f15", PANEL_SPRITE, raycast=False)], [
                    obj("Check", [rect((0.5, 0.5), size=(52, 52)), image(ACCENT, {"sprite": "textures/check.png"}, raycast=False)])]),
            ]),
        ]),
    ])


def about_panel(diamonds, name, title, body):
    return obj(name, [full()], [
        header(name, title, [menu_action("ChangePanel", 0)], diamonds),
        obj("Card", [rect((0.5, 0.5), pos=(0, 48), size=(960, 520)), image(CARD, PANEL_SPRITE)], [
            text("Body", rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-80, -60)), body, 28, TEXT, "UpperLeft")]),
    ])


ABOUT = ("<b>Sortie</b>\n\nA first-person shooter for phones. Climb a ladder of 24 assault missions against "
         "soldiers who stand watch, patrol, hear and see you.\n\nMade by the Sortie team. Ads in this build are "
         "served by our own offline house network; no data leaves your phone.\n\n<color=#a9b3c1>Version 0.1</color>")
HOWTO = ("<b>Controls</b>\n\nLeft stick or WASD: move      Right side or mouse: look\n"
         "Fire button or left click: shoot      Aim button or right click: aim\n"
         "Grenade button or G: throw a grenade      Med kit: heal\n\n"
         "<b>Missions</b>\n\nPick a mission, choose your weapon in the loadout and press Start. "
         "Clear the required number of enemies to win XP and diamonds and unlock the next mission.")


def mode_panel(diamonds):
    P = "Canvas/Mode"
    modes = [("Assault", "24 missions"), ("Sniper", "10 missions"), ("Team Match", "5 v 5 bots")]
    mode_buttons = []
    for i, (title, sub) in enumerate(modes):
        mode_buttons.append(obj("Mode%d" % i, [rect((0, 0), pivot=(0, 0), pos=(40, 136 + i * 112), size=(300, 96)),
                                               image(CARD, BUTTON_SPRITE),
                                               {"type": "Button", "fields": {"onClick": [menu_action("ModesSelect", i)]}}], [
            obj("Border", [full(), image(ACCENT, BUTTON_SPRITE, raycast=False)], [
                obj("Inner", [rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-8, -8)), image(CARD_HI, BUTTON_SPRITE, raycast=False)])],
                active=False),
            text("Name", rect((0, 0), (1, 0), (0.5, 0), (0, 12), (-30, 44)), title, 32, TEXT, bold=True),
            text("Sub", rect((0, 0), (1, 0), (0.5, 0), (0, 54), (-30, 30)), sub, 22, MUTED),
        ]))
    def ladder(name, next_button, coin_icon, active=True):
        return obj(name, [rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (0, 0))], [
            # The list takes the room between the mode buttons and the details (wider on 20:9).
            obj("List", [rect((0, 0), (1, 1), (0, 0), (370, 116), (-370 - 350, -140), clip=True), image(PANEL, PANEL_SPRITE),
                         {"type": "ScrollView", "fields": {"content": "%s/%s/List/Content" % (P, name),
                                                           "verticalScrollbar": "%s/%s/List/Bar" % (P, name)}}], [
                obj("Content", [rect((0, 0), (1, 0), (0, 0), (0, 0), (-30, 0)),
                                {"type": "VerticalLayout", "fields": {"padding": [12, 12, 12, 12], "spacing": 10,
                                                                      "controlChildWidth": True, "fitContent": True}}]),
                obj("Bar", [rect((1, 0), (1, 1), (1, 0.5), (-4, 0), (18, -24)), image("#0b0f15", PANEL_SPRITE),
                            {"type": "Scrollbar", "fields": {"handleRect": "%s/%s/List/Bar/Handle" % (P, name)}}], [
                    obj("Handle", [rect((0, 0), (1, 0), (0.5, 0), (0, 0), (0, 60)), image(GREY, PANEL_SPRITE, raycast=False)])]),
            ]),
            obj("Details", [rect((1, 0), (1, 1), (1, 0), (-40, 116), (290, -140)), image(CARD, PANEL_SPRITE)], [
                text("Heading", rect((0, 0), (1, 0), (0.5, 0), (0, 16), (-32, 40)), "Objective", 26, ACCENT, bold=True),
                text("Objective", rect((0, 0), (1, 0), (0.5, 0), (0, 60), (-32, 150)), "", 26, TEXT, "UpperLeft"),
                text("XPTitle", rect((0, 0), pivot=(0, 0), pos=(18, 220), size=(120, 36)), "XP", 24, MUTED, "MiddleLeft"),
                text("XP", rect((1, 0), pivot=(1, 0), pos=(-18, 220), size=(140, 36)), "0", 28, TEXT, "MiddleRight", True),
                text("CoinsTitle", rect((0, 0), pivot=(0, 0), pos=(18, 262), size=(140, 36)), "Reward", 24, MUTED, "MiddleLeft"),
                obj("CoinIcon", [rect((1, 0), pivot=(1, 0), pos=(-118, 264), size=(32, 32)), picture(coin_icon)]),
                text("Coins", rect((1, 0), pivot=(1, 0), pos=(-18, 262), size=(96, 36)), "0", 28, ACCENT, "MiddleRight", True),
                next_button,
            ]),
        ], active)
    assault = ladder("AssaultPanel", button("Next", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -18), size=(250, 80)), "LOADOUT",
                                            ACCENT, [menu_action("LoadoutWeaponBtn")], 32, "#1a1200"),
                     "textures/icons/diamond.png")
    # The sniper ladder deploys straight away with the sniper rifle.
    sniper = ladder("SniperPanel", button("Start", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -18), size=(250, 80)), "DEPLOY",
                                          ACCENT, [menu_action("SniperStart")], 32, "#1a1200"),
                    "textures/icons/coin.png", active=False)
    def match_panel():
        with open(os.path.join(ROOT, "templates", "GameManager.json")) as f:
            manager = json.load(f)
        m = next(c for c in manager["components"] if c["type"] == "GamesManeger")["fields"]["TdmMatch"]
        body = ("You and four soldiers of your squad against five enemy bots in the Crossfire arena. "
                "Fallen bots come back at their base, and so do you.\n\n"
                "Every death of your side counts for the enemy: the first team to %d wins." % m["NoofEnemy"])
        return obj("MatchPanel", [rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (0, 0))], [
            obj("Card", [rect((0, 0), (1, 1), (0, 0), (370, 116), (-410, -140)), image(PANEL, PANEL_SPRITE)], [
                text("Title", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 24), size=(700, 60)), m["MatchName"], 40, TEXT, bold=True),
                text("Objective", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 84), size=(700, 40)), m["Objective"], 28, ACCENT),
                text("Body", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 140), size=(700, 150)), body, 25, MUTED, "UpperLeft"),
                button("Start", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -22), size=(250, 80)), "DEPLOY",
                       ACCENT, [menu_action("MatchStart")], 32, "#1a1200")])],
            active=False)
    return obj("Mode", [full()], [
        header("Mode", "Select Mission", [menu_action("ChangePanel", 0)], diamonds),
        assault, sniper, match_panel(),
    ] + mode_buttons)


def loadout_panel(diamonds):
    P = "Canvas/Loadout"
    stats, refs = stat_rows(P + "/Selected", 24, 236, 470)
    return obj("Loadout", [full()], [
        header("Loadout", "Loadout", [menu_action("ChangePanel", 4)], diamonds),
        obj("List", [rect((0, 0), (0, 1), (0, 0), (30, 116), (500, -136), clip=True), image(PANEL, PANEL_SPRITE),
                     {"type": "ScrollView", "fields": {"content": P + "/List/Content"}}], [
            obj("Content", [rect((0, 0), (1, 0), (0, 0), (0, 0), (0, 0)),
                            {"type": "VerticalLayout", "fields": {"padding": [14, 14, 14, 14], "spacing": 10,
                                                                  "controlChildWidth": True, "fitContent": True}}])]),
        obj("Selected", [rect((0, 0), (1, 1), (0, 0), (550, 116), (-580, -136)), image(CARD, PANEL_SPRITE)], [
            obj("Picture", [rect((0, 0), pivot=(0, 0), pos=(24, 20), size=(330, 150)), picture("textures/weapons/ranger_m4.png")]),
            text("Name", rect((0, 0), pivot=(0, 0), pos=(24, 178), size=(470, 48)), "", 34, TEXT, "MiddleLeft", True, wrap=False),
            obj("Grenades", [rect((1, 0), pivot=(1, 0), pos=(-24, 24), size=(150, 64)), image(CARD_HI, PANEL_SPRITE)], [
                obj("Icon", [rect((0, 0.5), pivot=(0, 0.5), pos=(8, 0), size=(44, 44)), picture("textures/icons/grenade.png")]),
                text("Count", rect((0, 0.5), pivot=(0, 0.5), pos=(56, 0), size=(50, 50)), "0", 28, TEXT, "MiddleLeft", True),
                button("Add", rect((1, 0.5), pivot=(1, 0.5), pos=(-6, 0), size=(44, 44)), "+", GREEN,
                       [action(MENU, "StoreScript", "LoadOutGrenadeBtn")], 30)]),
            obj("Health", [rect((1, 0), pivot=(1, 0), pos=(-24, 100), size=(150, 64)), image(CARD_HI, PANEL_SPRITE)], [
                obj("Icon", [rect((0, 0.5), pivot=(0, 0.5), pos=(8, 0), size=(44, 44)), picture("textures/icons/health.png")]),
                text("Count", rect((0, 0.5), pivot=(0, 0.5), pos=(56, 0), size=(50, 50)), "0", 28, TEXT, "MiddleLeft", True),
                button("Add", rect((1, 0.5), pivot=(1, 0.5), pos=(-6, 0), size=(44, 44)), "+", GREEN,
                       [action(MENU, "StoreScript", "LoadOutHealthBtn")], 30)]),
            button("Start", rect((1, 1), pivot=(1, 1), pos=(-24, -24), size=(150, 130)), "Start", ACCENT, [], 34, "#1a1200"),
        ] + stats),
    ]), refs


def store_panel(diamonds):
    P = "Canvas/Store"
    tabs = [("Assault", "AssaultBtn"), ("Sniper", "SniperBtn"), ("Grenades", "GrenadeBtn"), ("Health", "HealthBtn"),
            ("Free Rewards", "RewardsBtn")]
    tab_objects = []
    for i, (title, method) in enumerate(tabs):
        tab_objects.append(obj("Tab%d" % i, [rect((0, 0), pivot=(0, 0), pos=(30 + i * 178, 112), size=(168, 60)),
                                            image(CARD, BUTTON_SPRITE),
                                            {"type": "Button", "fields": {"onClick": [action(MENU, "StoreScript", method)]}}], [
            obj("Selected", [full(), image(ACCENT, BUTTON_SPRITE, raycast=False)], active=False),
            text("Label", full(), title, 24, TEXT, bold=True)]))
    def count_pill(name, icon):
        return obj(name, [rect((1, 0), pivot=(1, 0), pos=(-30, 112), size=(200, 60)), image(CARD, PANEL_SPRITE)], [
            # The count comes first: the store writes the first label under this object.
            text("Count", rect((1, 0.5), pivot=(1, 0.5), pos=(-12, 0), size=(60, 50)), "0", 30, TEXT, "MiddleRight", True),
            obj("Icon", [rect((0, 0.5), pivot=(0, 0.5), pos=(10, 0), size=(44, 44)), picture(icon)]),
            text("Owned", rect((0, 0.5), pivot=(0, 0.5), pos=(60, 0), size=(70, 50)), "Owned", 20, MUTED, "MiddleLeft")],
            active=False)
    def strip(name, content, active):
        return obj(name, [rect((0, 0), (1, 1), (0.5, 0), (0, 190), (-60, -210), clip=True),
                          {"type": "ScrollView", "fields": {"content": "%s/%s/%s" % (P, name, content), "horizontal": True,
                                                            "vertical": False}}], [
            obj(content, [rect((0, 0), (0, 1), (0, 0), (0, 0), (0, 0)),
                          {"type": "HorizontalLayout", "fields": {"padding": [0, 0, 0, 0], "spacing": 18,
                                                                  "childAlignment": "UpperLeft", "fitContent": True}}])],
            active)
    stats, refs = stat_rows(DIALOGS + "/StoreDetail/Card", 600, 150, 520)
    detail = obj("StoreDetail", [full()], [
        obj("Card", [rect((0.5, 0.5), pos=(0, 40), size=(1180, 560)), image(PANEL, PANEL_SPRITE)], [
            obj("View", [rect((0, 0), pivot=(0, 0), pos=(30, 30), size=(540, 420)), image(CARD, PANEL_SPRITE),
                         {"type": "ModelView", "fields": {"rotation": [-8, 200, 0], "spinSpeed": 30, "zoom": 1.0}}],
                [obj("Model", [])]),
            text("Name", rect((0, 0), pivot=(0, 0), pos=(600, 30), size=(540, 56)), "", 42, TEXT, "MiddleLeft", True, wrap=False),
            text("Class", rect((0, 0), pivot=(0, 0), pos=(600, 88), size=(540, 40)), "", 26, MUTED, "MiddleLeft"),
            button("Buy", rect((1, 1), pivot=(1, 1), pos=(-30, -30), size=(280, 80)), "0", GREEN, [], 32,
                   extra=[obj("Icon", [rect((0, 0.5), pivot=(0, 0.5), pos=(20, 0), size=(42, 42)), picture("textures/icons/diamond.png")])]),
            obj("Owned", [rect((1, 1), pivot=(1, 1), pos=(-30, -30), size=(280, 80)), image(GREY, BUTTON_SPRITE, raycast=False)], [
                text("Label", full(), "OWNED", 32, TEXT, bold=True)], active=False),
            button("Back", rect((0, 1), pivot=(0, 1), pos=(30, -30), size=(200, 64)), "Back", GREY,
                   [action(MENU, "StoreScript", "BackBtn")], 28),
        ] + stats)], active=False)
    detail_bg = obj("StoreDetailBG", [full(), image(DIM)], active=False)
    confirm = overlay("StoreConfirm", (620, 300), [
        text("Title", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 30), size=(560, 60)), "Confirm purchase", 38, TEXT, bold=True),
        text("Body", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 92), size=(560, 90)), "Spend your diamonds on this item?", 28, TEXT),
        button("Yes", rect((0.5, 1), pivot=(1, 1), pos=(-14, -30), size=(240, 76)), "Buy", GREEN, [], 32),
        button("No", rect((0.5, 1), pivot=(0, 1), pos=(14, -30), size=(240, 76)), "Cancel", GREY,
               [action(MENU, "StoreScript", "CloseConform")], 32),
    ])
    panel = obj("Store", [full()], [
        header("Store", "Store", [menu_action("ChangePanel", 0)], diamonds),
    ] + tab_objects + [
        count_pill("GrenadeCount", "textures/icons/grenade.png"),
        count_pill("HealthCount", "textures/icons/health.png"),
        strip("Weapons", "Rows", True),
        strip("Items", "Rows", False),
    ])
    # The detail view and the confirmation dim everything, the banner included.
    return panel, refs, [detail_bg, detail, confirm]


def main():
    cat = catalogue()
    diamonds = []
    loadout, loadout_refs = loadout_panel(diamonds)
    store, store_refs, store_dialogs = store_panel(diamonds)
    panels = [
        ("Main Screen", "Canvas/MainScreen", "mainScreen", main_screen(diamonds)),
        ("Settings", "Canvas/Settings", "Setting", settings_panel(diamonds)),
        ("About", "Canvas/About", "Aboutus", about_panel(diamonds, "About", "About", ABOUT)),
        ("How to Play", "Canvas/HowToPlay", "Aboutus", about_panel(diamonds, "HowToPlay", "How to Play", HOWTO)),
        ("Mode", "Canvas/Mode", "Mode", mode_panel(diamonds)),
        ("Loadout", "Canvas/Loadout", "Loadout", loadout),
        ("Store", "Canvas/Store", "Store", store),
    ]
    for i, p in enumerate(panels):
        if i:
            p[3]["active"] = False

    name_entry = overlay("EnterName", (680, 330), [
        text("Title", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 26), size=(600, 56)), "Choose your call sign", 38, TEXT, bold=True),
        # Enter confirms the name as OK does.
        obj("Field", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 110), size=(560, 76)), image(TEXT, BUTTON_SPRITE),
                      {"type": "TextInput", "fields": {"placeholder": "Tap to type a name", "characterLimit": 16,
                                                       "fontSize": 32, "onSubmit": [menu_action("EnterName")]}}]),
        button("OK", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -26), size=(260, 76)), "OK", ACCENT,
               [menu_action("EnterName")], 34, "#1a1200"),
    ])
    privacy = overlay("Privacy", (820, 470), [
        text("Title", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 26), size=(740, 56)), "Privacy notice", 38, TEXT, bold=True),
        text("Body", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 96), size=(740, 240)),
             "Sortie keeps your progress, settings and purchases on this device only. The ads you see come from our "
             "own offline house network: nothing about you is collected or sent anywhere.\n\nTap Accept to continue.",
             26, MUTED, "UpperLeft"),
        button("Accept", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -26), size=(260, 76)), "Accept", GREEN,
               [menu_action("ClosePrivacy")], 34),
    ])
    exit_panel = overlay("Exit", (620, 300), [
        text("Title", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 34), size=(560, 60)), "Leave Sortie?", 40, TEXT, bold=True),
        text("Body", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 100), size=(560, 50)), "Your progress is saved.", 26, MUTED),
        button("Yes", rect((0.5, 1), pivot=(1, 1), pos=(-14, -30), size=(240, 76)), "Quit", RED, [menu_action("Quit")], 32),
        button("No", rect((0.5, 1), pivot=(0, 1), pos=(14, -30), size=(240, 76)), "Stay", GREY, [menu_action("CloseExit")], 32),
    ])
    toast = obj("Message", [rect((0.5, 1), pivot=(0.5, 1), pos=(0, -40), size=(640, 76)), image("#000000d0", PANEL_SPRITE, raycast=False)],
                [text("Text", rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-40, 0)), "", 30, TEXT, bold=True)], active=False)
    loading = obj("Loading", [full(), image(BG)], [
        text("Text", rect((0.5, 0.5), size=(600, 80)), "Deploying...", 48, TEXT, bold=True),
        text("Hint", rect((0.5, 0.5), pos=(0, 70), size=(800, 50)), "Clear the area. Watch your corners.", 26, MUTED)],
        active=False)

    gain = obj("Gain", [rect((0, 0), pivot=(0.5, 0), size=(200, 48)),
                        label("+0", 34, "#5ee08a", "MiddleCenter", bold=True, wrap=False)], active=False)
    canvas = obj("Canvas", [{"type": "Canvas", "fields": {"referenceWidth": 1280, "referenceHeight": 720,
                                                          "matchWidthOrHeight": 1}}],
                 [obj("Background", [full(), image(BG, raycast=False)])] + [p[3] for p in panels])
    dialogs = obj(DIALOGS, [{"type": "Canvas", "fields": {"referenceWidth": 1280, "referenceHeight": 720,
                                                          "matchWidthOrHeight": 1, "sortOrder": 950}}],
                  store_dialogs + [name_entry, privacy, exit_panel, toast, gain, loading])

    def weapon(e, kind):
        return {"WeaponName": e["name"], "WeaponID": e["id"], "TextureID": e["id"], "Enum": kind,
                "Weapontype": e["label"], "WeaponModel": e["model"], "WeaponsImage": e["picture"], "Price": e["price"],
                "isLock": e["id"] != 0, "isEquiped": False, "Damage": e["stats"][0], "FireRate": e["stats"][1],
                "ReloadTime": e["stats"][2], "Range": e["stats"][3], "Accuracy": e["stats"][4], "Weight": e["stats"][5]}

    def item(name, kind, icon, price, count, logo="textures/icons/diamond.png"):
        return {"WeaponName": name, "storepanels": kind, "Image": icon, "Price": price, "Extra": 0, "CurrenyLogo": logo,
                "NoOfItem": count, "Discount": 0}

    G, H, D, C = ("textures/icons/%s.png" % k for k in ("grenade", "health", "diamond", "coin"))
    V = "textures/icons/video.png"
    loadout_fields = {"Weaponimage": "Canvas/Loadout/Selected/Picture", "weaponname": "Canvas/Loadout/Selected/Name",
                      "Loadding": DIALOGS + "/Loading", "NoOfGernade": "Canvas/Loadout/Selected/Grenades/Count",
                      "NoOFHealth": "Canvas/Loadout/Selected/Health/Count", "StartBtn": "Canvas/Loadout/Selected/Start",
                      "Assaultweapons": [weapon(e, "Assault") for e in cat["assault"]],
                      "Sniperweapons": [weapon(e, "Sniper") for e in cat["sniper"]]}
    loadout_fields.update(loadout_refs)
    S = "Canvas/Store"
    SD = DIALOGS + "/StoreDetail"
    store_fields = {
        "StoreWeaponBtn": "templates/menu/StoreWeaponRow.json", "ButtonsScrollviewLocation": S + "/Weapons/Rows",
        "weaponScrollview": S + "/Weapons", "GEneralScrollview": S + "/Items", "GrenadeText": S + "/GrenadeCount",
        "healthText": S + "/HealthCount", "SelectedImage": ["%s/Tab%d/Selected" % (S, i) for i in range(5)],
        "SubStorepanel": SD, "SubStoreBG": SD + "BG", "Weaponname": SD + "/Card/Name",
        "WeaponTypeTExt": SD + "/Card/Class", "BUyByCoinBtn": SD + "/Card/Buy", "ownedBtn": SD + "/Card/Owned",
        "WeaponSpawnloc": SD + "/Card/View/Model", "scaleChange": [0.7, 0.7, 0.7],
        "Conformpanel": DIALOGS + "/StoreConfirm", "yesBuy": DIALOGS + "/StoreConfirm/Card/Yes",
        "ConformText": DIALOGS + "/StoreConfirm/Card/Body",
        "StoreObjectBtn": "templates/menu/StoreItemRow.json", "ObjectButtonsScrollviewLocation": S + "/Items/Rows",
        "Grenade": [item("Frag Pair", "Gernade", G, 60, 3), item("Frag Belt", "Gernade", G, 140, 8),
                    item("Demolition Crate", "Gernade", G, 300, 20)],
        "Health": [item("Med Kit", "Health", H, 50, 2), item("Field Pack", "Health", H, 110, 5),
                   item("Surgeon's Case", "Health", H, 240, 12)],
        "Rewards": [
            {"rewardstype": "Health", "Grenade": [], "Health": [item("Free Med Kits", "Rewards", H, 0, 2, V)], "Daimonds": [], "Coins": []},
            {"rewardstype": "Grenade", "Grenade": [item("Free Grenades", "Rewards", G, 0, 2, V)], "Health": [], "Daimonds": [], "Coins": []},
            {"rewardstype": "Daimonds", "Grenade": [], "Health": [], "Daimonds": [item("Free Diamonds", "Rewards", D, 0, 50, V)], "Coins": []},
            {"rewardstype": "Coins", "Grenade": [], "Health": [], "Daimonds": [], "Coins": [item("Free Coins", "Rewards", C, 0, 100, V)]},
        ],
    }
    store_fields.update(store_refs)
    M = "Canvas/MainScreen/TopBar/Profile"
    menu_fields = {
        "Name": M + "/Name", "Level": M + "/Badge/Level", "RequiredScore": M + "/RequiredScore",
        "NumofScore": M + "/NumofScore", "Scoreslider": M + "/Score", "playername": DIALOGS + "/EnterName/Card/Field",
        "MissionButtons": "templates/menu/MissionButton.json",
        "AssultMissionButtonsLocation": "Canvas/Mode/AssaultPanel/List/Content",
        "AssaultmissionScrollview": "Canvas/Mode/AssaultPanel/List",
        "MsgTExt": DIALOGS + "/Message/Text", "MsgPanel": DIALOGS + "/Message", "EnterPlayerNAme": DIALOGS + "/EnterName",
        "GainPop": DIALOGS + "/Gain",
        "Daimonds": diamonds,
        "modesPanel": ["Canvas/Mode/AssaultPanel", "Canvas/Mode/SniperPanel", "Canvas/Mode/MatchPanel"],
        "modesBtnBorder": ["Canvas/Mode/Mode%d/Border" % i for i in range(3)],
        "Exitpanel": DIALOGS + "/Exit", "PrivacyPolicy": DIALOGS + "/Privacy",
        "assualtObjective": "Canvas/Mode/AssaultPanel/Details/Objective",
        "assualtCoinsText": "Canvas/Mode/AssaultPanel/Details/Coins",
        "assualtXPText": "Canvas/Mode/AssaultPanel/Details/XP",
        "SniperMissionButtonsLocation": "Canvas/Mode/SniperPanel/List/Content",
        "SnipermissionScrollview": "Canvas/Mode/SniperPanel/List",
        "SniperObjective": "Canvas/Mode/SniperPanel/Details/Objective",
        "SniperCoinsText": "Canvas/Mode/SniperPanel/Details/Coins",
        "SniperXPText": "Canvas/Mode/SniperPanel/Details/XP",
        "WeaponBtn": "templates/menu/LoadoutRow.json", "WeaponbtnLocation": "Canvas/Loadout/List/Content",
        "activeCanvases": [{"panelname": p[0], "Panels": p[1], "Pname": p[2]} for p in panels],
    }
    setting_fields = {"MusicSlider": "Canvas/Settings/Body/Music/Slider", "SoundsSlider": "Canvas/Settings/Body/Effects/Slider",
                      "ControlSlider": "Canvas/Settings/Body/Sensitivity/Slider",
                      "AutofireToggle": "Canvas/Settings/Body/Autofire",
                      "SencitivityText": "Canvas/Settings/Body/SensitivityValue"}
    clicks = ["confirm.wav", "click.wav", "purchase.wav", "page.wav", "error.wav"]
    sound_fields = {"audiosource": MENU + "/Clicks", "Music": MENU + "/Music",
                    "ButtonSounds": [{"SoundsType": "Sound%d" % (i + 1), "audio": "sounds/" + c} for i, c in enumerate(clicks)],
                    "BackGroundSounds": [{"SoundsType": "Sound1", "audio": "sounds/menu_music.ogg"}]}
    menu = obj(MENU, [{"type": "MainMenuUI", "fields": menu_fields}, {"type": "LoadOut", "fields": loadout_fields},
                      {"type": "StoreScript", "fields": store_fields}, {"type": "Setting", "fields": setting_fields},
                      {"type": "SoundManager", "fields": sound_fields}], [
        obj("Clicks", [{"type": "AudioSource", "fields": {"playOnEnable": False}}]),
        obj("Music", [{"type": "AudioSource", "fields": {"playOnEnable": False, "loop": True}}]),
    ])
    camera = {"name": "Main Camera", "tag": "MainCamera", "components": [
        {"type": "Camera", "fields": {"clear": "Color", "backgroundColor": BG}}, {"type": "AudioListener"}]}
    light = {"name": "Light", "rotation": [50, -30, 0], "components": [{"type": "Light"}]}
    scene = {"name": "MainMenu", "objects": [
        {"template": "templates/GameManager.json"}, {"template": "templates/AdsManager.json"},
        {"template": "templates/SaveNotice.json"},
        camera, light, menu, canvas, dialogs]}

    os.makedirs(os.path.join(ROOT, "templates", "menu"), exist_ok=True)
    for t in (mission_button(), store_weapon_row(), store_item_row(), loadout_row()):
        with open(os.path.join(ROOT, "templates", "menu", t["name"] + ".json"), "w") as f:
            json.dump(t, f, indent=1)
            f.write("\n")
    with open(os.path.join(ROOT, "scenes", "MainMenu.json"), "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
