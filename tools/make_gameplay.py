#!/usr/bin/env python3
"""Writes the gameplay scene (content/scenes/Gameplay.json): every mission level, the
player, the NPC registry, the touch controls with the HUD over them, and the pause,
settings, rating and results screens, in the menu's palette.

    python3 tools/make_gameplay.py

Deterministic output: re-running leaves git clean."""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from make_menu import (ACCENT, BG, BLUE, BUTTON_SPRITE, CARD, CARD_HI, DIM, GREEN, GREY, MUTED,  # noqa: E402
                       PANEL, PANEL_SPRITE, RED, TEXT, action, button, full, image, label, obj, picture, rect,
                       text, thumb)

from make_textures import coverage, png  # noqa: E402

import make_player  # noqa: E402
from make_weapons import SNIPER, slug  # noqa: E402

ROOT = os.path.join(os.path.dirname(__file__), "..", "content")
SRC = os.path.join(os.path.dirname(__file__), "..", "src")
ASSAULT_LEVELS = 24
SNIPER_LEVELS = 10
LM = "LevelManager"


def lm_action(method, argument=None, component="LevelManager"):
    return action(LM, component, method, argument)


# ---------------------------------------------------------------------------
# Levels: one root per mission, switched on by the mission manager.

def level_root(name, path):
    """The level's own root (its loader and player start), as the level files provide it."""
    root = path.replace(".lvl", ".json")
    if os.path.exists(os.path.join(ROOT, root)):
        return {"template": root, "name": name}
    return practice_level(name)


def practice_level(name):
    """A yard with a few crates, for as long as the mission's own level file is missing."""
    def box(n, pos, size, color, layer=0):
        # The collider on the piece, the cube drawn by a child scaled to its size.
        return {"name": n, "position": list(pos), "layer": layer, "components": [
            {"type": "BoxCollider", "fields": {"size": list(size)}}], "children": [
            {"name": "Look", "scale": list(size), "components": [
                {"type": "MeshRenderer", "fields": {"mesh": "primitive:cube", "material": {"color": color}}}]}]}
    pieces = [box("Ground", (0, -0.5, 0), (60, 1, 60), "#5b6b4a", 10)]
    for i, (x, z) in enumerate(((-6, 8), (5, 12), (-2, 20), (8, 24), (-9, 28))):
        pieces.append(box("Crate%d" % i, (x, 0.6, z), (1.6, 1.2, 1.6), "#8a6b3c"))
    return {"name": name, "active": False, "children": pieces + [{"name": "PlayerStart", "position": [0, 0.1, 0]}]}


def levels():
    assault = [level_root("Assault%02d" % (i + 1), "levels/assault%02d.lvl" % (i + 1)) for i in range(ASSAULT_LEVELS)]
    sniper = [level_root("Sniper%02d" % (i + 1), "levels/sniper%02d.lvl" % (i + 1)) for i in range(SNIPER_LEVELS)]
    return obj("Levels", [], assault), obj("SniperLevels", [], sniper)


# ---------------------------------------------------------------------------
# The sniper rifles: the sniper ladder puts them in the player's hands.

def sniper_rifles():
    rifles = []
    for i, entry in enumerate(SNIPER):
        r = make_player.weapon_entry(i, entry)
        f = r["components"][0]["fields"]
        # Built as the player's weapons are; they wait here until a sniper mission hands them over.
        for k in ("viewModel", "muzzleFlash"):
            f[k] = f[k].replace("Player/Weapons/", "SniperRifles/")
        f["spreadPerShot"], f["maxSpread"] = 0.2, 3.0
        rifles.append(r)
    return obj("SniperRifles", [], rifles, active=False)


# Panels and HUD parts that banners may cover keep clear of the banners that are up:
# the engine lays them out in the part of the screen no banner is over (shrunk if need be).
def safe(margin=12):
    return {"type": "SafeArea", "fields": {"margin": margin}}


# ---------------------------------------------------------------------------
# The HUD over the touch controls.

def mission_hud():
    """What the mission adds over the kit's HUD: the kills toward the objective and the
    objective line, the pause and med-kit buttons."""
    H = "MobCanvas/Mission"
    kills = obj("Kills", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 14), size=(220, 64)), safe(), image("#00000080", PANEL_SPRITE, raycast=False),
                          make_player.HIDE_IN_SCOPE], [
        text("Title", rect((0, 0), (1, 0), (0.5, 0), (0, 2), (0, 24)), "ENEMIES DOWN", 18, MUTED, bold=True),
        text("Count", rect((0, 0), (1, 0), (0.5, 0), (0, 24), (0, 38)), "0/0", 32, ACCENT, bold=True),
    ])
    objective = obj("Objective", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 92), size=(760, 56)), safe(), image("#000000b0", PANEL_SPRITE, raycast=False),
                                  make_player.HIDE_IN_SCOPE], [
        text("Text", rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-40, 0)), "", 28, TEXT, bold=True)])
    return obj("Mission", [full(), {"type": "MissionHud", "fields": {
        "Kills": H + "/Kills/Count", "Objective": H + "/Objective", "ObjectiveText": H + "/Objective/Text"}}],
        [kills, objective])


MISSION_HUD = "templates/mission/Hud.json"


def write_mission_hud():
    """The kit's HUD as missions and matches use it: their manager alone writes the grenade
    count (the stored one), so the kit's own writer of that label (the grenade weapon's
    count) is left unwired here."""
    with open(os.path.join(ROOT, "templates", "player", "Hud.json")) as f:
        hud = json.load(f)
    fields = next(c for c in hud["components"] if c["type"] == "PlayerHud")["fields"]
    fields.pop("grenadeText", None)
    # The health bar keeps to its corner beside a banner at the top (the match's).
    for child in hud["children"]:
        if child["name"] == "Health":
            child["components"].insert(1, safe())
    path = os.path.join(ROOT, MISSION_HUD)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(hud, f, indent=1)
        f.write("\n")


def corner_buttons(act):
    """The pause and med-kit buttons in the top right corner, clear of a banner there."""
    pause = button("Pause", thumb(rect((1, 0), pivot=(1, 0), pos=(-24, 18), size=(72, 64))), "II", GREY, [act("Pause")], 30)
    pause["components"].insert(1, safe())
    medkit = obj("HealthPack", [thumb(rect((1, 0), pivot=(1, 0), pos=(-112, 18), size=(112, 64))), safe(), image(GREEN, BUTTON_SPRITE),
                                {"type": "Button", "fields": {"onClick": [act("HealthIncrease")]}}], [
        obj("Icon", [rect((0, 0.5), pivot=(0, 0.5), pos=(8, 0), size=(40, 40)), picture("textures/icons/health.png")]),
        text("Count", rect((0, 0), (1, 1), (0, 0.5), (54, 0), (-60, 0)), "0", 28, TEXT, "MiddleLeft", True),
    ])
    return medkit, pause


def mob_canvas():
    medkit, pause = corner_buttons(lm_action)
    death, overlay = make_player.death_screen()
    return obj("MobCanvas", [{"type": "Canvas", "fields": {"referenceWidth": 1280, "referenceHeight": 720,
                                                            "matchWidthOrHeight": 1, "sortOrder": 0}},
                             {"type": "TouchControls"}, death],
               [{"template": MISSION_HUD}, {"template": "templates/player/Controls.json"},
                mission_hud(), medkit, pause, overlay])


# ---------------------------------------------------------------------------
# Screens over the play: pause, settings, rating prompt, results.

def card(name, size, children, components=(), active=False):
    return obj(name, [full(), image(DIM)] + list(components), [
        obj("Card", [rect((0.5, 0.5), size=size), safe(), image(PANEL, PANEL_SPRITE)], children)], active)


def pause_screen():
    return card("Pause", (520, 520), [
        text("Title", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 28), size=(440, 64)), "PAUSED", 48, TEXT, bold=True),
        button("Resume", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 116), size=(380, 78)), "Resume", ACCENT,
               [lm_action("Resume")], 34, "#1a1200"),
        button("Settings", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 210), size=(380, 78)), "Settings", BLUE,
               [lm_action("SettingPanel")], 32),
        button("Restart", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 304), size=(380, 78)), "Restart", GREY,
               [lm_action("Restart")], 32),
        button("Menu", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 398), size=(380, 78)), "Main Menu", RED,
               [lm_action("QuitToMenu")], 32),
    ], [{"type": "GamePause"}])


def settings_screen():
    P = "GameCanvas/Settings/Card"

    def slider_row(name, title, y, method, top=1.0, bottom=0.0):
        return obj(name, [rect((0.5, 0), pivot=(0.5, 0), pos=(0, y), size=(560, 80)), image(CARD, PANEL_SPRITE)], [
            text("Name", rect((0, 0.5), pivot=(0, 0.5), pos=(20, 0), size=(170, 60)), title, 28, TEXT, "MiddleLeft", True),
            obj("Slider", [rect((0, 0.5), pivot=(0, 0.5), pos=(204, 0), size=(250, 20)), image("#0b0f15", PANEL_SPRITE),
                           {"type": "Slider", "fields": {"minValue": bottom, "maxValue": top,
                                                         "fillRect": "%s/%s/Slider/Fill" % (P, name),
                                                         "handleRect": "%s/%s/Slider/Handle" % (P, name),
                                                         "onValueChanged": [action(LM, "Setting", method, dynamic=True)]}}], [
                obj("Fill", [rect((0, 0), (1, 1), (0, 0.5), (0, 0), (0, 0)), image(ACCENT, PANEL_SPRITE, raycast=False)]),
                obj("Handle", [rect((0, 0.5), size=(44, 44)), image(TEXT, {"sprite": "textures/knob.png"}, raycast=False)]),
            ]),
        ])
    return card("Settings", (600, 560), [
        text("Title", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 22), size=(540, 60)), "Settings", 42, TEXT, bold=True),
        slider_row("Music", "Music", 96, "ChangeBGVolume"),
        slider_row("Effects", "Effects", 186, "ChangeSound"),
        slider_row("Sensitivity", "Look speed", 276, "ChangeSensitivity", 2.0, 0.1),
        text("SensitivityValue", rect((0.5, 0), pivot=(0.5, 0), pos=(240, 286), size=(70, 60)), "0", 28, ACCENT, bold=True),
        obj("Autofire", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 366), size=(560, 80)), image(CARD, PANEL_SPRITE)], [
            text("Name", rect((0, 0.5), pivot=(0, 0.5), pos=(20, 0), size=(400, 60)), "Automatic fire", 28, TEXT, "MiddleLeft", True),
            obj("Toggle", [rect((1, 0.5), pivot=(1, 0.5), pos=(-24, 0), size=(60, 60)), image("#0b0f15", PANEL_SPRITE),
                           {"type": "Toggle", "fields": {"graphic": P + "/Autofire/Toggle/Check",
                                                         "onValueChanged": [action(LM, "Setting", "AutoFireBtn")]}}], [
                obj("Check", [rect((0.5, 0.5), size=(52, 52)), image(ACCENT, {"sprite": "textures/check.png"}, raycast=False)])]),
        ]),
        button("Close", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -22), size=(280, 72)), "Done", ACCENT,
               [lm_action("CloseSetting")], 32, "#1a1200"),
    ])


def rate_screen():
    return card("RateUs", (620, 340), [
        text("Title", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 28), size=(560, 60)), "Enjoying Sortie?", 40, TEXT, bold=True),
        text("Body", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 96), size=(540, 90)),
             "A rating in the store helps us bring you more missions.", 26, MUTED),
        button("Rate", rect((0.5, 1), pivot=(1, 1), pos=(-14, -28), size=(240, 76)), "Rate Us", GREEN, [lm_action("RateUS")], 32),
        button("Later", rect((0.5, 1), pivot=(0, 1), pos=(14, -28), size=(240, 76)), "Later", GREY, [lm_action("RateLater")], 32),
    ])


def results_screen():
    R = "GameCanvas/Results/Card"
    fields = {"MissionDetail": R + "/Outcome", "PlayerName": R + "/Profile/Name", "PLayerLevel": R + "/Profile/Badge/Level",
              "PlayerXp": R + "/Profile/Score", "TotalXP": R + "/Profile/Needed", "Xp": R + "/Rewards/Xp/Value",
              "Coins": R + "/Rewards/Coins/Value", "ScoreSlider": R + "/Profile/Bar", "TotalDaimonds": R + "/Balance/Amount",
              "NextBTn": R + "/Next", "Back": R + "/Back"}

    def reward(name, title, icon, x):
        return obj(name, [rect((0, 0), pivot=(0, 0), pos=(x, 0), size=(272, 96)), image(CARD, PANEL_SPRITE)], [
            text("Title", rect((0, 0), (1, 0), (0.5, 0), (0, 8), (-20, 30)), title, 22, MUTED, bold=True),
            obj("Icon", [rect((0, 0), pivot=(0, 0), pos=(60, 44), size=(40, 40)), picture(icon)]),
            text("Value", rect((0, 0), pivot=(0, 0), pos=(108, 40), size=(150, 48)), "0", 38, ACCENT, "MiddleLeft", True),
        ])
    return card("Results", (600, 600), [
        text("Outcome", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 26), size=(560, 70)), "", 52, TEXT, bold=True),
        obj("Rewards", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 120), size=(560, 96))], [
            reward("Xp", "XP EARNED", "textures/icons/star.png", 0),
            reward("Coins", "REWARD", "textures/icons/diamond.png", 288),
        ]),
        obj("Profile", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 240), size=(560, 110)), image(CARD, PANEL_SPRITE)], [
            obj("Badge", [rect((0, 0.5), pivot=(0, 0.5), pos=(16, 0), size=(76, 76)), image(ACCENT, PANEL_SPRITE, raycast=False)], [
                text("Level", full(), "1", 36, "#1a1200", bold=True)]),
            text("Name", rect((0, 0), pivot=(0, 0), pos=(110, 12), size=(430, 40)), "", 30, TEXT, "MiddleLeft", True),
            obj("Bar", [rect((0, 0), pivot=(0, 0), pos=(110, 64), size=(270, 16)), image("#0b0f15", PANEL_SPRITE),
                        {"type": "Slider", "fields": {"minValue": 0, "maxValue": 500, "interactable": False,
                                                      "fillRect": R + "/Profile/Bar/Fill"}}],
                [obj("Fill", [rect((0, 0), (1, 1), (0, 0.5), (0, 0), (0, 0)), image(GREEN, PANEL_SPRITE, raycast=False)])]),
            text("Score", rect((0, 0), pivot=(0, 0), pos=(388, 56), size=(70, 32)), "0", 24, TEXT, "MiddleRight"),
            text("Slash", rect((0, 0), pivot=(0, 0), pos=(458, 56), size=(16, 32)), "/", 24, MUTED),
            text("Needed", rect((0, 0), pivot=(0, 0), pos=(474, 56), size=(70, 32)), "0", 24, MUTED, "MiddleLeft"),
        ]),
        obj("Balance", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 368), size=(300, 56)), image(CARD, PANEL_SPRITE)], [
            obj("Icon", [rect((0, 0.5), pivot=(0, 0.5), pos=(14, 0), size=(38, 38)), picture("textures/icons/diamond.png")]),
            text("Amount", rect((0, 0), (1, 1), (0, 0.5), (62, 0), (-76, 0)), "0", 30, ACCENT, "MiddleLeft", True),
        ]),
        button("Back", rect((0.5, 1), pivot=(1, 1), pos=(-12, -28), size=(260, 80)), "Main Menu", GREY, [], 32),
        button("Next", rect((0.5, 1), pivot=(0, 1), pos=(12, -28), size=(260, 80)), "Next", ACCENT, [], 34, "#1a1200"),
    ], [{"type": "GameFinish", "fields": fields}])


def game_canvas():
    return obj("GameCanvas", [{"type": "Canvas", "fields": {"referenceWidth": 1280, "referenceHeight": 720,
                                                             "matchWidthOrHeight": 1, "sortOrder": 10}}],
               [pause_screen(), settings_screen(), results_screen(), rate_screen()])


# ---------------------------------------------------------------------------

def icons():
    def star(size):
        pts = []
        for k in range(10):
            r = size * (0.46 if k % 2 == 0 else 0.2)
            a = math.pi / 2 + k * math.pi / 5
            pts.append((size / 2 + r * math.cos(a), size / 2 - r * math.sin(a)))
        def inside(x, y):
            c = False
            for i in range(len(pts)):
                (ax, ay), (bx, by) = pts[i], pts[i - 1]
                if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                    c = not c
            return c
        return lambda x, y: (255, 255, 255, 255 if inside(x + 0.5, y + 0.5) else 0)

    def hit(size):
        # Four short strokes toward the centre, leaving it clear (the kit's HUD hit marker).
        def px(x, y):
            u, v = abs(x + 0.5 - size / 2), abs(y + 0.5 - size / 2)
            along = (u + v) / math.sqrt(2)
            across = abs(u - v) / math.sqrt(2)
            d = max(across - size * 0.05, size * 0.17 - along, along - size * 0.46)
            return (255, 255, 255, int(coverage(d) * 255))
        return px
    out = os.path.join(ROOT, "textures", "icons")
    png(os.path.join(out, "star.png"), 64, 64, star(64))
    png(os.path.join(out, "hit.png"), 64, 64, hit(64))


def main():
    icons()
    write_mission_hud()
    assault, sniper = levels()
    manager_fields = {
        "GameFinishpanel": "GameCanvas/Results",
        "Levels": ["Levels/%s" % l["name"] for l in assault["children"]],
        "PlayerPostion": ["Levels/%s/PlayerStart" % l["name"] for l in assault["children"]],
        "SniperLevels": ["SniperLevels/%s" % l["name"] for l in sniper["children"]],
        "SniperPostion": ["SniperLevels/%s/PlayerStart" % l["name"] for l in sniper["children"]],
        "Player": "Player",
        "PauseScreen": "GameCanvas/Pause", "SettingScreen": "GameCanvas/Settings", "RateUsScreen": "GameCanvas/RateUs",
        "TotalGrenade": "MobCanvas/Hud/Grenades/Count", "TotalHealth": "MobCanvas/HealthPack/Count",
        "MobCanvas": "MobCanvas",
        "SniperWeapons": ["SniperRifles/%s" % slug(e[0]) for e in SNIPER],
    }
    S = "GameCanvas/Settings/Card"
    setting_fields = {"MusicSlider": S + "/Music/Slider", "SoundsSlider": S + "/Effects/Slider",
                      "ControlSlider": S + "/Sensitivity/Slider", "AutofireToggle": S + "/Autofire/Toggle",
                      "SencitivityText": S + "/SensitivityValue"}
    manager = obj(LM, [{"type": "LevelManager", "fields": manager_fields}, {"type": "unlockWeapon"},
                       {"type": "Setting", "fields": setting_fields}])
    scene = {"name": "Gameplay", "objects": [
        {"template": "templates/GameManager.json"}, {"template": "templates/AdsManager.json"},
        {"template": "templates/SaveNotice.json"},
        {"name": "Light", "rotation": [50, -30, 0], "components": [{"type": "Light"}]},
        {"name": "Sky", "components": [{"type": "RenderSettings"}]},
        assault, sniper,
        {"template": "templates/player/Player.json", "name": "Player"},
        {"name": "NPC Manager", "components": [{"type": "NPCRegistry"}]
         if os.path.exists(os.path.join(SRC, "platform", "kit", "NPCRegistry.h")) else []},
        sniper_rifles(),
        *make_player.fight_effects(),
        make_player.AMMO_DROPS,
        manager, mob_canvas(), game_canvas(),
    ]}
    with open(os.path.join(ROOT, "scenes", "Gameplay.json"), "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
