"""The sniper ladder's 10 places (a vantage point for the player, targets 80 to 250 m
off across open ground) and the match arena. Used by make_levels.py."""
import math


def vantage(l, x, z, h, ramp_to, yaw=0, mat="concrete"):
    """A raised platform for the player with a ramp down toward `ramp_to` (dx, dz)."""
    l.box(x, z, 8, 8, h, mat=mat)
    dx, dz = ramp_to
    length = max(h * 2.2, 6)
    ex, ez = x + dx * 4, z + dz * 4
    l.ramp(round(ex + dx * length, 1), round(ez + dz * length, 1), 0, round(ex, 1), round(ez, 1), h, w=3, mat=mat)
    l.add(f"cover {x} {z + 3.2} 6 0.6 low y={h} mat=sandbag")
    l.start(x, z - 1, yaw, y=h)


def targets(l, spots, need):
    """Soldiers in groups at the spots (x, z, yaw, kind), at least `need` of them."""
    i = 0
    while l.hostiles < need:
        x, z, yaw, kind = spots[i % len(spots)]
        if i >= len(spots):
            x, z = x + 4, z + 2 * (i // len(spots))
        if kind == "patrol":
            name = f"route{i}"
            l.route(name, [(x - 10, z), (x + 10, z)], 1)
        else:
            l.guard(x, z, yaw)
        i += 1


def camp(l, x, z, mat="facade"):
    l.building(x - 6, z + 4, 8, 6, 4, mat=mat)
    l.prop("tent", x + 5, z + 2, yaw=90)
    l.prop("truck", x + 2, z - 6, yaw=80)
    l.cover(x - 2, z - 2, 2.6, 0.9, "low")


def s01(L, m):  # Long Watch: a desert valley
    l = L("sniper01", "Long Watch", 260, 300, "day", dict(ground="sand", building="facade", cover="sandbag"), fogStart=150, fogEnd=520)
    vantage(l, 0, -120, 6, (1, 0))
    for x, z in [(-40, 0), (30, 60), (-10, 110)]:
        camp(l, x, z)
    l.scatter("rock", 30, -120, -90, 120, 140, margin=4)
    targets(l, [(-40, 0, 180, "watch"), (30, 60, 200, "watch"), (-10, 110, 180, "patrol"), (40, -20, 160, "watch")], m["NoofEnemy"] + 2)
    l.view(6, 9, -126, 4, -5)
    return l


def s02(L, m):  # Bell Tower: a village seen from its church tower
    l = L("sniper02", "Bell Tower", 260, 300, "day", dict(ground="grass", building="facade", cover="sandbag", road="gravel"), fogStart=150, fogEnd=520)
    vantage(l, 0, -120, 14, (1, 0), mat="stone")
    l.road(0, -100, 0, 130, w=7)
    for x, z in [(-24, -10), (20, 10), (-20, 40), (24, 60), (-26, 90), (20, 120), (60, 70), (-60, 30)]:
        l.building(x, z, 12, 10, 6 + (x % 3))
    l.scatter("tree", 30, -120, -90, 120, 140, margin=4)
    targets(l, [(0, 0, 180, "watch"), (0, 60, 180, "patrol"), (-40, 60, 150, "watch"), (40, 100, 200, "watch"), (0, 130, 180, "watch")], m["NoofEnemy"] + 2)
    l.view(4, 17, -124, 10, 0)
    return l


def s03(L, m):  # Canal Eye: across a canal into the docks
    l = L("sniper03", "Canal Eye", 260, 300, "overcast", dict(ground="pavement", building="facade_brick", cover="cover"), fogStart=120, fogEnd=480)
    l.lines = [x for x in l.lines if not x.startswith("size")]
    l.ground(0, -95, 260, 110)
    l.ground(0, 95, 260, 110)
    l.water(0, 0, 1400, 80, y=-1.5)
    l.box(60, 0, 8, 82, 0.6, mat="concrete", y=-0.6)
    vantage(l, -20, -110, 10, (0, -1), mat="concrete")
    for x in range(-100, 110, 25):
        l.building(x, 130, 18, 14, 8 + (x % 4))
    for x in range(-90, 100, 30):
        l.prop("container", x, 70)
    targets(l, [(-60, 60, 180, "watch"), (0, 80, 180, "patrol"), (40, 100, 190, "watch"), (-20, 110, 170, "watch"), (70, 60, 200, "watch")], m["NoofEnemy"] + 2)
    l.view(-16, 13, -116, 6, 5)
    return l


def s04(L, m):  # Crow's Nest: from a crane over the port
    l = L("sniper04", "Crow's Nest", 260, 300, "day", dict(ground="pavement", building="metal", cover="cover"), fogStart=150, fogEnd=520)
    vantage(l, 60, -120, 16, (-1, 0), mat="metal")
    for x in range(-100, 100, 14):
        for z in (-20, 10, 40):
            if (x + z) % 28:
                l.prop("container", x, z)
    l.building(-60, 100, 40, 20, 10)
    l.building(30, 110, 30, 18, 8)
    targets(l, [(-30, 25, 180, "patrol"), (20, -5, 200, "watch"), (-60, 80, 180, "watch"), (30, 90, 190, "watch"), (0, 60, 180, "patrol"), (-90, 0, 140, "watch")], m["NoofEnemy"] + 2)
    l.view(64, 19, -124, 10, -20)
    return l


def s05(L, m):  # Windmill: farmland from a mill on a rise
    l = L("sniper05", "Windmill", 300, 300, "dusk", dict(ground="grass", building="wood", cover="sandbag"), fogStart=150, fogEnd=520)
    vantage(l, -80, -110, 8, (1, 0), mat="stone")
    l.add("pole -80 -110 y=8")
    for x, z in [(0, 0), (40, 60), (-30, 90), (55, 100)]:
        l.building(x, z, 14, 10, 6)
        l.wall(x - 20, z - 12, x + 20, z - 12, h=1.2, mat="stone")
    l.scatter("tree", 30, -140, -100, 140, 140, margin=4)
    targets(l, [(0, -18, 180, "watch"), (40, 44, 190, "patrol"), (-30, 76, 170, "watch"), (55, 84, 200, "watch"), (20, 100, 180, "watch")], m["NoofEnemy"] + 2)
    l.view(-76, 11, -114, 6, 30)
    return l


def s06(L, m):  # Glass House: an office tower across a square
    l = L("sniper06", "Glass House", 260, 300, "day", dict(ground="pavement", building="facade_concrete", cover="cover", road="asphalt"), fogStart=150, fogEnd=520)
    vantage(l, 0, -120, 20, (1, 0), mat="concrete")
    for x in (-60, 60):
        l.road(x, -140, x, 140, w=10)
    l.road(-130, 40, 130, 40, w=10)
    for x, z, h in [(0, 90, 30), (-90, 90, 18), (90, 90, 22), (-90, 0, 12), (90, -10, 14), (0, 0, 8)]:
        l.building(x, z, 30, 24, h)
    for x, z in [(-30, 40), (30, 44), (-60, 60), (60, 20)]:
        l.prop("car", x, z, yaw=90)
    targets(l, [(0, 64, 180, "patrol"), (-60, 40, 180, "watch"), (60, 60, 180, "watch"), (-30, 20, 170, "watch"), (40, 20, 190, "watch"), (0, 30, 180, "watch")], m["NoofEnemy"] + 2)
    l.npc("Sniper", 0, 90, y=30.3, flags="watch", yaw=180)
    l.view(4, 23, -124, 10, 0)
    return l


def s07(L, m):  # Far Ridge: a snowy valley from the opposite ridge
    l = L("sniper07", "Far Ridge", 260, 320, "snow", dict(ground="snow", building="facade_concrete", cover="sandbag", ramp="snow"), fogStart=140, fogEnd=480)
    l.box(0, -135, 260, 50, 10, mat="rock")
    l.ramp(100, -86, 0, 100, -110, 10, w=4, mat="snow")
    l.add("cover 0 -112 6 0.6 low y=10 mat=sandbag")
    l.start(0, -116, 0, y=10)
    l.box(0, 120, 260, 60, 12, mat="rock")
    l.ramp(-80, 62, 0, -80, 90, 12, w=4, mat="snow")
    for x, z in [(-40, 20), (30, 50), (60, 0)]:
        camp(l, x, z, mat="facade_concrete")
    l.scatter("pine", 40, -120, -100, 120, 80, margin=4)
    targets(l, [(-40, 20, 180, "watch"), (30, 50, 180, "patrol"), (60, 0, 180, "watch"), (0, 70, 180, "watch"), (-70, 60, 170, "watch")], m["NoofEnemy"])
    for x in (-30, 30):
        l.npc("Sniper", x, 100, y=12, flags="watch", yaw=180)
    l.view(4, 13, -120, 8, 0)
    return l


def s08(L, m):  # Steeple: a town square at night from the church steeple
    l = L("sniper08", "Steeple", 260, 300, "night", dict(ground="pavement", building="facade_night", cover="cover", road="pavement"), fogStart=100, fogEnd=420)
    vantage(l, 0, -110, 18, (1, 0), mat="stone")
    for x, z in [(-40, 0), (40, 10), (-50, 60), (50, 70), (0, 120), (-70, 120), (70, 130)]:
        l.building(x, z, 20, 16, 8, mat="facade_lit" if x % 20 else "facade_night")
    for x, z in [(0, 0), (-20, 40), (20, 50), (0, 80), (-30, 100), (30, 100), (0, 30), (-10, 60), (12, 100)]:
        l.lamp(x, z, 4.5, color="#ffc27e", range=16, intensity=2.2)
    targets(l, [(0, 10, 180, "watch"), (-20, 40, 180, "patrol"), (20, 56, 190, "watch"), (0, 84, 180, "watch"), (-30, 104, 170, "watch"), (30, 104, 190, "watch")], m["NoofEnemy"] + 2)
    l.view(4, 21, -114, 10, 0)
    return l


def s09(L, m):  # Pylon: a power yard from a pylon's platform
    l = L("sniper09", "Pylon", 260, 300, "overcast", dict(ground="gravel", building="metal", cover="cover"), fogStart=130, fogEnd=480)
    vantage(l, -60, -120, 18, (1, 0), mat="metal")
    for x in range(-100, 120, 40):
        l.prop("pole", x, 0, s=2)
    for x, z in [(-20, 40), (30, 60), (70, 100), (-60, 90)]:
        l.box(x, z, 10, 10, 6, mat="rust")
        l.building(x + 12, z, 8, 12, 5)
    l.compound(0, 70, 200, 100, h=2.2, gates="sn", gate=10, mat="metal")
    targets(l, [(-20, 26, 180, "watch"), (30, 46, 190, "patrol"), (70, 86, 200, "watch"), (-60, 76, 170, "watch"), (0, 100, 180, "watch"), (40, 30, 180, "watch")], m["NoofEnemy"] + 2)
    # A marksman on a storage tank who, once fired on, answers across the whole yard (a
    # little slower on the trigger than a marksman's usual).
    l.npc("Sniper", -20, 40, y=6, flags="watch", yaw=170, shootRange=200, delayShootTime=1.1)
    l.view(-56, 21, -124, 8, 20)
    return l


def s10(L, m):  # Zero Hour: the enemy base at dusk, from a far hill
    l = L("sniper10", "Zero Hour", 300, 320, "dusk", dict(ground="dirt", building="facade_concrete", cover="cover"), fogStart=150, fogEnd=520)
    vantage(l, 0, -130, 12, (1, 0), mat="rock")
    l.compound(0, 80, 140, 90, h=3.5, gates="sew", gate=10)
    for x, z in [(-40, 90), (30, 100), (0, 60)]:
        l.building(x, z, 20, 14, 8, mat="metal")
    for x, z in [(-70, 35), (70, 35), (-70, 125), (70, 125)]:
        l.prop("tower", x, z)
    for x, z in [(-20, 40), (40, 50)]:
        l.prop("tank", x, z)
    targets(l, [(-40, 70, 180, "watch"), (30, 80, 180, "patrol"), (0, 44, 180, "watch"), (-60, 100, 170, "watch"), (60, 100, 190, "watch"), (0, 110, 180, "patrol")], m["NoofEnemy"])
    # The tower marksmen answer fire across the valley; the east one is slow to settle.
    for x, z, settle in [(-70, 35, {}), (70, 35, {"delayShootTime": 2.5})]:
        l.npc("Sniper", x, z, y=6.0, flags="watch", yaw=180, shootRange=200, **settle)
    l.view(4, 15, -134, 6, 0)
    return l


def sniper_levels():
    return [s01, s02, s03, s04, s05, s06, s07, s08, s09, s10]


def arena(L):
    """Two teams' bases facing each other across a ruined middle; each side has a spawn
    and respawn point. The bot teams are left switched off for the match to start."""
    l = L("arena", "Crossfire", 100, 80, "day", dict(ground="dirt", wall="concrete", building="facade_brick", cover="cover"))
    for side in (-1, 1):
        z = side * 30
        l.building(-30, z, 12, 10, 6)
        l.building(30, z, 12, 10, 6)
        l.wall(-12, z - side * 6, 12, z - side * 6, h=1.2)
        for x in (-20, 0, 20):
            l.cover(x, side * 14, 3, 0.9, "low", mat="cover")
    for x, z in [(-10, 0), (10, 2), (0, -6), (0, 6)]:
        l.cover(x, z, 3, 1, "high", mat="cover")
    l.prop("tank", -30, 0, yaw=90)
    l.prop("container", 30, 0)
    l.scatter("crate", 8, -44, -34, 44, 34)
    l.start(0, -36, 0)
    for name, z, yaw in (("PlayerSpawn", -36, 0), ("Respawn", -34, 0), ("AllySpawn", -32, 0), ("EnemySpawn", 34, 180), ("EnemyRespawn", 36, 180)):
        l.add(f"point {name} 0 {z} yaw={yaw}")
        l.authored.append({"name": name, "position": [0, 0, z], "rotation": [0, yaw, 0]})
    # The match switches the teams on; the scene points at these, the level fills them.
    l.authored += [{"name": "PlayerTeam", "active": False}, {"name": "EnemyTeam", "active": False}]
    for i, x in enumerate((-16, -8, 8, 16)):
        l.npc("Ally", x, -32, flags="orders", ally=True, group="PlayerTeam")
        l.npc("Rifleman", x, 32, yaw=180, group="EnemyTeam")
    l.view(-40, 12, -40, 20, 45)
    return l
