#!/usr/bin/env python3
"""Writes the soldier templates in content/templates/npc from one recipe, so the five
kinds share their rig (model, hit boxes, agent, sounds) and differ only where they should.

    python3 tools/make_npc_templates.py [content/templates/npc]
"""
import json
import os
import sys

S = "sounds/npc/"
ENEMY_VOICE = {
    "alertSnds": [S + "alert1.wav", S + "alert2.wav", S + "alert3.wav"],
    "tauntSnds": [S + "taunt1.wav", S + "taunt2.wav", S + "taunt3.wav", S + "taunt4.wav"],
}
STEPS = [S + "step1.wav", S + "step2.wav", S + "step3.wav", S + "step4.wav"]


def soldier(name, layer, model, tint, ai, damage, attack, scale=1.0):
    root = name
    ai_fields = {
        "factionNum": 2,
        "objectWithAnims": root + "/Model",
        "eyeHeight": round(1.55 * scale, 3),
        "runSpeed": 4.5,
        "walkSpeed": 1.4,
        "speedAmt": 1.4,
        "walkStepTime": 0.52,
        "runStepTime": 0.32,
        "footStepVol": 0.45,
        "footSteps": STEPS,
        "shootRange": 22,
        "attackRange": 35,
        "listenRange": 35,
        "shootAngle": 6,
        "tauntChance": 0.25,
        "tauntDelay": 6,
        "drawDebugGizmos": True,
    }
    ai_fields.update(ENEMY_VOICE)
    ai_fields.update(ai)
    dmg = {"hitPoints": 100, "painSnds": [S + "pain1.wav", S + "pain2.wav"],
           "dieSnds": [S + "die1.wav", S + "die2.wav"], "removeBodyTime": 15}
    dmg.update(damage)
    # Tuned so that one rifleman in the open takes a player down in about 25 s, three in under 10.
    atk = {"damage": 4, "fireRate": 0.11, "burstCount": 3, "randomBurstExtra": 2, "spread": 3.5,
           "range": 120, "magazineSize": 30, "reloadTime": 2.4,
           "shotSnds": [S + "shot1.wav", S + "shot2.wav", S + "shot3.wav"], "reloadSnd": S + "reload.wav",
           "muzzleFlash": root + "/Model/Muzzle"}
    atk.update(attack)

    def part(pname, kind, mult, pos, collider):
        collider = dict(collider)
        collider["fields"]["affectsNavigation"] = False  # soldiers are not walls for the navmesh bake
        return {"name": pname, "layer": layer, "position": [round(v * scale, 3) for v in pos],
                "components": [collider, {"type": "BodyPart", "fields": {"part": kind, "damageMultiplier": mult}}]}

    return {
        "name": root,
        "layer": layer,
        "tag": "NPC",
        "components": [
            # One body: the hit boxes below are this soldier's, wherever a level puts it.
            {"type": "Body"},
            {"type": "NavAgent", "fields": {"speed": ai_fields["runSpeed"], "radius": 0.4, "height": round(1.8 * scale, 2),
                                            "angularSpeed": 540, "stoppingDistance": 0.2, "avoidance": "Medium"}},
            {"type": "NPCDamage", "fields": dmg},
            {"type": "NPCAttack", "fields": atk},
            {"type": "AI", "fields": ai_fields},
        ],
        "children": [
            {"name": "Model", "scale": [scale, scale, scale], "components": [
                {"type": "ModelRenderer", "fields": {"model": model, "tint": tint}},
                {"type": "Animator", "fields": {"controller": "animators/soldier.json", "model": model,
                                                                 # the AI times its own footsteps and shots
                                                                 "sendEvents": False}}],
             "children": [
                 {"name": "Muzzle", "active": False, "position": [-0.27, 1.45, 0.88], "scale": [0.14, 0.14, 0.14],
                  "components": [{"type": "MeshRenderer", "fields": {
                      "mesh": "primitive:sphere", "material": {"color": "#ffd27a", "unlit": True}}}]}]},
            part("Head", "Head", 3.0, [0, 1.66, 0], {"type": "SphereCollider", "fields": {"radius": 0.17}}),
            part("Torso", "Torso", 1.0, [0, 1.2, 0], {"type": "BoxCollider", "fields": {"size": [0.5, 0.76, 0.34]}}),
            part("Legs", "Limb", 0.65, [0, 0.46, 0], {"type": "BoxCollider", "fields": {"size": [0.42, 0.92, 0.28]}}),
        ],
    }


KINDS = {
    "Rifleman": soldier("Rifleman", 13, "models/soldier.gltf", "#c9c2a0", {}, {}, {}),
    "Hunter": soldier("Hunter", 13, "models/soldier.gltf", "#b07a66",
                      {"huntPlayer": True, "runSpeed": 5.2, "shootRange": 18, "tauntChance": 0.4},
                      {"hitPoints": 90}, {"burstCount": 4, "spread": 4.0}),
    "Sniper": soldier("Sniper", 13, "models/soldier.gltf", "#7d8a6a",
                      {"standWatch": True, "shootRange": 60, "attackRange": 80, "listenRange": 40,
                       "shootAngle": 2, "delayShootTime": 0.8, "shotDuration": 1.6, "runSpeed": 4},
                      {"hitPoints": 80},
                      {"damage": 16, "fireRate": 1.8, "burstCount": 1, "randomBurstExtra": 0, "spread": 0.6, "warningShots": 1,
                       "range": 200, "magazineSize": 5, "reloadTime": 3.2, "shotSnds": [S + "sniper1.wav"]}),
    "Heavy": soldier("Heavy", 13, "models/soldier_heavy.gltf", "#ffffff",
                     {"runSpeed": 3.2, "walkSpeed": 1.1, "speedAmt": 1.1, "shootRange": 20, "runStepTime": 0.4,
                      "walkStepTime": 0.6, "footStepVol": 0.6, "eyeHeight": 1.62},
                     {"hitPoints": 240, "painChance": 0.3},
                     {"damage": 3, "fireRate": 0.08, "burstCount": 6, "randomBurstExtra": 4, "spread": 6.5,
                      "magazineSize": 100, "reloadTime": 4.0, "shotSnds": [S + "heavy1.wav"]}),
    "Ally": soldier("Ally", 20, "models/soldier.gltf", "#d4f0b8",
                    {"factionNum": 1, "followOnUse": True, "ignoreFriendlyFire": True, "runSpeed": 5,
                     "shootRange": 25, "attackRange": 40, "alertSnds": [], "tauntSnds": [],
                     "stayFx1": S + "stay1.wav", "stayFx2": S + "stay2.wav",
                     "followFx1": S + "follow1.wav", "followFx2": S + "follow2.wav",
                     "moveToFx1": S + "move1.wav", "moveToFx2": S + "move2.wav",
                     "jokeFx": S + "joke1.wav", "jokeFx2": S + "joke2.wav"},
                    {"hitPoints": 150}, {"damage": 8, "spread": 2.5}),
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content", "templates", "npc")
    os.makedirs(out, exist_ok=True)
    for name, t in KINDS.items():
        with open(os.path.join(out, name + ".json"), "w") as f:
            json.dump(t, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
