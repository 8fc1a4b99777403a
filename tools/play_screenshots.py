#!/usr/bin/env python3
"""Takes screenshots of the screens over the play with their banners up (pause, its
settings, the results, the Team Match HUD and its results) at 16:9 and 20:9, through
the automation driver of a windowed run (SDL_VIDEODRIVER=offscreen works without a display).

    python3 tools/play_screenshots.py build/release/sortie /tmp/shots
"""
import json
import os
import subprocess
import sys
import tempfile

SHAPES = {"16x9": (1280, 720), "20x9": (1600, 720)}
CLOSE_AD = {"cmd": "call", "path": "//OfflineAds", "component": "OfflineAdScreen", "method": "Close"}


def call(path, component, method, *args):
    return {"cmd": "call", "path": path, "component": component, "method": method, "args": list(args)}


def step(seconds):
    # In frames: a paused game's clock stands still, and a step in seconds would run none.
    return {"cmd": "step", "frames": max(1, int(round(seconds * 60)))}


def mission():
    lm = lambda method: call("LevelManager", "LevelManager", method)  # noqa: E731
    return ["--scene", "Gameplay", "--mission", "3"], [
        ("pause", [step(2), lm("Pause"), step(0.2), CLOSE_AD]),
        ("pause-settings", [lm("SettingPanel")]),
        ("results", [lm("CloseSetting"), lm("Resume"), step(0.5), lm("WinScoreData"), step(0.2), CLOSE_AD]),
    ]


def match():
    mm = lambda method: call("MatchManager", "MatchManager", method)  # noqa: E731
    menu = lambda method, *a: call("Menu", "MainMenuUI", method, *a)  # noqa: E731
    return ["--scene", "MainMenu"], [
        ("match-hud", [step(0.5), menu("ClosePrivacy"), menu("EnterName"), menu("ModesSelect", 2), menu("MatchStart"),
                       step(6)]),
        ("match-pause", [mm("Pause")]),
        ("match-results", [mm("Resume"), mm("LossScoreData"), step(0.3)]),
    ]


def main():
    game, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    env = dict(os.environ)
    env.setdefault("SDL_VIDEODRIVER", "offscreen")
    for shape, (w, h) in SHAPES.items():
        for flags, shots in (mission(), match()):
            data = tempfile.mkdtemp()
            lines = [step(0.2)]
            for name, before in shots:
                lines += before
                lines += [step(0.5), {"cmd": "screenshot", "file": os.path.join(out, "%s-%s.png" % (name, shape))}]
            lines.append({"cmd": "quit"})
            p = subprocess.run([game, "--drive", "--data-dir", data, "--seed", "7",
                                "--set", "windowWidth=%d" % w, "--set", "windowHeight=%d" % h] + flags,
                               input="\n".join(json.dumps(l) for l in lines) + "\n", text=True, capture_output=True,
                               env=env, timeout=300)
            for line, answer in zip(lines, p.stdout.splitlines()):
                if '"ok":false' in answer and line is not CLOSE_AD:
                    print("failed:", json.dumps(line), answer)
            if p.returncode:
                print(p.stderr[-2000:])
    print("written to", out)


if __name__ == "__main__":
    main()
