#!/usr/bin/env python3
"""Writes the bot match scene (content/scenes/BotMatch.json): the arena (its spawn anchor and
respawn point), the two teams of even bots with their spawners and lane routes, the match
player (its grenade in slot 32), the touch controls with the scoreboard over them, the
loading screen, and the pause, settings and results screens of the gameplay scene.

    python3 tools/make_botmatch.py

Deterministic output: re-running leaves git clean."""
import copy
import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from make_menu import (ACCENT, BG, BLUE, BUTTON_SPRITE, CARD, GREEN, GREY, MUTED, PANEL, PANEL_SPRITE, RED, TEXT,  # noqa: E402
                       action, button, full, image, obj, picture, rect, text)

import make_gameplay  # noqa: E402
import make_player  # noqa: E402

ROOT = os.path.join(os.path.dirname(__file__), "..", "content")
MM = "MatchManager"
ARENA = "levels/arena.lvl"
GRENADE_SLOT = 32
# Bots alive per team at a time, by lane: the flanks carry two, the middle one. The player
# is the fifth gun of its own side, so the player's team leaves the middle to the player.
LANES = (("Left", -1, 2), ("Centre", 0, 2), ("Right", 1, 2))
PLAYER_LANES = (("Left", -1, 2), ("Right", 1, 2))
RESPAWN_INTERVAL = 5.0  # seconds between two bots of one lane taking the field: a fallen bot is back after a few


def mm_action(method, argument=None):
    return action(MM, MM, method, argument)


def arena_points():
    """The arena's named points and team soldiers, as its level file places them."""
    points, teams = {}, {}
    with open(os.path.join(ROOT, ARENA)) as f:
        for line in f:
            words = line.split("#")[0].split()
            if len(words) >= 4 and words[0] == "point":
                yaw = 0.0
                for w in words[4:]:
                    if w.startswith("yaw="):
                        yaw = float(w[4:])
                points[words[1]] = (float(words[2]), float(words[3]), yaw)
            elif len(words) >= 4 and words[0] == "npc":
                group = next((w[6:] for w in words if w.startswith("group=")), None)
                if group:
                    teams.setdefault(group, []).append((float(words[2]), float(words[3])))
    return points, teams


# ---------------------------------------------------------------------------
# The match player and the bots.

def match_player():
    """The mission player with its grenade moved to slot 32, where the match looks for it."""
    with open(os.path.join(ROOT, "templates", "player", "Player.json")) as f:
        p = json.load(f)
    rig = next(c for c in p["children"] if c["name"] == "Weapons")
    weapons = next(c for c in rig["components"] if c["type"] == "PlayerWeapons")["fields"]
    order = [w for w in weapons["weaponOrder"]]
    grenade = order[weapons["grenadeSlot"]]
    order[weapons["grenadeSlot"]] = None
    while order and order[-1] is None:
        order.pop()
    order += [None] * (GRENADE_SLOT - len(order)) + [grenade]
    weapons["weaponOrder"] = order
    weapons["grenadeSlot"] = GRENADE_SLOT
    # In the match the player wears his team's blue, as his bots do.
    def dress(o):
        for c in o.get("components", []):
            if c["type"] == "ModelRenderer" and "soldier_" in c["fields"].get("model", ""):
                c["fields"]["materials"] = [{"texture": "textures/soldiers/blue.png"}]
        for ch in o.get("children", []):
            dress(ch)
    dress(p)
    return p


# Both teams' bots are the same soldier, so the player is what tips a match.
# They fight at the range the player's rifle does: bots that only shoot up close walk into
# the player's fire across the open middle and the match is one-sided.
BOT = {"NPCDamage": {"hitPoints": 200}, "NPCAttack": {"damage": 12, "spread": 1.8}, "NavAgent": {"speed": 5},
       "AI": {"runSpeed": 5, "attackRange": 55, "listenRange": 45, "shootRange": 40, "drawDebugGizmos": False}}


# The player outguns any bot, so the other side gets an edge of its own: it hits harder.
# Without it the allies and the enemy trade even and the player's own kills make every
# match a rout; with it the enemy scores steadily and a careless player loses.
ENEMY_EDGE = {"NPCAttack": {"damage": 18}, "NPCDamage": {"hitPoints": 380}}


def even(soldier, palette, edge=None):
    """The same soldier for both teams, in its team's uniform (the scoreboard's blue and red)."""
    for c in soldier["components"]:
        c.get("fields", {}).update(BOT.get(c["type"], {}))
        c.get("fields", {}).update((edge or {}).get(c["type"], {}))
    for child in soldier["children"]:
        for c in child.get("components", []):
            if c["type"] == "ModelRenderer":
                c["fields"]["materials"] = [{"texture": "textures/soldiers/%s.png" % palette}]
    return soldier


def ally_bot():
    """A soldier of the player's team: it leads with the player (its death counts for the
    player's side) and plays its lane rather than waiting for orders."""
    with open(os.path.join(ROOT, "templates", "npc", "Ally.json")) as f:
        a = json.load(f)
    ai = next(c for c in a["components"] if c["type"] == "AI")["fields"]
    ai.update({"leadPlayer": True, "followOnUse": False})
    return even(a, "blue")


def enemy_bot():
    with open(os.path.join(ROOT, "templates", "npc", "Rifleman.json")) as f:
        e = json.load(f)
    return even(e, "red", ENEMY_EDGE)


def route(side, lane):
    """Waypoints of one lane from the team's base into the other's (side -1 is the player's)."""
    x = 17.0 * lane
    zs = (-19, 0, 19, 31)
    xs = (x, x * 0.95, x, x * 0.9)
    return [(xs[i], zs[i] * -side) for i in range(len(zs))]


def team(name, side, template, points, centre, lanes=LANES):
    """A team of even bots (the arena's own soldiers, of unequal strength, stay switched
    off): one spawner per lane, each building its bots at the team's base and sending them
    down their lane, and bringing a fresh one in when one falls."""
    routes, spawners = [], []
    for lane, dx, alive in lanes:
        wp_name = "%sRoute%s" % (name, lane)
        wps = [obj("Waypoint%d" % (i + 1), []) for i in range(4)]
        for w, (x, z) in zip(wps, route(side, dx)):
            w["position"] = [round(x, 2), 0, round(z, 2)]
        routes.append(dict(obj(wp_name, [{"type": "WaypointGroup", "fields": {
            "wayPoints": ["%s/Routes/%s/Waypoint%d" % (name, wp_name, i + 1) for i in range(4)]}}], wps)))
        base = [p for p in points if (p[0] > 3) - (p[0] < -3) == dx] or [centre]
        spots = [dict(obj("Spot%d" % i, []), position=[x, 0, z], rotation=[0, 0 if side < 0 else 180, 0])
                 for i, (x, z) in enumerate(base)]
        spawners.append(obj(lane, [{"type": "NPCSpawner", "fields": {
            "npcTemplate": template, "spawnPoints": ["%s/%s/Spot%d" % (name, lane, i) for i in range(len(spots))],
            "totalToSpawn": 0, "maxAlive": alive, "spawnDelay": 0.2 + 0.4 * (dx + 1),
            "spawnInterval": RESPAWN_INTERVAL, "waypointGroup": "%s/Routes/%s" % (name, wp_name),
            "firstWaypoint": 1, "runToTarget": False}}], spots))
    return obj(name, [], [obj("Routes", [], routes)] + spawners, active=False)


# ---------------------------------------------------------------------------
# The HUD over the touch controls: the scoreboard, the match health bar, med kit and pause.

def scoreboard():
    H = "MobCanvas/Score"
    def side(name, caption, color, x, pivot):
        return obj(name, [rect((0.5, 0), pivot=(pivot, 0), pos=(x, 0), size=(110, 64))], [
            text("Caption", rect((0, 0), (1, 0), (0.5, 0), (0, 4), (0, 20)), caption, 16, color, bold=True),
            text("Count", rect((0, 0), (1, 0), (0.5, 0), (0, 22), (0, 40)), "0", 34, TEXT, bold=True)])
    return obj("Score", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 12), size=(340, 86)), make_gameplay.safe(),
                         image("#00000090", PANEL_SPRITE, raycast=False), make_player.HIDE_IN_SCOPE], [
        obj("Blue", [rect((0, 0), pivot=(0, 0), pos=(8, 8), size=(6, 56)), image(BLUE, raycast=False)]),
        obj("Red", [rect((1, 0), pivot=(1, 0), pos=(-8, 8), size=(6, 56)), image(RED, raycast=False)]),
        side("Team", "YOUR TEAM", "#7fb2ff", -46, 1),
        side("Enemy", "ENEMY", "#ff8a7f", 46, 0),
        obj("Target", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 6), size=(80, 60))], [
            text("Caption", rect((0, 0), (1, 0), (0.5, 0), (0, 0), (0, 20)), "TO WIN", 14, MUTED, bold=True),
            text("Count", rect((0, 0), (1, 0), (0.5, 0), (0, 18), (0, 40)), "0", 30, ACCENT, bold=True)]),
        obj("Health", [rect((0, 1), (1, 1), (0.5, 1), (0, -6), (-40, 8)), image("#0b0f15", PANEL_SPRITE, raycast=False),
                       {"type": "Slider", "fields": {"minValue": 0, "maxValue": 100, "value": 100, "interactable": False,
                                                     "fillRect": H + "/Health/Fill"}}],
            [obj("Fill", [rect((0, 0), (1, 1), (0, 0.5), (0, 0), (0, 0)), image(GREEN, PANEL_SPRITE, raycast=False)])]),
    ])


def mob_canvas():
    medkit, pause = make_gameplay.corner_buttons(mm_action)
    death, overlay = make_player.death_screen()
    return obj("MobCanvas", [{"type": "Canvas", "fields": {"referenceWidth": 1280, "referenceHeight": 720,
                                                            "matchWidthOrHeight": 1, "sortOrder": 0}},
                             {"type": "TouchControls"}, death],
               [{"template": make_gameplay.MISSION_HUD}, {"template": "templates/player/Controls.json"},
                scoreboard(), medkit, pause, overlay])


def loading_screen(match):
    return obj("Loading", [{"type": "Canvas", "fields": {"referenceWidth": 1280, "referenceHeight": 720,
                                                          "matchWidthOrHeight": 1, "sortOrder": 20}}], [
        obj("Background", [full(), image(BG)]),
        text("Mode", rect((0.5, 0.5), pivot=(0.5, 0.5), pos=(0, -120), size=(900, 40)), "BOT MATCH", 26, MUTED, bold=True),
        text("Title", rect((0.5, 0.5), pivot=(0.5, 0.5), pos=(0, -60), size=(900, 80)), match["MatchName"].upper(),
             60, TEXT, bold=True),
        text("Objective", rect((0.5, 0.5), pivot=(0.5, 0.5), pos=(0, 20), size=(900, 50)), match["Objective"], 30, ACCENT),
        obj("Teams", [rect((0.5, 0.5), pivot=(0.5, 0.5), pos=(0, 110), size=(620, 70))], [
            obj("Blue", [rect((0, 0), pivot=(0, 0), pos=(0, 0), size=(280, 70)), image(BLUE, PANEL_SPRITE)], [
                text("Label", full(), "YOUR SQUAD", 28, TEXT, bold=True)]),
            obj("Red", [rect((1, 0), pivot=(1, 0), pos=(0, 0), size=(280, 70)), image(RED, PANEL_SPRITE)], [
                text("Label", full(), "ENEMY SQUAD", 28, TEXT, bold=True)]),
        ]),
        text("Hint", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -60), size=(900, 40)),
             "You respawn at your base. Every fall of your side counts for the enemy.", 24, MUTED),
    ], active=False)


# ---------------------------------------------------------------------------
# The screens over the play, taken from the gameplay scene and pointed at the match manager.

def to_match(node):
    """The gameplay scene's screens call the mission manager: here they call the match's."""
    if isinstance(node, dict):
        if node.get("target") == make_gameplay.LM and node.get("component") == "LevelManager":
            node = dict(node, target=MM, component=MM)
        elif node.get("target") == make_gameplay.LM:
            node = dict(node, target=MM)
        return {k: to_match(v) for k, v in node.items()}
    if isinstance(node, list):
        return [to_match(v) for v in node]
    return node


def results_screen():
    r = to_match(make_gameplay.results_screen())
    card = r["children"][0]
    card["components"][0] = rect((0.5, 0.5), size=(600, 600))
    # The match's own headline and final score over the panel's outcome line; the rest moves down.
    moved = {"Rewards": 186, "Profile": 292, "Balance": 412}
    for child in card["children"]:
        if child["name"] == "Outcome":
            child["components"][0] = rect((0.5, 0), pivot=(0.5, 0), pos=(0, 84), size=(560, 36))
            child["components"][1]["fields"].update({"fontSize": 26, "color": MUTED})
        elif child["name"] in moved:
            child["components"][0]["fields"]["position"] = [0, moved[child["name"]]]
        elif child["name"] == "Next":
            child["components"][2]["fields"]["onClick"] = [mm_action("Restart")]
            child["children"][0]["components"][1]["fields"]["text"] = "<b>Play Again</b>"
    card["children"][:0] = [
        text("Headline", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 18), size=(560, 70)), "", 56, ACCENT, bold=True),
        text("FinalScore", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 122), size=(400, 56)), "", 44, TEXT, bold=True)]
    return r


def game_canvas():
    return obj("GameCanvas", [{"type": "Canvas", "fields": {"referenceWidth": 1280, "referenceHeight": 720,
                                                             "matchWidthOrHeight": 1, "sortOrder": 10}}],
               [to_match(make_gameplay.pause_screen()), to_match(make_gameplay.settings_screen()), results_screen()])


# ---------------------------------------------------------------------------

def write(path, data):
    full_path = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full_path), exist_ok=True)
    with open(full_path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main():
    with open(os.path.join(ROOT, "templates", "GameManager.json")) as f:
        manager_template = json.load(f)
    match = next(c for c in manager_template["components"] if c["type"] == "GamesManeger")["fields"]["TdmMatch"]
    points, teams = arena_points()
    write("templates/match/MatchPlayer.json", match_player())
    write("templates/match/AllyBot.json", ally_bot())
    write("templates/match/EnemyBot.json", enemy_bot())
    S = "GameCanvas/Settings/Card"
    R = "GameCanvas/Results/Card"
    manager_fields = {
        "GameFinishpanel": "GameCanvas/Results",
        "PauseScreen": "GameCanvas/Pause", "SettingScreen": "GameCanvas/Settings",
        "TotalGrenade": "MobCanvas/Hud/Grenades/Count", "TotalHealth": "MobCanvas/HealthPack/Count",
        "Player": "templates/match/MatchPlayer.json",
        "EnemyTeam": "EnemyTeam", "Playerteam": "Playerteam",
        "PlayerPostion": "Arena/PlayerSpawn", "RespawnPostion": "Arena/Respawn",
        "HeathSlider": "MobCanvas/Score/Health",
        "PlayerTeamkills": "MobCanvas/Score/Enemy/Count", "EnemyTeamkills": "MobCanvas/Score/Team/Count",
        "TotalKills": "MobCanvas/Score/Target/Count",
        "LoadingScreen": "Loading", "MobCanvas": "MobCanvas",
        "MatchOutcome": R + "/Headline", "FinalScore": R + "/FinalScore",
    }
    setting_fields = {"MusicSlider": S + "/Music/Slider", "SoundsSlider": S + "/Effects/Slider",
                      "ControlSlider": S + "/Sensitivity/Slider", "AutofireToggle": S + "/Autofire/Toggle",
                      "SencitivityText": S + "/SensitivityValue"}
    manager = obj(MM, [{"type": "MatchManager", "fields": manager_fields}, {"type": "unlockWeapon"},
                       {"type": "Setting", "fields": setting_fields}])
    scene = {"name": "BotMatch", "objects": [
        {"template": "templates/GameManager.json"}, {"template": "templates/AdsManager.json"},
        {"template": "templates/SaveNotice.json"},
        {"name": "Light", "rotation": [50, -30, 0], "components": [{"type": "Light"}]},
        {"name": "Sky", "components": [{"type": "RenderSettings"}]},
        {"template": "levels/arena.json", "active": True},
        {"name": "NPC Manager", "components": [{"type": "NPCRegistry"}]},
        team("Playerteam", -1, "templates/match/AllyBot.json", teams.get("PlayerTeam", []),
             points["AllySpawn"][:2], PLAYER_LANES),
        team("EnemyTeam", 1, "templates/match/EnemyBot.json", teams.get("EnemyTeam", []),
             points["EnemySpawn"][:2]),
        *make_gameplay.make_player.fight_effects(),
        make_player.AMMO_DROPS,
        manager, mob_canvas(), game_canvas(), loading_screen(match),
    ]}
    write("scenes/BotMatch.json", scene)


if __name__ == "__main__":
    main()
