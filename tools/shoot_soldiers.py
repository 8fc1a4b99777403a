#!/usr/bin/env python3
"""Pictures of the soldiers for the docs and for checking the models: runs the game's driver
in an offscreen window on a preview scene of soldiers on a plain yard, each playing a state.

    tools/shoot_soldiers.py OUT.png [--camera x,y,z,pitch,yaw] [--at SECONDS]
        kind:side:state[:x,z,yaw] ...

kind: rifleman, sniper, heavy, hunter; side: enemy, ally, red, blue; state: what the soldier
is told, as the game tells it (animator parameters): one of ORDERS."""
import json, os, shutil, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
CONTENT = os.path.join(ROOT, "content")
GAME = os.environ.get("SORTIE_BIN", os.path.join(ROOT, "build", "release", "sortie"))


# What the game sets on the animator for each order.
ORDERS = {
    "Idle": [], "Walk": [("SetInteger", "AnimState", 1)], "Run": [("SetInteger", "AnimState", 2)],
    "Aim": [("SetBool", "Aiming", True)], "WalkAim": [("SetBool", "Aiming", True), ("SetInteger", "AnimState", 1)],
    "Shoot": [("SetInteger", "AnimState", 3), ("SetTrigger", "Attack")],
    "Crouch": [("SetInteger", "Stance", 1)], "CrouchAim": [("SetInteger", "Stance", 1), ("SetBool", "Aiming", True)],
    "CrouchWalk": [("SetInteger", "Stance", 1), ("SetInteger", "AnimState", 1)],
    "Prone": [("SetInteger", "Stance", 2)], "Crawl": [("SetInteger", "Stance", 2), ("SetInteger", "AnimState", 1)],
    "Reload": [("SetTrigger", "Reload")], "Throw": [("SetTrigger", "Throw")],
    "HitFront": [("SetTrigger", "HitFront")], "HitBack": [("SetTrigger", "HitBack")],
    "DieForward": [("SetInteger", "Death", 1)], "DieBackward": [("SetInteger", "Death", 2)],
    "DieCrumple": [("SetInteger", "Death", 3)],
}


def soldier(i, kind, side, x, z, yaw):
    return {"name": "S%d" % i, "position": [x, 0, z], "rotation": [0, yaw, 0], "components": [
        {"type": "ModelRenderer", "fields": {"model": "models/soldier_%s.glb" % kind,
                                             "materials": [{"texture": "textures/soldiers/%s.png" % side}]}},
        {"type": "Animator", "fields": {"controller": "animators/soldier.json", "sendEvents": False}}]}


def main():
    args = sys.argv[1:]
    out = args.pop(0)
    cam = [0, 1.5, -4, 8, 0]
    at = 1.0
    specs = []
    while args:
        a = args.pop(0)
        if a == "--camera":
            cam = [float(v) for v in args.pop(0).split(",")]
        elif a == "--at":
            at = float(args.pop(0))
        else:
            specs.append(a)
    objects = [
        {"name": "Light", "rotation": [50, -30, 0], "components": [{"type": "Light", "fields": {"intensity": 1.0}}]},
        {"name": "Sky", "components": [{"type": "RenderSettings"}]},
        {"name": "Ground", "scale": [40, 1, 40], "position": [0, -0.5, 0], "components": [
            {"type": "MeshRenderer", "fields": {"mesh": "primitive:cube", "material": {"color": "#8a8470"}}}]},
        {"name": "Main Camera", "tag": "MainCamera", "position": cam[:3], "rotation": [cam[3], cam[4], 0],
         "components": [{"type": "Camera", "fields": {"fieldOfView": 40, "nearClip": 0.1, "farClip": 300}}]},
    ]
    states = []
    for i, spec in enumerate(specs):
        p = spec.split(":")
        x, z, yaw = [float(v) for v in p[3].split(",")] if len(p) > 3 else (i * 1.0, 0, 180)
        objects.append(soldier(i, p[0], p[1], x, z, yaw))
        states.append(p[2])
    tmp = tempfile.mkdtemp(prefix="sortie-soldiers-")
    data = tempfile.mkdtemp(prefix="sortie-soldiers-data-")
    try:
        for name in os.listdir(CONTENT):
            if name not in ("build.json", "scenes"):
                os.symlink(os.path.join(CONTENT, name), os.path.join(tmp, name))
        os.makedirs(os.path.join(tmp, "scenes"))
        with open(os.path.join(tmp, "scenes", "Preview.json"), "w") as f:
            json.dump({"objects": objects}, f)
        with open(os.path.join(tmp, "build.json"), "w") as f:
            json.dump({"scenes": [{"name": "Preview", "file": "scenes/Preview.json"}]}, f)
        cmds = [{"cmd": "step", "frames": 1}]
        for i, s in enumerate(states):
            for method, *a in ORDERS[s]:
                cmds.append({"cmd": "call", "path": "//S%d" % i, "component": "Animator", "method": method, "args": a})
        cmds += [{"cmd": "step", "seconds": at}, {"cmd": "screenshot", "file": os.path.abspath(out)}, {"cmd": "quit"}]
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
        r = subprocess.run([GAME, "--drive", "--content", tmp, "--data-dir", data, "--log", "/tmp/sortie-soldiers.log",
                            "--set", "windowWidth=1280", "--set", "windowHeight=720"],
                           input="\n".join(json.dumps(c) for c in cmds) + "\n", capture_output=True, text=True,
                           env=env, timeout=180)
        bad = [l for l in r.stdout.splitlines() if '"ok":false' in l]
        print(out, "ok" if not bad and r.returncode == 0 else (bad or r.stderr[-600:]))
    finally:
        shutil.rmtree(tmp)
        shutil.rmtree(data)


if __name__ == "__main__":
    main()
