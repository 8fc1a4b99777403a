#!/usr/bin/env python3
"""Screenshots of the player's view with each catalogue weapon, at the hip and in the sights,
for the docs: runs the release game's driver in an offscreen window in the first mission of
each ladder.

    tools/shoot_weapons.py [docs]      writes docs/view-<weapon>.png and docs/sight-<weapon>.png,
                                       docs/view-firing.png and docs/explosion.png"""
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from make_weapons import ASSAULT, SNIPER, slug  # noqa: E402

GAME = os.environ.get("SORTIE_BIN", os.path.join(HERE, "..", "build", "release", "sortie"))


class Driver:
    def __init__(self, *flags):
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", ALSOFT_DRIVERS="null")
        self.dir = tempfile.mkdtemp(prefix="sortie-shots-")
        self.p = subprocess.Popen([GAME, "--drive", "--data-dir", self.dir, *flags], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=env)

    def ask(self, **cmd):
        self.p.stdin.write(json.dumps(cmd) + "\n")
        self.p.stdin.flush()
        answer = json.loads(self.p.stdout.readline())
        if not answer.get("ok"):
            raise SystemExit("driver: %s -> %s" % (cmd, answer.get("error")))
        return answer

    def close(self):
        self.ask(cmd="quit")
        self.p.wait()


def shoot(out, mode, table, turn=0.0):
    d = Driver("--scene", "Gameplay", "--mission", "0", "--mode", mode, "--seed", "7")
    d.ask(cmd="step", seconds=2.0)
    if turn:
        d.ask(cmd="input", axis="lookX", value=turn)
        d.ask(cmd="step", frames=1)
        d.ask(cmd="input", axis="lookX", value=0)
    order = d.ask(cmd="get", path="//@PlayerWeapons", component="PlayerWeapons", field="weaponOrder")["value"]
    for i, entry in enumerate(table):
        s = slug(entry[0])
        # Every weapon of the ladder in hand, as if bought.
        d.ask(cmd="set", path=order[i], component="WeaponBehaviour", field="haveWeapon", value=True)
        d.ask(cmd="call", path="//@PlayerWeapons", component="PlayerWeapons", method="SelectWeapon", args=[i])
        d.ask(cmd="step", seconds=1.5)
        d.ask(cmd="screenshot", file=os.path.join(out, "view-%s.png" % s))
        d.ask(cmd="input", action="aim", down=True)
        d.ask(cmd="step", seconds=0.8)
        d.ask(cmd="screenshot", file=os.path.join(out, "sight-%s.png" % s))
        d.ask(cmd="input", action="aim", down=False)
        d.ask(cmd="step", seconds=0.5)
    d.close()


def fight(out):
    """A burst at the outpost (flash, tracer, dust, a case in the air) and a grenade's blast."""
    d = Driver("--scene", "Gameplay", "--mission", "0", "--seed", "7")
    d.ask(cmd="step", seconds=2.0)
    d.ask(cmd="input", action="fire", down=True)
    # Frames one at a time until one shows a traced round's flash (up three frames a shot).
    weapon = d.ask(cmd="get", path="//@PlayerWeapons", component="PlayerWeapons", field="weaponOrder")["value"][0]
    d.ask(cmd="step", seconds=0.3)
    for _ in range(40):
        now = d.ask(cmd="step", frames=1)["time"]
        last = d.ask(cmd="get", path=weapon, component="WeaponBehaviour", field="lastShotTime")["value"]
        fired = d.ask(cmd="get", path=weapon, component="WeaponBehaviour", field="shotsFired")["value"]
        if now - last < 0.02 and fired % 3 == 1:
            break
    d.ask(cmd="screenshot", file=os.path.join(out, "view-firing.png"))
    d.ask(cmd="input", action="fire", down=False)
    d.ask(cmd="step", seconds=1.0)
    d.ask(cmd="set", path="Player/Weapons/Grenade", component="WeaponBehaviour", field="ammo", value=3)
    d.ask(cmd="input", axis="lookY", value=2)
    d.ask(cmd="step", frames=1)
    d.ask(cmd="input", axis="lookY", value=0)
    d.ask(cmd="call", path="//@PlayerWeapons", component="PlayerWeapons", method="ThrowGrenade", args=[])
    d.ask(cmd="step", seconds=3.58)
    d.ask(cmd="screenshot", file=os.path.join(out, "explosion.png"))
    d.close()


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "docs")
    os.makedirs(out, exist_ok=True)
    fight(out)
    shoot(out, "assault", ASSAULT)
    shoot(out, "sniper", SNIPER)


if __name__ == "__main__":
    main()
