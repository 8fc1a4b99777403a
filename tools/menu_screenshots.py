#!/usr/bin/env python3
"""Takes a screenshot of every menu panel, with the top banner up, at 16:9 and 20:9,
through the automation driver of a windowed run (SDL_VIDEODRIVER=offscreen works
without a display).

    python3 tools/menu_screenshots.py build/release/sortie /tmp/shots
"""
import json
import os
import subprocess
import sys
import tempfile

SHAPES = {"16x9": (1280, 720), "20x9": (1600, 720)}


def call(method, argument=None, component="MainMenuUI", path="Menu"):
    c = {"cmd": "call", "path": path, "component": component, "method": method}
    if argument is not None:
        c["args"] = [argument]
    return c


def shots():
    """(name, commands before the picture)."""
    return [
        ("first-run", []),
        ("privacy-accepted", [{"cmd": "click", "path": "Dialogs/Privacy/Card/Accept"}]),
        ("main", [{"cmd": "click", "path": "Dialogs/EnterName/Card/OK"}]),
        ("settings", [call("ChangePanel", 1)]),
        ("about", [call("ChangePanel", 2)]),
        ("howto", [call("ChangePanel", 3)]),
        ("mode", [call("ChangePanel", 4)]),
        ("loadout", [call("LoadoutWeaponBtn"), {"cmd": "step", "seconds": 0.5},
                     {"cmd": "call", "path": "//OfflineAds", "component": "OfflineAdScreen", "method": "Close"}]),
        ("loadout-forsale", [call("AssaultWeaponSelectBtn", 3, "LoadOut")]),
        ("store", [call("ChangePanel", 6)]),
        ("store-sniper", [call("SniperBtn", None, "StoreScript")]),
        ("store-grenades", [call("GrenadeBtn", None, "StoreScript")]),
        ("store-rewards", [call("RewardsBtn", None, "StoreScript")]),
        ("store-detail", [call("ChangePanel", 6), call("OpenAssaultWeapon", 4, "StoreScript")]),
        ("store-confirm", [call("Confirm", 4, "StoreScript") | {"args": [4, "Assault"]}]),
        ("exit", [call("CloseConform", None, "StoreScript"), call("BackBtn", None, "StoreScript"), call("ChangePanel", 0),
                  call("Exit")]),
    ]


def main():
    game, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    env = dict(os.environ)
    env.setdefault("SDL_VIDEODRIVER", "offscreen")
    for shape, (w, h) in SHAPES.items():
        data = tempfile.mkdtemp()
        lines = [{"cmd": "step", "seconds": 0.5}]
        for name, before in shots():
            lines += before
            lines += [{"cmd": "step", "seconds": 0.5},
                      {"cmd": "screenshot", "file": os.path.join(out, "%s-%s.png" % (name, shape))}]
        lines.append({"cmd": "quit"})
        p = subprocess.run([game, "--drive", "--scene", "MainMenu", "--data-dir", data, "--seed", "7",
                            "--set", "windowWidth=%d" % w, "--set", "windowHeight=%d" % h],
                           input="\n".join(json.dumps(l) for l in lines) + "\n", text=True, capture_output=True,
                           env=env, timeout=300)
        for line, answer in zip(lines, p.stdout.splitlines()):
            if '"ok":false' in answer:
                print("failed:", json.dumps(line), answer)
        if p.returncode:
            print(p.stderr[-2000:])
    print("written to", out)


if __name__ == "__main__":
    main()
