#!/usr/bin/env python3
"""Screenshots of levels for the docs: runs the game's driver in an offscreen window on a
preview scene that holds one level and a camera at one of the level's authored views.

    tools/shoot_levels.py assault17:1:docs/level-day.png sniper02:1:docs/level-sniper.png:35

The preview uses a content folder of links to the real one; where the soldier templates
are not in the build yet it shows the soldier model in their place."""
import json, os, shutil, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
CONTENT = os.path.join(ROOT, "content")
GAME = os.environ.get("SORTIE_BIN", os.path.join(ROOT, "build", "release", "sortie"))


def preview_content(tmp, level):
    real = os.path.exists(os.path.join(CONTENT, "templates", "npc", "Rifleman.json"))
    for name in os.listdir(CONTENT):
        if name not in ("build.json", "templates", "scenes", "levels"):
            os.symlink(os.path.join(CONTENT, name), os.path.join(tmp, name))
    os.makedirs(os.path.join(tmp, "levels"))
    for name in os.listdir(os.path.join(CONTENT, "levels")):
        src = os.path.join(CONTENT, "levels", name)
        if real or not name.endswith(".lvl"):
            os.symlink(src, os.path.join(tmp, "levels", name))
            continue
        # Stand-in soldiers have no orders to take: keep where they stand and face.
        with open(src) as f, open(os.path.join(tmp, "levels", name), "w") as out:
            for line in f:
                w = line.split()
                if w and w[0] in ("spawner", "trigger"):
                    continue  # the kit's spawners and triggers come with the soldiers
                if w and w[0] == "npc":
                    keep = [t for t in w if "=" not in t or t.startswith(("yaw=", "name=", "group="))]
                    keep = [t for t in keep if not t.isalpha() or t in ("npc", w[1])]
                    line = " ".join(keep) + "\n"
                out.write(line)
    os.makedirs(os.path.join(tmp, "scenes"))
    os.makedirs(os.path.join(tmp, "templates"))
    for name in os.listdir(os.path.join(CONTENT, "templates")):
        if name != "npc":
            os.symlink(os.path.join(CONTENT, "templates", name), os.path.join(tmp, "templates", name))
    npc = os.path.join(CONTENT, "templates", "npc")
    if real:
        os.symlink(npc, os.path.join(tmp, "templates", "npc"))
    else:
        os.makedirs(os.path.join(tmp, "templates", "npc"))
        for n in ("Rifleman", "Hunter", "Sniper", "Heavy", "Ally"):
            model = "models/soldier_heavy.glb" if n == "Heavy" else "models/soldier_rifleman.glb"
            with open(os.path.join(tmp, "templates", "npc", n + ".json"), "w") as f:
                json.dump({"name": n, "components": [{"type": "ModelRenderer", "fields": {"model": model}}]}, f)
    scene = {"objects": [
        {"name": "Level", "components": [{"type": "LevelLoader", "fields": {"level": "levels/" + level + ".lvl"}}]},
        {"name": "Main Camera", "tag": "MainCamera", "components": [
            {"type": "Camera", "fields": {"fieldOfView": 60, "nearClip": 0.2, "farClip": 900}},
            {"type": "LevelView", "fields": {"view": 1}}]}]}
    if real:  # the soldiers look their registry up by this name
        scene["objects"].append({"name": "NPC Manager", "components": [{"type": "NPCRegistry"}]})
    with open(os.path.join(tmp, "scenes", "Preview.json"), "w") as f:
        json.dump(scene, f)
    with open(os.path.join(tmp, "build.json"), "w") as f:
        json.dump({"scenes": [{"name": "Preview", "file": "scenes/Preview.json"}]}, f)


def shoot(level, view, out, extra=(), fov=60):
    tmp = tempfile.mkdtemp(prefix="sortie-preview-")
    data = tempfile.mkdtemp(prefix="sortie-preview-data-")
    try:
        preview_content(tmp, level)
        cmds = [{"cmd": "step", "frames": 2},
                {"cmd": "call", "path": "//Main Camera", "component": "LevelView", "method": "Show", "args": [view]},
                {"cmd": "set", "path": "//Main Camera", "component": "Camera", "field": "fieldOfView", "value": fov},
                {"cmd": "step", "frames": 3},
                {"cmd": "screenshot", "file": os.path.abspath(out)}, {"cmd": "quit"}]
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
        args = [GAME, "--drive", "--content", tmp, "--data-dir", data, "--log", "/tmp/sortie-preview.log", "--set", "windowWidth=1600",
                "--set", "windowHeight=720"] + list(extra)
        r = subprocess.run(args, input="\n".join(json.dumps(c) for c in cmds) + "\n", capture_output=True, text=True,
                           env=env, timeout=120)
        print(level, view, out, r.stdout.strip().splitlines() if r.stdout else r.stderr[-400:])
    finally:
        shutil.rmtree(tmp)
        shutil.rmtree(data)


if __name__ == "__main__":
    extra = [a for a in sys.argv[1:] if a.startswith("--")]
    for arg in sys.argv[1:]:
        if arg.startswith("--"):
            continue
        parts = arg.split(":")  # level:view:file[:field of view]
        shoot(parts[0], int(parts[1]), parts[2], extra, float(parts[3]) if len(parts) > 3 else 60)
