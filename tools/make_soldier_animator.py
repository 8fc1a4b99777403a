#!/usr/bin/env python3
"""Writes the soldiers' animator (content/animators/soldier.json): which clip plays for each
stance, move and order, and how they blend.

    python3 tools/make_soldier_animator.py [content/animators/soldier.json]

Parameters the game sets: AnimState (0 still, 1 walk, 2 run, 3 shooting), Attack (a shot),
Aiming (has a target), Stance (0 standing, 1 crouched, 2 prone), Reload, Throw, HitFront,
HitBack (triggers) and Death (0 alive, 1 forward, 2 backward, 3 crumpled)."""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "content", "animators", "soldier.json")

STEPS_WALK = [{"time": 0.0, "call": "OnFootstep"}, {"time": 0.5, "call": "OnFootstep"}]
STEPS_RUN = [{"time": 0.0, "call": "OnFootstep"}, {"time": 0.3, "call": "OnFootstep"}]
UPPER = ["Spine"]  # the weapon hangs from the chest: it goes with the upper body

STATES = [
    {"name": "Idle", "clip": "idle"},
    {"name": "Walk", "clip": "walk", "speedParameter": "MoveSpeed", "events": STEPS_WALK},
    {"name": "Run", "clip": "run", "speedParameter": "MoveSpeed", "events": STEPS_RUN},
    {"name": "Aim", "clip": "aim"},
    {"name": "WalkAim", "clip": "walk", "speedParameter": "MoveSpeed", "events": STEPS_WALK,
     "upper": {"clip": "aim", "bones": UPPER}},
    {"name": "Shoot", "clip": "shoot", "loop": False, "events": [{"time": 0.05, "call": "OnShot"}]},
    {"name": "Crouch", "clip": "crouch"},
    {"name": "CrouchAim", "clip": "crouch_aim"},
    {"name": "CrouchWalk", "clip": "crouch_walk", "speedParameter": "MoveSpeed"},
    {"name": "Prone", "clip": "prone"},
    {"name": "Crawl", "clip": "crawl", "speedParameter": "MoveSpeed"},
    {"name": "Reload", "clip": "reload", "loop": False},
    {"name": "Throw", "clip": "throw", "loop": False},
    {"name": "HitFront", "clip": "hit_front", "loop": False},
    {"name": "HitBack", "clip": "hit_back", "loop": False},
    {"name": "DieForward", "clip": "death_forward", "loop": False},
    {"name": "DieBackward", "clip": "death_backward", "loop": False},
    {"name": "DieCrumple", "clip": "death_crumple", "loop": False},
]
LOCOMOTION = ["Idle", "Walk", "Run", "Aim", "WalkAim", "Crouch", "CrouchAim", "CrouchWalk", "Prone", "Crawl"]
ONE_SHOTS = ["Shoot", "Reload", "Throw", "HitFront", "HitBack"]


def eq(param, value):
    return {"param": param, "op": "==", "value": value}


def alive():
    return [eq("Death", 0)]


# Where each combination of stance, move and aim settles, as conditions.
def regions():
    out = []
    for anim, moving in ((0, False), (1, True), (2, True), (3, False)):
        for aiming in (False, True):
            for stance in (0, 1, 2):
                if stance == 0:
                    state = ("Run" if anim == 2 else "WalkAim" if aiming else "Walk") if moving else \
                        ("Aim" if aiming or anim == 3 else "Idle")
                elif stance == 1:
                    state = "CrouchWalk" if moving else ("CrouchAim" if aiming or anim == 3 else "Crouch")
                else:
                    state = "Crawl" if moving else "Prone"
                out.append((state, [eq("AnimState", anim), eq("Aiming", aiming), eq("Stance", stance)] + alive()))
    return out


def main():
    transitions = []
    for clip, death in (("DieForward", 1), ("DieBackward", 2), ("DieCrumple", 3)):
        transitions.append({"from": "Any", "to": clip, "duration": 0.12, "when": [eq("Death", death)]})
    # Orders that play over whatever the soldier is doing, most urgent first.
    transitions.append({"from": "Any", "to": "HitFront", "duration": 0.05, "toSelf": True,
                        "when": [{"param": "HitFront"}, eq("Stance", 0)] + alive()})
    transitions.append({"from": "Any", "to": "HitBack", "duration": 0.05, "toSelf": True,
                        "when": [{"param": "HitBack"}, eq("Stance", 0)] + alive()})
    transitions.append({"from": "Any", "to": "Throw", "duration": 0.1,
                        "when": [{"param": "Throw"}, eq("Stance", 0)] + alive()})
    transitions.append({"from": "Any", "to": "Reload", "duration": 0.15,
                        "when": [{"param": "Reload"}, eq("Stance", 0)] + alive()})
    transitions.append({"from": "Any", "to": "Shoot", "duration": 0.05, "toSelf": True,
                        "when": [{"param": "Attack"}, eq("Stance", 0)] + alive()})
    # Settling: a blend into wherever stance, move and aim now point.
    for state, when in regions():
        for src in LOCOMOTION:
            if src != state:
                slow = 0.35 if ("Prone" in (src, state) or "Crawl" in (src, state)) else 0.2
                transitions.append({"from": src, "to": state, "duration": slow, "when": when})
        for src in ONE_SHOTS:
            transitions.append({"from": src, "to": state, "exitTime": 1, "duration": 0.15, "when": when})
    controller = {
        "model": "models/soldier_anims.glb",
        "parameters": [
            {"name": "AnimState", "type": "int", "default": 0},
            {"name": "Attack", "type": "trigger"},
            {"name": "MoveSpeed", "type": "float", "default": 1},
            {"name": "Aiming", "type": "bool", "default": False},
            {"name": "Stance", "type": "int", "default": 0},
            {"name": "Reload", "type": "trigger"},
            {"name": "Throw", "type": "trigger"},
            {"name": "HitFront", "type": "trigger"},
            {"name": "HitBack", "type": "trigger"},
            {"name": "Death", "type": "int", "default": 0},
        ],
        "defaultState": "Idle",
        "states": STATES,
        "transitions": transitions,
    }
    with open(OUT, "w") as f:
        json.dump(controller, f, indent=1)
        f.write("\n")


main()
