#!/usr/bin/env python3
"""Writes the soldier templates in content/templates/npc from one recipe, so the five
kinds share their rig (model, hit boxes, agent, sounds) and differ only where they should.

    python3 tools/make_npc_templates.py [content/templates/npc]
"""
import json
import math
import os
import struct
import sys

CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

S = "sounds/npc/"
ENEMY_VOICE = {
    "alertSnds": [S + "alert1.wav", S + "alert2.wav", S + "alert3.wav"],
    "tauntSnds": [S + "taunt1.wav", S + "taunt2.wav", S + "taunt3.wav", S + "taunt4.wav"],
}
STEPS = [S + "step1.wav", S + "step2.wav", S + "step3.wav", S + "step4.wav"]


# ---------------------------------------------------------------------------
# The soldier model's skeleton, read from its file (tools/make_soldiers.py writes it), so hit
# boxes and the muzzle hang from the bones they belong to and go where the body goes.

def read_glb(path):
    with open(path, "rb") as f:
        data = f.read()
    n = struct.unpack("<I", data[12:16])[0]
    doc = json.loads(data[20:20 + n])
    rest = data[20 + n:]
    binary = rest[8:8 + struct.unpack("<I", rest[:4])[0]]
    return doc, binary


def mat_mul(a, b):
    return [[sum(a[r][k] * b[k][c] for k in range(4)) for c in range(4)] for r in range(4)]


def trs(node):
    """A node's local matrix in our axes (glTF's X mirrored), rows of four."""
    x, y, z = node.get("translation", [0, 0, 0])
    qx, qy, qz, qw = node.get("rotation", [0, 0, 0, 1])
    qx, qy, qz, x = qx, -qy, -qz, -x  # mirrored
    r = [[1 - 2 * (qy * qy + qz * qz), 2 * (qx * qy - qz * qw), 2 * (qx * qz + qy * qw)],
         [2 * (qx * qy + qz * qw), 1 - 2 * (qx * qx + qz * qz), 2 * (qy * qz - qx * qw)],
         [2 * (qx * qz - qy * qw), 2 * (qy * qz + qx * qw), 1 - 2 * (qx * qx + qy * qy)]]
    return [r[0] + [x], r[1] + [y], r[2] + [z], [0, 0, 0, 1]], (qx, qy, qz, qw), (x, y, z)


def euler(q):
    """The engine's Euler angles (degrees: pitch about X, yaw about Y, roll about Z) of a quaternion."""
    qx, qy, qz, qw = q
    R = [[1 - 2 * (qy * qy + qz * qz), 2 * (qx * qy - qz * qw), 2 * (qx * qz + qy * qw)],
         [2 * (qx * qy + qz * qw), 1 - 2 * (qx * qx + qz * qz), 2 * (qy * qz - qx * qw)],
         [2 * (qx * qz - qy * qw), 2 * (qy * qz + qx * qw), 1 - 2 * (qx * qx + qy * qy)]]
    sp = max(-1.0, min(1.0, -R[1][2]))
    pitch = math.asin(sp)
    if abs(sp) < 0.9999:
        yaw, roll = math.atan2(R[0][2], R[2][2]), math.atan2(R[1][0], R[1][1])
    else:
        yaw, roll = math.atan2(-R[2][0], R[0][0]), 0.0
    return [round(math.degrees(a), 4) for a in (pitch, yaw, roll)]


def inverse_rigid(m):
    r = [[m[c][r] for c in range(3)] for r in range(3)]
    t = [-sum(r[i][k] * m[k][3] for k in range(3)) for i in range(3)]
    return [r[0] + [t[0]], r[1] + [t[1]], r[2] + [t[2]], [0, 0, 0, 1]]


def quat_of(m):
    """A rotation matrix's quaternion (x, y, z, w)."""
    t = m[0][0] + m[1][1] + m[2][2]
    if t > 0:
        s = math.sqrt(t + 1) * 2
        return ((m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s, s / 4)
    i = max(range(3), key=lambda k: m[k][k])
    j, k = (i + 1) % 3, (i + 2) % 3
    s = math.sqrt(1 + m[i][i] - m[j][j] - m[k][k]) * 2
    q = [0, 0, 0, 0]
    q[i] = s / 4
    q[j] = (m[j][i] + m[i][j]) / s
    q[k] = (m[k][i] + m[i][k]) / s
    q[3] = (m[k][j] - m[j][k]) / s
    return tuple(q)


class Skeleton:
    def __init__(self, model):
        doc, _ = read_glb(os.path.join(CONTENT, model))
        self.nodes = doc["nodes"]
        self.parent = {}
        for i, n in enumerate(self.nodes):
            for c in n.get("children", []):
                self.parent[c] = i
        self.index = {n.get("name"): i for i, n in enumerate(self.nodes)}

    def world(self, i):
        m = trs(self.nodes[i])[0]
        while i in self.parent:
            i = self.parent[i]
            m = mat_mul(trs(self.nodes[i])[0], m)
        return m

    def chain(self, bone):
        out = [self.index[bone]]
        while out[-1] in self.parent:
            out.append(self.parent[out[-1]])
        return list(reversed(out))

    def attach(self, bone, child, at):
        """`child` put at model point `at` (our axes, unturned), hung from `bone` through the
        file's tree of nodes: each with its rest place, so the renderer and animator find them."""
        w = self.world(self.index[bone])
        inv = inverse_rigid(w)
        local = [sum(inv[r][k] * v for k, v in enumerate(list(at) + [1])) for r in range(3)]
        child = dict(child, position=[round(v, 4) for v in local],
                     rotation=euler(quat_of([row[:3] for row in inv[:3]])))
        for i in reversed(self.chain(bone)):
            _, q, t = trs(self.nodes[i])
            child = {"name": self.nodes[i]["name"], "position": [round(v, 5) for v in t],
                     "rotation": euler(q), "children": [child]}
        return child


def merge(trees):
    """One tree of the chains that share their top nodes."""
    out = []
    for t in trees:
        same = next((o for o in out if o["name"] == t["name"] and "components" not in o and "components" not in t), None)
        if same:
            same["children"] = merge(same["children"] + t["children"])
        else:
            out.append(t)
    return out


# The muzzle in the weapon's rest place (our axes), per kind: where the flash shows.
MUZZLE = {"rifleman": (0.2, 0.94, 0.69), "sniper": (0.2, 0.935, 1.0), "heavy": (0.2, 0.94, 0.9),
          "hunter": (0.2, 0.93, 0.57)}


def soldier(name, layer, kind, side, ai, damage, attack, scale=1.0):
    model = "models/soldier_%s.glb" % kind
    skeleton = Skeleton(model)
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
           "muzzleFlash": root + "/Model/" + "/".join(skeleton.nodes[i]["name"] for i in skeleton.chain("Weapon")) + "/Muzzle"}
    atk.update(attack)

    def part(pname, kind, mult, bone, pos, collider):
        collider = dict(collider)
        collider["fields"]["affectsNavigation"] = False  # soldiers are not walls for the navmesh bake
        return skeleton.attach(bone, {"name": pname + "Hit", "layer": layer, "components": [
            collider, {"type": "BodyPart", "fields": {"part": kind, "damageMultiplier": mult}}]}, pos)

    heavy = kind == "heavy"
    bones = merge([
        skeleton.attach("Weapon", {"name": "Muzzle", "active": False, "scale": [0.14, 0.14, 0.14],
                                   "components": [{"type": "MeshRenderer", "fields": {
                                       "mesh": "primitive:sphere", "material": {"color": "#ffd27a", "unlit": True}}}]},
                        MUZZLE[kind]),
        # Hit boxes on the bones: they lie down, kneel and fall with the body.
        part("Head", "Head", 3.0, "Head", (0, 1.68, 0.01), {"type": "SphereCollider", "fields": {"radius": 0.15}}),
        part("Torso", "Torso", 1.0, "Spine", (0, 1.22, 0.0),
             {"type": "BoxCollider", "fields": {"size": [0.5 if heavy else 0.44, 0.58, 0.34 if heavy else 0.3]}}),
        part("Legs", "Limb", 0.65, "Hips", (0, 0.5, 0.0), {"type": "BoxCollider", "fields": {"size": [0.42, 0.92, 0.26]}}),
    ])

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
                # One skinned figure; the side is its uniform's palette.
                {"type": "ModelRenderer", "fields": {"model": model,
                                                     "materials": [{"texture": "textures/soldiers/%s.png" % side}]}},
                {"type": "Animator", "fields": {"controller": "animators/soldier.json",
                                                # the AI times its own footsteps and shots
                                                "sendEvents": False}}],
             "children": bones},
        ],
    }


KINDS = {
    "Rifleman": soldier("Rifleman", 13, "rifleman", "enemy", {}, {}, {}),
    "Hunter": soldier("Hunter", 13, "hunter", "enemy",
                      {"huntPlayer": True, "runSpeed": 5.2, "shootRange": 18, "tauntChance": 0.4, "shootStance": 1},
                      {"hitPoints": 90}, {"burstCount": 4, "spread": 4.0}),
    "Sniper": soldier("Sniper", 13, "sniper", "enemy",
                      {"standWatch": True, "shootRange": 60, "attackRange": 80, "listenRange": 40,
                       "shootAngle": 2, "delayShootTime": 0.8, "shotDuration": 1.6, "runSpeed": 4, "shootStance": 2},
                      {"hitPoints": 80},
                      {"damage": 16, "fireRate": 1.8, "burstCount": 1, "randomBurstExtra": 0, "spread": 0.6, "warningShots": 1,
                       "range": 200, "magazineSize": 5, "reloadTime": 3.2, "shotSnds": [S + "sniper1.wav"]}),
    "Heavy": soldier("Heavy", 13, "heavy", "enemy",
                     {"runSpeed": 3.2, "walkSpeed": 1.1, "speedAmt": 1.1, "shootRange": 20, "runStepTime": 0.4,
                      "walkStepTime": 0.6, "footStepVol": 0.6, "eyeHeight": 1.62},
                     {"hitPoints": 240, "painChance": 0.3},
                     {"damage": 3, "fireRate": 0.08, "burstCount": 6, "randomBurstExtra": 4, "spread": 6.5,
                      "magazineSize": 100, "reloadTime": 4.0, "shotSnds": [S + "heavy1.wav"]}),
    "Ally": soldier("Ally", 20, "rifleman", "ally",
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
