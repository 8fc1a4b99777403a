#!/usr/bin/env python3
"""Writes the player's content: the player with its camera rig and weapons
(content/templates/player/Player.json), the thrown grenade (Grenade.json), the touch
controls with the HUD (Controls.json), and the practice scene (content/scenes/Sandbox.json).

    python3 tools/make_player.py

Weapon handling comes from the catalogue in tools/make_weapons.py, so the view models, the
missions' rifles and the store agree. Deterministic output: re-running leaves git clean."""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from make_menu import ACCENT, GREEN, GREY, RED, TEXT, full, image, obj, picture, rect, text, thumb  # noqa: E402
from make_weapons import ASSAULT, SNIPER, slug  # noqa: E402
from weapon_shapes import dims, muzzle_tip, sight_height  # noqa: E402

ROOT = os.path.join(os.path.dirname(__file__), "..", "content")

# Layers (src/platform/kit/Layers.h).
L_WEAPON_VIEW, L_BODY, L_GROUND, L_PLAYER, L_ENEMY, L_PROJECTILE = 8, 9, 10, 11, 13, 14
FIRST_PERSON_CULLING = ~((1 << L_WEAPON_VIEW) | (1 << L_BODY)) & 0xFFFFFFFF
GRENADE_SLOT = 16        # missions
MATCH_GRENADE_SLOT = 32  # the bot match
SOUNDS = "sounds/weapons/"
FLASH = {"color": "#ffd9a0", "texture": "textures/effects/star.png", "additive": True, "unlit": True,
         "castShadows": False}
VIEW_SCALE = 0.72  # view models a little under life size read better on a phone's screen

def signed(mask):
    return mask - (1 << 32) if mask >= 1 << 31 else mask


# Automatic fire's reach: where about half the rounds still land on a soldier (a body half
# a metre wide takes that share of a cone 0.64 m in radius), firing between hip and sights.
HALF_HIT_RADIUS = 0.64


def effective_range(hip, aim, rng):
    spread = (hip + aim) / 2
    return min(rng, int(round(HALF_HIT_RADIUS / math.tan(math.radians(spread / 2)))))


def weapon_entry(index, w):
    name = w.name
    damage, rate, reload_s, rng, accuracy, weight = w.stats
    tip, top, bore = muzzle_tip(name), sight_height(name), dims(name)["bz"]
    hip = round((100 - accuracy) / 11.0, 2)
    # A scope steadies the shot: what sits on its reticle is hit, out to the rifle's range.
    aim = round(hip * (0.03 if w.fov < 40 else 0.15), 3)
    s = slug(name)
    fields = {
        "weaponName": name, "kind": "Gun", "haveWeapon": index == 0,
        "bulletsPerClip": w.clip, "bulletsLeft": w.clip, "ammo": w.clip * 4, "maxAmmo": w.clip * 8,
        "damage": damage, "fireRate": rate, "semiAuto": w.semi, "range": rng,
        "effectiveRange": effective_range(hip, aim, rng),
        "hipSpread": hip, "aimSpread": aim, "moveSpread": round(1.5 + weight * 0.25, 2),
        "spreadPerShot": round(0.25 + damage / 140.0, 3), "maxSpread": round(hip * 2.6, 2),
        "recoilPitch": round(0.35 + damage / 70.0, 3), "recoilYaw": round(0.15 + damage / 220.0, 3),
        "zoomFov": w.fov, "fpZoomForTp": w.fov < 40, "scoped": w.fov < 40,
        "hipPosition": [0.13, -0.145, 0.3], "aimPosition": [0.0, -round(top * VIEW_SCALE, 4), 0.24],
        "sprintPosition": [0.1, -0.2, 0.24],
        "reloadTime": reload_s, "boltAction": bool(dims(name).get("bolt")),
        "magazineDrop": 0.3 if dims(name)["magk"] == "drum" else 0.22, "readyTime": round(0.3 + weight * 0.04, 2), "meleeDamage": 45,
        "viewModel": "Player/Weapons/%s/View" % s, "muzzleFlash": "Player/Weapons/%s/View/Muzzle" % s,
        "fireSound": SOUNDS + w.sound + ".wav", "reloadSound": SOUNDS + "reload.wav",
        "emptySound": SOUNDS + "empty.wav", "readySound": SOUNDS + "ready.wav",
        "shellSound": SOUNDS + "shell.wav", "meleeSound": SOUNDS + "swing.wav",
    }
    return {"name": s, "components": [
        {"type": "WeaponBehaviour", "fields": fields},
        {"type": "AudioSource", "fields": {"playOnEnable": False, "spatialBlend": 0}}],
        "children": [{"name": "View", "layer": L_WEAPON_VIEW, "position": [0.13, -0.145, 0.3],
                      "scale": [VIEW_SCALE] * 3, "children": [
            # The catalogue's models point their barrels along +X; the view looks along +Z.
            # Parts, so the reload can move the magazine and the hands and the shot the bolt.
            {"name": "Model", "layer": L_WEAPON_VIEW, "rotation": [0, 90, 0],
             "components": [{"type": "ModelRenderer", "fields": {"model": "models/weapons/%s.gltf" % s,
                                                                  "tint": [1.3, 1.3, 1.3, 1], "parts": True}}]},
            {"name": "Arms", "layer": L_WEAPON_VIEW, "rotation": [0, 90, 0],
             "components": [{"type": "ModelRenderer", "fields": {"model": "models/arms/%s.gltf" % s,
                                                                  "tint": [1.3, 1.3, 1.3, 1], "parts": True}}]},
            # The flash: a star facing the eye and two flames along the barrel, lit for a blink.
            {"name": "Muzzle", "layer": L_WEAPON_VIEW, "active": False, "position": [0, round(bore, 4), round(tip + 0.015, 3)],
             "scale": [0.15, 0.15, 0.15], "children": [
                 {"name": "Front", "layer": L_WEAPON_VIEW, "components": [{"type": "MeshRenderer", "fields": {
                     "mesh": "primitive:quad", "material": FLASH}}]},
                 {"name": "Left", "layer": L_WEAPON_VIEW, "position": [0, 0, 1.1], "rotation": [0, 90, 0],
                  "scale": [2.4, 1, 1], "components": [{"type": "MeshRenderer", "fields": {
                      "mesh": "primitive:quad", "material": FLASH}}]},
                 {"name": "Right", "layer": L_WEAPON_VIEW, "position": [0, 0, 1.1], "rotation": [0, -90, 0],
                  "scale": [2.4, 1, 1], "components": [{"type": "MeshRenderer", "fields": {
                      "mesh": "primitive:quad", "material": FLASH}}]}]},
        ]}]}


def fight_effects():
    """What every scene with a fight holds: bullet holes, and the pools of sparks, dust,
    tracers, casings and blasts."""
    return [
        {"name": "ImpactMarks", "components": [{"type": "ImpactMarks", "fields": {
            "markTexture": "textures/effects/hole.png", "markColor": [1, 1, 1, 0.95], "markSize": 0.1}}]},
        {"name": "Effects", "components": [{"type": "Effects", "fields": {
            "glowTexture": "textures/effects/glow.png", "smokeTexture": "textures/effects/puff.png",
            "viewLayer": L_WEAPON_VIEW}}]},
    ]


def grenade_entry():
    fields = {"weaponName": "Frag Grenade", "kind": "Grenade", "haveWeapon": True, "bulletsPerClip": 1,
              "bulletsLeft": 1, "ammo": 3, "maxAmmo": 9, "grenadeTemplate": "templates/player/Grenade.json",
              "throwSpeed": 16, "throwUp": 4, "throwTime": 0.8, "throwReleaseDelay": 0.3}
    return {"name": "Grenade", "components": [{"type": "WeaponBehaviour", "fields": fields}]}


def player(catalogue=ASSAULT, grenade_slot=GRENADE_SLOT):
    """The player; position i of its weapon order holds weapon number i of `catalogue`."""
    weapons = [weapon_entry(i, e) for i, e in enumerate(catalogue)]
    order = ["Player/Weapons/%s" % w["name"] for w in weapons]
    order += [None] * (grenade_slot - len(order)) + ["Player/Weapons/Grenade"]
    fps = {"name": "FPSPlayer", "layer": L_PLAYER, "tag": "Player", "components": [
        {"type": "CharacterMover", "fields": {"radius": 0.35, "height": 1.8, "center": [0, 0.9, 0],
                                              "stepOffset": 0.35, "slopeLimit": 50}},
        {"type": "Walker", "fields": {"leanObj": "Player/FPSPlayer/LeanPoint", "leanCol": "Player/FPSPlayer/LeanPoint",
                                      "mainObj": "Player"}},
        {"type": "PlayerCharacter", "fields": {"weaponObj": "Player/Weapons"}},
        {"type": "PlayerInput"},
        {"type": "IronSights"},
        {"type": "PlayerMover"},
        {"type": "WorldRecenter"},
        {"type": "AudioSource", "fields": {"playOnEnable": False}},
    ], "children": [
        {"name": "LeanPoint", "layer": L_PLAYER, "position": [0, 1.62, 0],
         "components": [{"type": "SphereCollider", "fields": {"radius": 0.22}}]},
    ]}
    body = {"name": "Body", "layer": L_BODY, "components": [
        {"type": "ModelRenderer", "fields": {"model": "models/soldier_rifleman.glb",
                                             "materials": [{"texture": "textures/soldiers/ally.png"}]}},
        {"type": "Animator", "fields": {"controller": "animators/soldier.json"}},
        {"type": "ThirdPersonCharacter", "fields": {
            "playerObj": "Player/FPSPlayer", "footsteps": [SOUNDS + "step1.wav", SOUNDS + "step2.wav"]}},
        {"type": "AudioSource", "fields": {"playOnEnable": False, "spatialBlend": 0}}]}
    pivot = {"name": "CameraPivot", "position": [0, 1.62, 0], "components": [
        {"type": "Look", "fields": {"playerObj": "Player/FPSPlayer"}},
        {"type": "CameraAnimation", "fields": {"playerObj": "Player/FPSPlayer"}}],
        "children": [{"name": "MainCamera", "tag": "MainCamera", "components": [
            {"type": "Camera", "fields": {"fieldOfView": 62, "nearClip": 0.05, "farClip": 600,
                                          "cullingMask": signed(FIRST_PERSON_CULLING)}},
            {"type": "AudioListener"},
            # The camera controller: follows the eyes in first person, orbits behind the shoulder in
            # third; pulled in by level geometry (layers 0 and 10), not by bodies walking past.
            {"type": "Animator"},
            {"type": "CameraControl", "fields": {"playerObj": "Player/FPSPlayer", "offset": [-0.55, 1.4],
                                                 "clipMask": (1 << 0) | (1 << L_GROUND)}}],
            "children": [{"name": "WeaponCamera", "components": [
                {"type": "Camera", "fields": {"fieldOfView": 56, "nearClip": 0.01, "farClip": 5, "depth": 1,
                                              "clear": "DepthOnly", "cullingMask": 1 << L_WEAPON_VIEW}}]},
                         # The shot's flash lights the hands and what is round the player for a blink.
                         {"name": "MuzzleLight", "position": [0.12, -0.1, 0.9], "components": [
                             {"type": "Light", "fields": {"type": "Point", "intensity": 0, "range": 7,
                                                          "color": [1, 0.72, 0.38, 1]}}]}]}]}
    rig = {"name": "Weapons", "components": [
        {"type": "PlayerWeapons", "fields": {"weaponOrder": order, "grenadeSlot": grenade_slot,
                                             "playerObj": "Player/FPSPlayer", "pickupSound": SOUNDS + "pickup.wav"}},
        {"type": "GunSway"}], "children": weapons + [grenade_entry()]}
    # The match manager switches the player's cameras off and on together: the world view, the
    # first-person rig it hangs from, and the weapon view.
    cameras = {"type": "PlayerCamera", "fields": {"MainCamer": "Player/CameraPivot/MainCamera",
                                                  "FpsCamer": "Player/CameraPivot",
                                                  "WeaponCamer": "Player/CameraPivot/MainCamera/WeaponCamera"}}
    # One body: the capsule and the lean collider are the player, wherever a scene puts it.
    return {"name": "Player", "components": [{"type": "Body"}, cameras], "children": [fps, body, pivot, rig]}


def magazine():
    """What a fallen soldier drops: a magazine lying on the ground (a little over life size,
    so it reads on a phone), brass showing at its lips."""
    return {"name": "Magazine", "components": [{"type": "AmmoPickup"}], "children": [
        {"name": "Body", "position": [0, 0.04, 0], "rotation": [0, 0, 8], "scale": [0.1, 0.06, 0.27], "components": [
            {"type": "MeshRenderer", "fields": {"mesh": "primitive:cube", "material": {"color": "#2b2f2a"}}}]},
        {"name": "Rounds", "position": [0, 0.05, 0.15], "scale": [0.07, 0.05, 0.05], "components": [
            {"type": "MeshRenderer", "fields": {"mesh": "primitive:cube", "material": {"color": "#d9a441"}}}]},
    ]}


def grenade():
    return {"name": "Grenade", "layer": L_PROJECTILE, "components": [
        {"type": "Body"},
        {"type": "SphereCollider", "fields": {"radius": 0.07, "bounciness": 0.35, "friction": 0.8}},
        {"type": "RigidBody", "fields": {"mass": 0.4, "drag": 0.25, "angularDrag": 2.5, "continuous": True}},
        {"type": "Grenade", "fields": {"fuseTime": 3, "radius": 7, "damage": 160, "minDamage": 10,
                                       "explosionSound": SOUNDS + "explosion.wav"}},
        {"type": "AudioSource", "fields": {"playOnEnable": False, "spatialBlend": 1, "maxDistance": 80,
                                           "rolloff": "Linear"}}],
        "children": [
            {"name": "Shell", "scale": [0.12, 0.14, 0.12], "components": [
                {"type": "MeshRenderer", "fields": {"mesh": "primitive:sphere", "material": {"color": "#3d4a2c"}}}]},
            {"name": "Pin", "position": [0, 0.08, 0], "scale": [0.03, 0.04, 0.03], "components": [
                {"type": "MeshRenderer", "fields": {"mesh": "primitive:cylinder", "material": {"color": "#9aa1a8"}}}]},
            {"name": "Blast", "active": False, "components": [
                {"type": "MeshRenderer", "fields": {"mesh": "primitive:sphere",
                                                    "material": {"color": [1.0, 0.62, 0.2, 0.7], "unlit": True,
                                                                 "transparent": True}}}]},
        ]}


# ---------------------------------------------------------------------------
# Touch controls: a floating stick on the left, the look area and thumb buttons on the right.
# Canvas units follow the height (720), so buttons keep their size from 16:9 to 20:9 and sit
# at the corners whatever the width.

ROUND = {"sprite": "textures/knob.png"}


def round_button(name, action, pos, size, caption, color, anchor=(1, 1), toggle=False, look=False, font=24):
    return obj(name, [thumb(rect(anchor, pivot=(0.5, 0.5), pos=pos, size=(size, size))), image(color, ROUND),
                      {"type": "TouchButton", "fields": {"action": action, "toggle": toggle, "lookWhileHeld": look}}], [
        text("Label", full(), caption, font, TEXT, bold=True)])


def controls():
    zone = obj("MoveZone", [rect((0, 0.3), (0.42, 1), (0.5, 0.5), (0, 0), (0, 0)), image("#00000000"),
                            {"type": "TouchStick", "fields": {"radius": 88, "base": "Controls/MoveZone/Base",
                                                              "knob": "Controls/MoveZone/Knob",
                                                              "restPosition": [190, 330]}}], [
        obj("Base", [rect((0, 0), pivot=(0.5, 0.5), pos=(190, 330), size=(200, 200)),
                     image("#ffffff40", ROUND, raycast=False)]),
        obj("Knob", [rect((0, 0), pivot=(0.5, 0.5), pos=(190, 330), size=(96, 96)),
                     image("#ffffffa0", ROUND, raycast=False)]),
    ])
    look = obj("LookArea", [rect((0.42, 0), (1, 1), (0.5, 0.5), (0, 0), (0, 0)), image("#00000000"),
                            {"type": "TouchLookArea"}])
    buttons = [
        round_button("Fire", "fire", (-140, -130), 160, "FIRE", RED, look=True, font=30),
        round_button("FireLeft", "fire", (120, -470), 104, "FIRE", RED, anchor=(0, 1), look=True),
        round_button("Aim", "aim", (-300, -92), 104, "AIM", GREY, toggle=True),
        round_button("Reload", "reload", (-420, -72), 84, "R", GREY),
        round_button("Crouch", "crouch", (-300, -202), 92, "CRCH", GREY, font=20),
        round_button("Prone", "prone", (-420, -180), 80, "PRN", GREY, font=20),
        round_button("Jump", "jump", (-130, -380), 104, "JUMP", GREY),
        round_button("Grenade", "grenade", (-265, -390), 90, "GRN", GREEN, font=22),
        round_button("Use", "use", (-395, -400), 84, "USE", GREY, font=22),
        round_button("LeanLeft", "leanLeft", (-330, 200), 80, "<", GREY, anchor=(1, 0), font=34),
        round_button("LeanRight", "leanRight", (-225, 200), 80, ">", GREY, anchor=(1, 0), font=34),
        obj("Switch", [thumb(rect((1, 1), pivot=(0.5, 0.5), pos=(-570, -62), size=(170, 68))),
                       image(GREY, {"sprite": "textures/button.png", "border": [18, 18, 18, 18]}),
                       {"type": "TouchButton", "fields": {"action": "nextWeapon"}}], [
            text("Label", full(), "SWITCH", 24, TEXT, bold=True)]),
    ]
    return obj("Controls", [full(), {"type": "TouchControls", "fields": {"controlsRoot": "Controls"}}],
               [look, zone] + buttons)


def hud():
    H = "Hud"
    cross = []
    for name, size in (("Top", (3, 12)), ("Bottom", (3, 12)), ("Left", (12, 3)), ("Right", (12, 3))):
        cross.append(obj(name, [rect((0.5, 0.5), size=size), image("#ffffffe6", raycast=False)]))
    crosshair = obj("Crosshair", [rect((0.5, 0.5), size=(2, 2))], cross + [
        obj("Dot", [rect((0.5, 0.5), size=(3, 3)), image("#ffffffe6", raycast=False)])])
    edge = lambda name, amin, amax, size: obj(name, [rect(amin, amax, (0.5, 0.5), (0, 0), size),
                                                     image("#e0302000", raycast=False)])
    health = obj("Health", [rect((0, 0), pivot=(0, 0), pos=(24, 18), size=(300, 44)),
                            image("#00000080", {"sprite": "textures/panel.png", "border": [20, 20, 20, 20]}, raycast=False)], [
        obj("Icon", [rect((0, 0.5), pivot=(0, 0.5), pos=(8, 0), size=(30, 30)), picture("textures/icons/health.png")]),
        obj("Back", [rect((0, 0.5), pivot=(0, 0.5), pos=(46, 0), size=(190, 14)), image("#0b0f15", raycast=False)]),
        obj("Fill", [rect((0, 0.5), pivot=(0, 0.5), pos=(46, 0), size=(190, 14)),
                     {"type": "Image", "fields": {"color": GREEN, "raycastTarget": False, "fill": "Horizontal"}}]),
        text("Value", rect((1, 0.5), pivot=(1, 0.5), pos=(-8, 0), size=(56, 36)), "100", 24, TEXT, "MiddleRight", True),
    ])
    ammo = text("Ammo", rect((1, 1), pivot=(1, 1), pos=(-24, -250), size=(240, 50)), "", 34, TEXT, "MiddleRight", True)
    # Faded out until rounds come in; its text is there from the start, so its first showing
    # mid-fight lays out nothing new.
    pickup = text("AmmoPickup", rect((1, 1), pivot=(1, 1), pos=(-24, -296), size=(160, 40)), "+30", 30, "#9be87000",
                  "MiddleRight", True)
    grenades = obj("Grenades", [rect((1, 1), pivot=(1, 1), pos=(-270, -250), size=(110, 50)), HIDE_IN_SCOPE], [
        obj("Icon", [rect((0, 0.5), pivot=(0, 0.5), pos=(0, 0), size=(40, 40)), picture("textures/icons/grenade.png")]),
        text("Count", rect((0, 0), (1, 1), (0, 0.5), (46, 0), (-46, 0)), "0", 30, TEXT, "MiddleLeft", True)])
    fields = {"crossTop": H + "/Crosshair/Top", "crossBottom": H + "/Crosshair/Bottom",
              "crossLeft": H + "/Crosshair/Left", "crossRight": H + "/Crosshair/Right",
              "hitMarker": H + "/HitMarker", "damageFlash": H + "/DamageFlash",
              "dirTop": H + "/DirTop", "dirBottom": H + "/DirBottom", "dirLeft": H + "/DirLeft",
              "dirRight": H + "/DirRight", "lowHealth": H + "/LowHealth", "healthFill": H + "/Health/Fill",
              "healthText": H + "/Health/Value", "ammoText": H + "/Ammo", "grenadeText": H + "/Grenades/Count",
              "scopeOverlay": H + "/Scope", "pickupText": H + "/AmmoPickup"}
    # The scope comes first: what stays readable (health, ammo, the hit marker, the red of a
    # hit) draws over it, and the rest steps aside while it is up.
    return obj("Hud", [full(), {"type": "PlayerHud", "fields": fields}], [
        scope_overlay(),
        ally_markers(H),
        obj("DamageFlash", [full(), image("#c0392b00", raycast=False)]),
        obj("LowHealth", [full(), image("#8e1b1000", {"sprite": "textures/shadow.png"}, raycast=False)]),
        edge("DirTop", (0.3, 0), (0.7, 0), (0, 26)), edge("DirBottom", (0.3, 1), (0.7, 1), (0, 26)),
        edge("DirLeft", (0, 0.3), (0, 0.7), (26, 0)), edge("DirRight", (1, 0.3), (1, 0.7), (26, 0)),
        crosshair,
        obj("HitMarker", [rect((0.5, 0.5), size=(34, 34)), image("#ffffff00", {"sprite": "textures/icons/hit.png"},
                                                                  raycast=False)]),
        health, ammo, pickup, grenades,
    ])


ALLY_MARKS = 8
ALLY_BLUE = "#62b8ffee"


def ally_markers(H):
    """A pool of small chevrons the HUD puts over the player's own soldiers."""
    marks = [obj("Mark", [rect((0, 0), pivot=(0.5, 1), size=(22, 16)),
                          image(ALLY_BLUE, {"sprite": "textures/icons/ally.png"}, raycast=False)], active=False)
             for _ in range(ALLY_MARKS)]
    paths = ["%s/AllyMarkers/Mark[%d]" % (H, i) for i in range(ALLY_MARKS)]
    return obj("AllyMarkers", [full(), {"type": "AllyMarkers", "fields": {"markers": paths}}], marks)


def ally_chevron(w=44, h=32):
    """Pixel function of the ally mark: a white chevron pointing down with a dark rim."""
    def inside(x, y, grow):
        # Two bars meeting at the bottom centre.
        u = (x + 0.5) / w - 0.5
        v = 1 - (y + 0.5) / h  # from the bottom: the point is at the bottom centre
        edge = abs(u) * 2 * 0.85
        return (v - 0.06 + grow) >= edge and (v - 0.36 - grow) <= edge and v <= 0.94 + grow
    def pixel(x, y):
        if inside(x, y, 0):
            return (255, 255, 255, 255)
        if inside(x, y, 0.09):
            return (10, 20, 40, 210)
        return (0, 0, 0, 0)
    return pixel


HIDE_IN_SCOPE = {"type": "HideInScope"}
# The magazines fallen soldiers leave behind, built with the scene.
AMMO_DROPS = {"name": "AmmoDrops", "components": [
    {"type": "AmmoDrops", "fields": {"magazine": "templates/player/Magazine.json"}}]}
SCOPE_WINDOW = 720  # the canvas is 720 high at every aspect: the circle spans the screen's height


def scope_overlay():
    """Looking through a scope: dark all round a clear circle as tall as the screen, fine
    cross hairs; the bars either side reach the screen's edges at any width."""
    dark = "#050607f2"
    half = SCOPE_WINDOW // 2
    return obj("Scope", [full()], [
        obj("Window", [rect((0.5, 0), (0.5, 1), (0.5, 0.5), (0, 0), (SCOPE_WINDOW, 0))], [
            obj("Ring", [full(), image("#000000ff", {"sprite": "textures/icons/scope.png"}, raycast=False)]),
            obj("H", [rect((0, 0.5), (1, 0.5), (0.5, 0.5), (0, 0), (0, 2)), image("#000000e0", raycast=False)]),
            obj("V", [rect((0.5, 0), (0.5, 1), (0.5, 0.5), (0, 0), (2, 0)), image("#000000e0", raycast=False)]),
        ]),
        obj("LeftBar", [rect((0, 0), (0.5, 1), (0, 0.5), (0, 0), (-half, 0)), image(dark, raycast=False)]),
        obj("RightBar", [rect((0.5, 0), (1, 1), (1, 0.5), (0, 0), (-half, 0)), image(dark, raycast=False)]),
    ], active=False)


def death_screen(canvas="MobCanvas"):
    """The player's death over the play: the component for the canvas and its overlay, which
    goes last among the canvas's children (the rest of them is hidden while it shows)."""
    D = canvas + "/Death"
    component = {"type": "DeathScreen", "fields": {"overlay": D, "fade": D, "caption": D + "/Caption"}}
    overlay = obj("Death", [full(), image("#00000000", raycast=True)], [
        text("Caption", rect((0.5, 0.5), pivot=(0.5, 0.5), pos=(0, -40), size=(900, 120)), "KILLED", 88,
             "#f2e6e0", bold=True)], active=False)
    return component, overlay


def mob_canvas(extra):
    death, overlay = death_screen()
    return obj("MobCanvas", [{"type": "Canvas", "fields": {"referenceWidth": 1280, "referenceHeight": 720,
                                                            "matchWidthOrHeight": 1}}, death],
               [{"template": "templates/player/Hud.json"}, {"template": "templates/player/Controls.json"}] + extra +
               [overlay])


# ---------------------------------------------------------------------------
# The practice yard: targets on the enemy layer, cover to lean from, a supply crate.

def box(name, pos, size, color, layer=0, tag=None, extra=(), rot=None):
    o = {"name": name, "position": list(pos), "layer": layer, "components": [
        {"type": "Body"}, {"type": "BoxCollider", "fields": {"size": list(size)}}] + list(extra), "children": [
        {"name": "Look", "layer": layer, "scale": list(size), "components": [
            {"type": "MeshRenderer", "fields": {"mesh": "primitive:cube", "material": {"color": color}}}]}]}
    if tag:
        o["tag"] = tag
    if rot:
        o["rotation"] = list(rot)
    return o


def target(name, pos, yaw=0):
    """A man-sized plate on a post: layer 13, so automatic fire takes it."""
    return {"name": name, "position": list(pos), "rotation": [0, yaw, 0], "layer": L_ENEMY, "components": [
        {"type": "Body"}, {"type": "BoxCollider", "fields": {"size": [0.55, 1.7, 0.12], "center": [0, 0.85, 0]}},
        {"type": "PracticeTarget"}], "children": [
        {"name": "Plate", "layer": L_ENEMY, "position": [0, 0.85, 0], "scale": [0.55, 1.7, 0.1], "components": [
            {"type": "MeshRenderer", "fields": {"mesh": "primitive:cube", "material": {"color": "#c8a25a"}}}]},
        {"name": "Head", "layer": L_ENEMY, "position": [0, 1.5, -0.06], "scale": [0.26, 0.26, 0.02], "components": [
            {"type": "MeshRenderer", "fields": {"mesh": "primitive:cube", "material": {"color": "#b03a2e"}}}]},
    ]}


def soldiers():
    """The yard's opposition: two riflemen and a heavy watching the far end, a patrol that
    keeps coming along a route, and one of our own beside the start who takes orders."""
    def npc(kind, name, pos, yaw):
        return {"template": "templates/npc/%s.json" % kind, "name": name, "position": list(pos), "rotation": [0, yaw, 0]}
    route = {"name": "PatrolRoute", "components": [{"type": "WaypointGroup"}], "children": [
        {"name": "WP%d" % i, "position": list(p)} for i, p in enumerate(((-20, 0, 24), (-8, 0, 27), (8, 0, 27), (20, 0, 24)))]}
    spawner = {"name": "PatrolSpawner", "position": [-24, 0, 38], "components": [{"type": "NPCSpawner", "fields": {
        "npcTemplate": "templates/npc/Rifleman.json", "waypointGroup": "Level/PatrolRoute", "totalToSpawn": 0,
        "maxAlive": 2, "spawnDelay": 4, "spawnInterval": 10}}]}
    return [npc("Rifleman", "Rifleman1", (-6, 0, 30), 180), npc("Rifleman", "Rifleman2", (6, 0, 32), 190),
            npc("Heavy", "Heavy", (0, 0, 40), 180), npc("Ally", "Ally", (2.5, 0, -2), 0), route, spawner]


def sandbox():
    ground = box("Ground", (0, -0.5, 10), (70, 1, 70), "#5d6b4c", L_GROUND)
    walls = [box("WallN", (0, 2, 45), (70, 5, 1), "#6f7479"), box("WallS", (0, 2, -25), (70, 5, 1), "#6f7479"),
             box("WallE", (35, 2, 10), (1, 5, 70), "#6f7479"), box("WallW", (-35, 2, 10), (1, 5, 70), "#6f7479")]
    cover = [
        box("CoverLow", (-3, 0.5, 6), (3, 1.0, 0.5), "#7d6a4f"),          # crouch behind it
        box("CoverTall", (3.5, 1.1, 7), (1.2, 2.2, 1.2), "#7a7f86"),      # lean out left or right
        box("CoverWall", (-8, 1.25, 12), (4, 2.5, 0.4), "#7a7f86"),
        box("Crate1", (7, 0.6, 14), (1.2, 1.2, 1.2), "#8a6b3c"),
        box("Crate2", (7.6, 1.8, 14.2), (1.0, 1.0, 1.0), "#8a6b3c"),
        box("Ramp", (-12, 0.9, 2), (3, 0.3, 6), "#6a6f74", rot=(-17, 0, 0)),
        box("Ledge", (-12, 1.8, 7), (3, 0.3, 4), "#6a6f74"),              # fall from it
        box("Tower", (12, 2.4, -4), (3, 0.3, 3), "#6a6f74"),
        box("TowerLeg", (12, 1.1, -4), (0.4, 2.2, 0.4), "#55595e"),
        box("NoMarkPanel", (-3, 1.5, 18), (3, 3, 0.2), "#39424d", tag="NoHitMark"),
    ]
    targets = [target("Target%d" % i, p, y) for i, (p, y) in enumerate(
        (((0, 0, 16), 0), ((-5, 0, 22), 10), ((5, 0, 26), -10), ((0, 0, 34), 0), ((10, 0, 20), -30),
         ((-14, 0, 28), 20)))]
    crate = box("SupplyCrate", (-2, 0.4, 2.5), (1.0, 0.8, 0.7), "#2e5d34",
                extra=[{"type": "SupplyCrate", "fields": {"grenades": 3, "maxGrenades": 9, "grantWeapons": True}}])
    crate["children"].append({"name": "Label", "position": [0, 0.41, 0], "scale": [0.6, 0.02, 0.3], "components": [
        {"type": "MeshRenderer", "fields": {"mesh": "primitive:cube", "material": {"color": "#d9c27a"}}}]})
    level = obj("Level", [], [ground] + walls + cover + targets + [crate] + [
        {"name": "NpcSpots", "children": [{"name": "Spot%d" % i, "position": list(p)} for i, p in
                                          enumerate(((-6, 0, 30), (6, 0, 32), (0, 0, 40)))]}] + soldiers())
    paused = obj("Paused", [full(), image([0, 0, 0, 0.55], raycast=False)], [
        text("Title", rect((0.5, 0.5), size=(600, 100)), "PAUSED", 56, TEXT, bold=True)], active=False)
    pause_btn = obj("Pause", [thumb(rect((1, 0), pivot=(0.5, 0.5), pos=(-60, 50), size=(72, 72))), image(GREY, ROUND),
                              {"type": "TouchButton", "fields": {"action": "pause"}}], [
        text("Label", full(), "II", 30, TEXT, bold=True)])
    med = obj("HealthPack", [thumb(rect((1, 0), pivot=(0.5, 0.5), pos=(-150, 50), size=(72, 72))), image(GREEN, ROUND),
                             {"type": "TouchButton", "fields": {"action": "healthPack"}}], [
        text("Label", full(), "+", 40, TEXT, bold=True)])
    canvas = mob_canvas([pause_btn, med, paused])
    # Faded with the rest of the controls; with no mission manager here it pauses the yard itself.
    canvas["components"].append({"type": "TouchControls", "fields": {"handlePause": True,
                                                                      "pausedPanel": "MobCanvas/Paused"}})
    scene = {"name": "Sandbox", "objects": [
        {"name": "Light", "rotation": [50, -30, 0], "components": [{"type": "Light"}]},
        {"name": "Sky", "components": [{"type": "RenderSettings"}]},
        *fight_effects(),
        AMMO_DROPS,
        {"name": "Referee", "components": [{"type": "PracticeYard", "fields": {"startPoint": "Start"}}]},
        {"name": "Start", "position": [0, 0.05, 0]},
        {"name": "NPC Manager", "components": [{"type": "NPCRegistry"}]},
        level,
        {"template": "templates/player/Player.json", "name": "Player", "position": [0, 0.05, 0]},
        canvas,
    ]}
    return scene


def scope_ring(size=256):
    """Pixel function of a square picture: clear inside a circle, opaque outside, soft edge."""
    c = (size - 1) / 2.0

    def pixel(x, y):
        d = math.hypot(x - c, y - c) / c
        a = 0 if d < 0.94 else 255 if d > 0.99 else int((d - 0.94) / 0.05 * 255)
        return (0, 0, 0, a)
    return pixel


def write(path, data):
    full_path = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full_path), exist_ok=True)
    with open(full_path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main():
    from make_textures import png
    png(os.path.join(ROOT, "textures", "icons", "scope.png"), 256, 256, scope_ring())
    png(os.path.join(ROOT, "textures", "icons", "ally.png"), 44, 32, ally_chevron())
    write("templates/player/Player.json", player())
    write("templates/player/PlayerSniper.json", player(SNIPER))
    write("templates/player/PlayerMatch.json", player(ASSAULT, MATCH_GRENADE_SLOT))
    write("templates/player/Grenade.json", grenade())
    write("templates/player/Magazine.json", magazine())
    write("templates/player/Controls.json", controls())
    write("templates/player/Hud.json", hud())
    write("scenes/Sandbox.json", sandbox())


if __name__ == "__main__":
    main()
