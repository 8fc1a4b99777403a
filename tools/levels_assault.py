"""The assault ladder's 24 places, easiest first: more soldiers, snipers and hunters and
less cover as the ladder climbs. Used by make_levels.py."""
import math


def veteran(index):
    """How quick the riflemen and hunters of assault mission `index` (from 0) are on the
    trigger: the wind-up before a volley shortens up the ladder, so the same soldier in the
    same spot costs more hit points late than early."""
    if index < 9:
        return {}
    if index in FINAL_FIVE:
        return FINAL_FIVE[index]
    if index in EASED:
        return {"delayShootTime": EASED[index]}
    return {"delayShootTime": 0.3 if index < 16 else 0.25}


# Missions whose layout alone is hard on the bot (long open ground, soldiers on two sides):
# a slower trigger keeps them on the ladder's curve. A marksman on a roof weighs far more.
EASED = {10: 0.4, 11: 0.6, 16: 0.45}


# The last five missions' riflemen and hunters: how quick they are on the trigger and how
# near the player must be before they fire (a short range draws them off their posts to
# close in, a long one has the crest of the dam fire from where it stands), each set against
# the bot's win rate over 160 runs or more so the ladder ends on a slope, about 89 in 100
# down to 59, not a step. The levels differ in cover, marksmen and allies, so one number
# would not climb; the height of a marksman's tower (mission 21's lower south-west tower,
# the last mission's watchtowers) weighs more than any of them.
FINAL_FIVE = {19: {"delayShootTime": 0.25, "shootRange": 15}, 20: {"delayShootTime": 0.38},
              21: {"delayShootTime": 0.08, "shootRange": 35}, 22: {"delayShootTime": 0.11, "shootRange": 12},
              23: {"delayShootTime": 0.12, "shootRange": 8}}


def fill(lvl, n, spots, heavies=0):
    """Guards at the given spots until the level holds n hostile soldiers; the first
    `heavies` of them are machine gunners, the rest riflemen. A few gunners hold a line;
    a wall of them would make a mission a wall."""
    i = 0
    while lvl.hostiles < n:
        x, z, yaw = spots[i % len(spots)]
        if i >= len(spots):  # second round: a step aside
            x, z = x + 3 * ((i // len(spots)) % 3 - 1), z + 3
        lvl.guard(x, z, yaw, templ="Heavy" if i < heavies else "Rifleman")
        i += 1


def m01(L, m):  # First Light: a desert outpost at dawn
    l = L("assault01", "First Light", 90, 90, "dawn", dict(ground="sand", wall="adobe", building="facade", cover="sandbag"))
    l.comment("the outpost: an adobe compound with a gate to the south")
    l.compound(0, 15, 40, 30, h=3, gates="sw", gate=6)
    l.building(-8, 22, 10, 8, 4)
    l.building(9, 23, 8, 8, 3.5)
    l.prop("tent", 8, 9, yaw=90)
    l.prop("tower", 16, 27)
    l.comment("cover on the way in")
    for x, z in [(-10, -6), (6, -10), (-2, -18), (14, -4), (-18, 2)]:
        l.cover(x, z, 3, 0.9, "low")
    l.scatter("crate", 6, -20, -30, 20, 0)
    l.scatter("barrel", 5, -15, 2, 15, 28)
    l.scatter("rock", 6, -40, -40, 40, 40, margin=3)
    l.start(0, -36, 0)
    l.route("yard", [(-12, 6), (12, 6), (12, 12), (-12, 12)], 1, walkOnPatrol="true")
    l.guard(-4, 4, 180)
    l.guard(3, 18, 200)
    l.sniper(16, 27, y=6.0, yaw=200)
    fill(l, m["NoofEnemy"] + 2, [(-14, 16, 150), (0, 26, 180), (14, 16, 210)])
    l.view(-14, 7, -34, 14, 25)
    return l


def m02(L, m):  # Dust Road: a desert road with wrecks
    l = L("assault02", "Dust Road", 70, 140, "day", dict(ground="sand", cover="sandbag", building="facade", wall="adobe"))
    l.road(0, -70, 0, 70, w=8, mat="gravel")
    l.comment("wrecks and a roadside hut")
    for x, z, yaw in [(-2, -30, 15), (2.5, -8, 170), (-2.5, 14, 40), (1.5, 40, 200)]:
        l.prop("car", x, z, yaw=yaw)
    l.prop("truck", 3, 24, yaw=10)
    l.building(-14, 4, 8, 7, 3.5)
    l.building(15, 30, 9, 7, 3.5)
    for z in (-40, -18, 2, 22, 48):
        l.cover(-7, z, 2.6, 0.9, "low")
        l.cover(7, z + 9, 2.6, 0.9, "low")
    l.scatter("rock", 10, -33, -68, 33, 68, margin=3)
    l.start(0, -64, 0)
    l.route("road", [(-4, -10), (-4, 30), (4, 50), (4, 10)], 2)
    l.guard(-12, 10, 180)
    l.guard(13, 36, 190)
    fill(l, m["NoofEnemy"] + 2, [(0, 56, 180), (-10, 44, 170), (12, 20, 200)])
    l.view(10, 6, -60, 12, -10)
    return l


def m03(L, m):  # Checkpoint Kilo: a road block with towers
    l = L("assault03", "Checkpoint Kilo", 100, 100, "day", dict(ground="dirt", wall="concrete", cover="cover", building="facade_concrete"))
    l.road(0, -50, 0, 50, w=9)
    l.comment("the checkpoint: barriers across the road, a guard house, two towers")
    for x in (-8, -3, 3, 8):
        l.cover(x, 4, 2.4, 0.8, "low", mat="cover")
    l.cover(-5, 12, 3, 1, "high", mat="cover")
    l.cover(5, 12, 3, 1, "high", mat="cover")
    l.building(-14, 8, 8, 6, 3.2)
    l.building(15, 16, 10, 8, 3.5)
    l.prop("tower", -10, -2)
    l.prop("tower", 10, 22)
    l.prop("container", 20, 0, yaw=90)
    l.prop("container", -22, 20)
    l.fence = None
    for z in range(-20, 30, 4):
        l.prop("fence", -26, z)
        l.prop("fence", 26, z)
    l.scatter("crate", 6, -20, -10, 20, 30)
    l.start(0, -44, 0)
    l.sniper(-10, -2, y=6.0, yaw=180)
    l.sniper(10, 22, y=6.0, yaw=180)
    l.route("gate", [(-10, 0), (10, 0), (10, 8), (-10, 8)], 1)
    fill(l, m["NoofEnemy"] + 2, [(0, 8, 180), (-6, 18, 170), (8, 30, 190), (-16, 16, 160)])
    l.view(-18, 8, -40, 12, 20)
    return l


def m04(L, m):  # Radio Silence: a radio post on a rise
    l = L("assault04", "Radio Silence", 110, 110, "overcast", dict(ground="grass", wall="concrete", cover="sandbag", building="facade_concrete"))
    l.comment("the rise: two terraces with ramps, the mast on top")
    l.box(0, 20, 50, 36, 2, mat="rock")
    l.box(0, 24, 28, 20, 4, mat="rock")
    l.ramp(-8, -6, 0, -8, 2, 2, w=4, mat="rock")
    l.ramp(14, 6, 2, 14, 14, 4, w=4, mat="rock")
    l.add("building 4 28 8 6 3 y=4")
    l.add("pole -6 22 y=4")
    l.add("pole -2 30 y=4")
    l.add("sandbags -8 16 y=4")
    l.add("sandbags 8 16 y=4")
    l.add("sandbags 0 15 y=4")
    l.add("crate 10 30 y=4")
    l.add("cover -18 6 3 1 low y=2")
    l.add("cover 18 8 3 1 low y=2")
    l.scatter("pine", 14, -50, -50, 50, -8, margin=3)
    l.scatter("rock", 6, -50, -50, 50, 50, margin=4)
    l.start(0, -46, 0)
    l.npc("Rifleman", -6, 18, y=4, flags="watch", yaw=180)
    l.npc("Rifleman", 6, 18, y=4, flags="watch", yaw=180)
    l.npc("Sniper", 0, 32, y=4, flags="watch", yaw=180)
    l.npc("Rifleman", -16, 10, y=2, flags="watch", yaw=190)
    l.npc("Rifleman", 18, 12, y=2, flags="watch", yaw=170)
    l.route("foot", [(-22, -4), (22, -4), (26, 34), (-26, 34)], 2)
    fill(l, m["NoofEnemy"] + 2, [(-20, 20, 180), (20, 26, 180), (0, -6, 180)])
    l.view(-20, 10, -44, 10, 20)
    return l


def m05(L, m):  # Broken Bridge: a river crossing, held with allies
    l = L("assault05", "Broken Bridge", 90, 120, "day", dict(ground="grass", wall="stone", building="facade_brick", cover="sandbag"))
    l.lines = [x for x in l.lines if not x.startswith("size")]
    l.comment("two banks and the river between; the bridge still carries a lane")
    l.ground(0, -35, 90, 50)
    l.ground(0, 35, 90, 50)
    l.water(0, 0, 90, 20)
    l.box(0, 0, 10, 26, 0.5, mat="stone", y=-0.5)
    l.wall(-5, -12, -5, 12, h=1.0, mat="stone", t=0.5)
    l.wall(5, -12, 5, 12, h=1.0, mat="stone", t=0.5)
    l.prop("car", 2, 2, yaw=20)
    l.cover(-2, 6, 2.4, 0.8, "low")
    l.building(-20, 30, 10, 8, 6)
    l.building(18, 38, 12, 9, 5)
    l.building(-22, -30, 9, 8, 4, mat="facade")
    for x in (-14, -8, 8, 14):
        l.cover(x, 16, 3, 0.9, "low")
    for x in (-12, 12):
        l.cover(x, -18, 3, 0.9, "low")
    l.scatter("tree", 12, -44, -58, 44, -14, margin=3)
    l.scatter("tree", 8, -44, 22, 44, 58, margin=3)
    l.start(0, -54, 0)
    l.ally(-3, -48)
    l.ally(3, -48)
    l.advance(0, -36, 20, 6, (0, -22))
    l.route("bank", [(-24, 18), (24, 18), (24, 26), (-24, 26)], 2)
    l.guard(-8, 22, 180)
    l.guard(8, 22, 180)
    l.sniper(-20, 30, y=6.3, yaw=180)
    fill(l, m["NoofEnemy"] + 2, [(0, 30, 180), (-10, 44, 170), (12, 48, 190), (26, 30, 200)])
    l.view(-24, 8, -40, 12, 30)
    return l


def m06(L, m):  # Night Convoy: a halted convoy under lamps
    l = L("assault06", "Night Convoy", 80, 150, "night", dict(ground="dirt", wall="concrete", cover="sandbag", building="facade_night"))
    l.road(0, -75, 0, 75, w=8)
    l.comment("the convoy: trucks nose to tail, lamps along the road")
    for i, z in enumerate(range(-20, 50, 12)):
        l.prop("truck", 1.5 if i % 2 else -1.5, z, yaw=(3 if i % 2 else -4))
    l.prop("tank", -12, 54, yaw=-10)
    for z in range(-50, 70, 20):
        l.lamp(-6, z, 5)
        l.lamp(6, z + 10, 5)
    l.building(18, 10, 10, 8, 4)
    l.building(-18, 34, 9, 7, 4, mat="facade_lit")
    for z in (-30, -6, 16, 40):
        l.cover(-9, z, 2.6, 0.9, "low")
        l.cover(9, z + 6, 2.6, 0.9, "low")
    l.scatter("pine", 16, -38, -70, 38, 70, margin=4)
    l.start(0, -68, 0)
    l.route("convoy", [(-5, -24), (-5, 60), (5, 60), (5, -24)], 3)
    l.guard(14, 18, 200)
    l.guard(-14, 40, 160)
    fill(l, m["NoofEnemy"] + 2, [(-6, 8, 180), (6, 30, 190), (0, 66, 180), (12, -4, 200)])
    l.view(9, 5, -60, 8, -8)
    return l


def m07(L, m):  # Pump Station: an industrial yard
    l = L("assault07", "Pump Station", 110, 100, "overcast", dict(ground="gravel", wall="metal", building="facade_concrete", cover="cover"))
    l.comment("pump halls, pipe runs and tanks behind a fence")
    l.building(-20, 20, 18, 12, 7, mat="metal")
    l.building(16, 24, 14, 10, 6, mat="metal")
    l.building(0, -6, 10, 8, 4)
    for x, z in [(-30, -10), (-22, -14), (28, -4)]:
        l.box(x, z, 6, 6, 6, mat="rust")
    l.wall(-40, 6, -4, 6, h=1.4, mat="metal", t=1.0)
    l.wall(6, 10, 40, 10, h=1.4, mat="metal", t=1.0)
    l.compound(0, 8, 96, 80, h=2.2, gates="sn", gate=8, mat="metal")
    l.scatter("barrel", 14, -40, -30, 40, 40)
    l.scatter("crate", 8, -40, -30, 40, 40)
    l.start(0, -46, 0)
    l.route("halls", [(-30, 32), (30, 36), (30, -20), (-10, -20)], 2)
    l.route("pipes", [(-36, 0), (36, 0)], 1)
    l.sniper(-20, 20, y=7.3, yaw=180)
    fill(l, m["NoofEnemy"] + 1, [(-8, 28, 180), (6, 14, 170), (26, 14, 200), (-30, 24, 160), (0, 40, 180)])
    l.view(-30, 10, -44, 14, 30)
    return l


def m08(L, m):  # Red Quarry: terraces cut into rock
    l = L("assault08", "Red Quarry", 120, 120, "dusk", dict(ground="dirt", wall="rock", building="facade", cover="sandbag", ramp="rock"))
    l.comment("three benches of rock stepping up to the north, ramps between")
    l.box(0, 30, 120, 60, 3, mat="rock")
    l.box(0, 42, 120, 36, 6, mat="rock")
    l.box(0, 52, 120, 16, 9, mat="rock")
    # each ramp tops out at the face of the bench above, so every bench can be walked up to
    l.ramp(-30, -10, 0, -30, 0, 3, w=5)
    l.solid(-30, -6, 5, 10)
    l.ramp(30, 14, 3, 30, 24, 6, w=5)
    l.ramp(-10, 34, 6, -10, 44, 9, w=5)
    l.add("truck -40 14 y=3 yaw=90")
    l.add("crate 10 16 y=3")
    l.add("crate 12 17 y=3")
    l.add("cover 0 14 3 1 low y=3")
    l.add("cover -20 30 3 1 low y=6")
    l.add("building 30 53 10 8 3 y=9")
    l.scatter("rock", 12, -56, -56, 56, -4, margin=3)
    l.prop("truck", 20, -20, yaw=70)
    l.cover(-12, -24, 3, 1, "low")
    l.cover(14, -34, 3, 1, "low")
    l.start(0, -54, 0)
    l.npc("Rifleman", -20, 8, y=3, flags="watch", yaw=180)
    l.npc("Rifleman", 20, 8, y=3, flags="watch", yaw=180)
    l.npc("Rifleman", 0, 30, y=6, flags="watch", yaw=180)
    l.npc("Sniper", -40, 50, y=9, flags="watch", yaw=170)
    l.npc("Sniper", 20, 54, y=9, flags="watch", yaw=190)
    l.route("floor", [(-40, -10), (40, -10), (40, -40), (-40, -40)], 2)
    l.hunter(50, -50)
    fill(l, m["NoofEnemy"] + 2, [(-44, -20, 90), (44, -20, 270), (0, -4, 180), (-30, -30, 180), (30, -30, 180)])
    l.view(-30, 14, -56, 14, 20)
    return l


def m09(L, m):  # Harbor Sweep: quays, stacks and a warehouse, with allies
    l = L("assault09", "Harbor Sweep", 120, 120, "day", dict(ground="pavement", wall="concrete", building="facade_concrete", cover="cover"))
    l.lines = [x for x in l.lines if not x.startswith("size")]
    l.comment("the quay: concrete apron to the south, the sea to the north")
    l.ground(0, -10, 120, 100)
    l.water(0, 340, 1400, 600, y=-1.5)
    l.comment("container stacks in lanes, a warehouse, a crane on the quay")
    for i, x in enumerate(range(-44, 48, 12)):
        for z in (-6, 12):
            l.prop("container", x, z, yaw=0)
            if (i + z) % 3 == 0:
                l.add(f"container {x} {z} y=2.6")
    l.building(-30, 30, 30, 14, 9, mat="metal")
    l.prop("tower", 30, 34, s=1.4)
    l.box(40, 36, 6, 4, 1.2, mat="concrete")
    for x in (-20, 0, 20):
        l.cover(x, -24, 3, 0.9, "low", mat="cover")
    l.scatter("barrel", 10, -55, -55, 55, 36)
    l.scatter("crate", 8, -55, -55, 55, 36)
    l.start(0, -54, 0)
    l.ally(-4, -50)
    l.ally(4, -50)
    l.advance(0, -38, 24, 6, (0, -28))
    l.route("lanes", [(-50, 3), (50, 3), (50, 22), (-50, 22)], 3)
    l.route("quay", [(-50, 36), (50, 38)], 1)
    l.sniper(30, 34, y=8.4, yaw=180)
    l.hunter(-50, 30)
    fill(l, m["NoofEnemy"] + 2, [(-10, 26, 180), (10, 28, 180), (-44, 14, 150), (40, -16, 200), (0, 38, 180), (20, 10, 170)])
    l.view(24, 12, -52, 14, -20)
    return l


def m10(L, m):  # Signal Hill: a ridge with a relay on top
    l = L("assault10", "Signal Hill", 130, 130, "day", dict(ground="grass", wall="stone", cover="sandbag", building="facade_concrete", ramp="dirt"))
    l.comment("a long ridge stepping up east to west, the relay station on the crest")
    l.box(0, 20, 130, 70, 3, mat="dirt")
    l.box(-10, 26, 90, 50, 6, mat="dirt")
    l.box(-16, 30, 50, 30, 9, mat="rock")
    # each ramp tops out at the face of the step above, so the crest can be walked up to
    l.ramp(40, -25, 0, 40, -15, 3, w=5)
    l.solid(40, -21, 5, 10)
    l.ramp(-50, -9, 3, -50, 1, 6, w=5)
    l.ramp(2, 5, 6, 2, 15, 9, w=4)
    l.add("building -22 34 10 8 4 y=9")
    l.add("pole -8 38 y=9")
    l.add("sandbags -20 20 y=9")
    l.add("sandbags -8 20 y=9")
    l.add("cover 20 10 3 1 low y=6")
    l.add("cover -40 8 3 1 low y=6")
    l.add("cover 30 -4 3 1 low y=3")
    l.scatter("tree", 18, -60, -60, 60, -20, margin=3)
    l.start(40, -58, -20)
    l.npc("Sniper", -30, 40, y=9, flags="watch", yaw=170)
    l.npc("Sniper", 0, 40, y=9, flags="watch", yaw=190)
    for x in (-26, -10, 6):
        l.npc("Rifleman", x, 22, y=9, flags="watch", yaw=180)
    for x in (-40, 20):
        l.npc("Rifleman", x, 12, y=6, flags="watch", yaw=180)
    l.route("slope", [(-50, -20), (50, -20), (50, -40), (-50, -40)], 2)
    l.hunter(-60, -60)
    fill(l, m["NoofEnemy"] + 2, [(30, 0, 180), (-30, 0, 180), (0, -10, 180), (-56, -4, 170)])
    l.view(54, 10, -58, 12, -30)
    return l


def m11(L, m):  # Iron Yard: the rail yard
    l = L("assault11", "Iron Yard", 120, 140, "overcast", dict(ground="gravel", wall="brick", building="facade_brick", cover="cover"))
    l.comment("four tracks running north, wagons standing on them, sheds to the sides")
    for x in (-18, -6, 6, 18):
        l.road(x, -70, x, 70, w=4.5, mat="rails")
    for x, zs in [(-18, (-40, -20, 30)), (-6, (0, 40)), (6, (-30, 10, 22)), (18, (-6, 50))]:
        for z in zs:
            l.prop("container", x, z, yaw=0)
    l.building(-40, 10, 14, 30, 8, mat="brick")
    l.building(40, 30, 12, 24, 7)
    l.building(38, -30, 10, 14, 5)
    l.prop("tower", -30, 50)
    l.prop("tank", 28, 6, yaw=180)
    l.scatter("barrel", 8, -55, -60, 55, 60)
    for z in (-50, -10, 30):
        l.cover(-12, z, 2.4, 0.9, "low", mat="cover")
    l.start(0, -66, 0)
    l.route("tracks", [(-12, -50), (-12, 60), (12, 60), (12, -50)], 3)
    l.route("sheds", [(-30, -20), (-30, 40), (30, 50), (30, -10)], 2)
    l.sniper(-30, 50, y=6.0, yaw=180)
    l.sniper(-40, 10, y=8.3, yaw=160)
    l.hunter(50, 64)
    l.hunter(-50, 64)
    fill(l, m["NoofEnemy"] + 2, [(0, 20, 180), (0, 50, 180), (24, 20, 200), (-24, 0, 170), (12, -16, 180)])
    l.view(-24, 8, -62, 10, 18)
    return l


def m12(L, m):  # Last Train: a station at dusk and the train in it
    l = L("assault12", "Last Train", 100, 160, "dusk", dict(ground="gravel", wall="brick", building="facade_brick", cover="cover"))
    l.comment("the platforms either side of the train, the station hall to the west")
    l.road(0, -80, 0, 80, w=4.5, mat="rails")
    l.box(-8, 0, 8, 120, 1.0, mat="pavement")
    l.box(8, 0, 8, 120, 1.0, mat="pavement")
    l.ramp(-8, -66, 0, -8, -60, 1.0, w=5, mat="pavement")
    l.ramp(8, 66, 0, 8, 60, 1.0, w=5, mat="pavement")
    for z in range(-42, 60, 7):
        l.prop("container", 0, z)
    l.building(-30, 0, 14, 40, 9, mat="brick")
    l.building(30, 30, 10, 20, 5)
    for z in range(-50, 60, 20):
        l.add(f"cover -6 {z} 2 1 high y=1 mat=cover")
        l.add(f"cover 6 {z + 10} 2 1 high y=1 mat=cover")
        l.lamp(-11, z + 5, 5)
    l.scatter("crate", 8, -45, -70, 45, 70)
    l.start(-20, -72, 10)
    l.npc("Rifleman", -9, 0, y=1, flags="watch", yaw=180)
    l.npc("Rifleman", 9, 20, y=1, flags="watch", yaw=180)
    l.npc("Rifleman", -9, 40, y=1, flags="watch", yaw=180)
    l.npc("Rifleman", 9, -20, y=1, flags="watch", yaw=0)
    l.route("hall", [(-20, -26), (-20, 26), (-40, 26), (-40, -26)], 2)
    l.route("yard", [(20, -60), (20, 60), (40, 60), (40, -60)], 2)
    l.hunter(44, 76)
    l.hunter(-44, 76)
    fill(l, m["NoofEnemy"] + 2, [(-14, 60, 180), (14, 70, 180), (30, 0, 250), (-30, 40, 180)])
    l.view(-16, 6, -74, 8, 15)
    return l


def m13(L, m):  # Cold Front: a snowy mountain pass
    l = L("assault13", "Cold Front", 100, 160, "snow", dict(ground="snow", wall="stone", building="facade_concrete", cover="sandbag", ramp="snow"))
    l.comment("the pass between two walls of rock, bunkers at the narrows")
    l.box(-38, 0, 24, 160, 8, mat="rock")
    l.box(38, 0, 24, 160, 10, mat="rock")
    l.box(-22, 30, 10, 30, 3, mat="rock")
    l.ramp(-22, 8, 0, -22, 15, 3, w=4, mat="snow")
    l.building(8, 20, 10, 6, 2.6, mat="concrete")
    l.building(-4, 50, 12, 6, 2.6, mat="concrete")
    for x, z in [(-8, 0), (12, -12), (0, 34), (14, 44)]:
        l.cover(x, z, 3, 0.9, "low")
    l.scatter("pine", 22, -24, -76, 24, 76, margin=3.5)
    l.scatter("rock", 8, -24, -76, 24, 76, margin=3)
    l.start(0, -74, 0)
    l.npc("Sniper", -22, 36, y=3, flags="watch", yaw=180)
    l.route("narrows", [(-16, 10), (20, 10), (20, 60), (-16, 60)], 3)
    l.route("lower", [(-14, -30), (18, -30)], 1)
    for x, z in ((-12, 70), (12, 72)):
        l.hunter(x, z)
    fill(l, m["NoofEnemy"] + 2, [(8, 28, 180), (-4, 42, 180), (0, 62, 180), (-10, 20, 170), (14, 0, 190), (0, 14, 180)], heavies=1)
    l.view(-8, 7, -70, 10, 10)
    return l


def m14(L, m):  # Ridge Line: trenches on a ridge, held with allies
    l = L("assault14", "Ridge Line", 140, 120, "overcast", dict(ground="mud", wall="timber", cover="sandbag", building="facade_concrete", ramp="mud"))
    l.comment("the ridge: a raised spine with a trench line of sandbags on its crest")
    l.box(0, 24, 140, 40, 3, mat="mud")
    for x in (-50, -10, 30):
        l.ramp(x, -2, 0, x, 4, 3, w=5)
    for x in range(-60, 64, 8):
        l.add(f"sandbags {x} 8 y=3")
    l.add("building -30 34 12 8 3 y=3")
    l.add("building 30 36 10 8 3 y=3")
    l.add("tower 0 38 y=3")
    l.scatter("rock", 10, -66, -56, 66, -10, margin=3)
    l.scatter("tree", 8, -66, -56, 66, -10, margin=3)
    for x in (-40, 0, 40):
        l.cover(x, -30, 3, 0.9, "low")
    l.start(0, -54, 0)
    for x in (-6, 0, 6):
        l.ally(x, -48)
    l.advance(0, -38, 30, 6, (-10, -16))
    for x in range(-56, 60, 14):
        l.npc("Rifleman", x, 12, y=3, flags="watch", yaw=180)
    l.npc("Sniper", 0, 38, y=9.0, flags="watch", yaw=180)
    l.route("crest", [(-60, 20), (60, 20), (60, 40), (-60, 40)], 2, y=3)
    for x in (-64, 64):
        l.hunter(x, -56)
    fill(l, m["NoofEnemy"] + 2, [(-44, -4, 180), (44, -4, 180), (-20, 40, 180), (20, 40, 180)], heavies=1)
    l.view(-40, 8, -54, 10, 25)
    return l


def m15(L, m):  # Ghost Market: a village market at night
    l = L("assault15", "Ghost Market", 110, 110, "night", dict(ground="dirt", wall="adobe", building="facade_night", cover="crate", road="pavement"))
    l.comment("lanes of stalls under strings of lamps, houses all round")
    l.road(0, -55, 0, 55, w=8)
    l.road(-55, 0, 55, 0, w=8)
    for x, z, w, d, h in [(-24, 22, 14, 10, 6), (24, 24, 12, 12, 7), (-26, -24, 12, 12, 5), (26, -22, 14, 10, 6),
                          (-8, 40, 8, 8, 5), (10, -42, 10, 8, 4), (-42, 0, 8, 14, 5), (42, 6, 8, 12, 6)]:
        l.building(x, z, w, d, h, mat="facade_lit" if (x + z) % 3 == 0 else "facade_night")
    for x in (-14, -8, 8, 14):
        for z in (-14, -7, 7, 14):
            l.prop("tent", x, z, yaw=0 if x < 0 else 180)
    for x, z in [(-4, -20), (4, 20), (-20, 4), (20, -4), (0, 30), (0, -30), (-30, 8), (30, -8)]:
        l.lamp(x, z, 4, color="#ffb46a", range=13)
    l.scatter("crate", 10, -40, -40, 40, 40)
    l.scatter("barrel", 6, -40, -40, 40, 40)
    l.start(0, -52, 0)
    l.route("lanes", [(-4, -40), (-4, 40), (4, 40), (4, -40)], 2)
    l.route("cross", [(-40, -4), (40, -4), (40, 4), (-40, 4)], 2)
    l.sniper(-24, 22, y=6.3, yaw=200)
    l.sniper(24, 24, y=7.3, yaw=160)
    for x, z in ((-50, 50), (50, 50), (50, -50)):
        l.hunter(x, z)
    fill(l, m["NoofEnemy"] + 2, [(-10, 22, 180), (10, 30, 180), (-30, 38, 160), (34, 38, 200), (-16, -34, 180), (18, -34, 190), (0, 48, 180)], heavies=2)
    l.view(-3, 6, -54, 9, 4)
    return l


def m16(L, m):  # Fuel Depot: tanks and barrels at dusk
    l = L("assault16", "Fuel Depot", 120, 120, "dusk", dict(ground="gravel", wall="metal", building="metal", cover="cover"))
    l.comment("storage tanks in two rows, the pump house and the loading bay")
    for x in (-30, -14, 2, 18):
        for z in (14, 36):
            l.box(x, z, 9, 9, 7, mat="rust" if (x + z) % 4 else "metal")
    l.building(-36, -16, 14, 10, 5)
    l.building(30, -20, 18, 12, 6, mat="facade_concrete")
    l.road(-60, -2, 60, -2, w=7)
    for x in (-50, -20, 10, 40):
        l.prop("truck", x, -2, yaw=90)
    l.compound(0, 6, 112, 100, h=2.4, gates="sw", gate=8, mat="metal")
    l.scatter("barrel", 24, -50, -40, 50, 50, margin=1.0)
    l.cover(-10, -24, 3, 0.9, "low", mat="cover")
    l.cover(12, -30, 3, 0.9, "low", mat="cover")
    l.start(0, -50, 0)
    l.route("rows", [(-40, 25), (30, 25), (30, 46), (-40, 46)], 3)
    l.route("bay", [(-50, -12), (50, -12)], 2)
    l.sniper(-30, 14, y=7, yaw=180)
    l.sniper(18, 36, y=7, yaw=190)
    for x, z in ((-50, 50), (50, 50), (50, -40)):
        l.hunter(x, z)
    l.reinforcements(50, -40, 3)
    fill(l, m["NoofEnemy"] + 2, [(-22, 4, 180), (10, 6, 180), (-6, 25, 180), (40, 6, 200), (-44, 4, 160), (26, -36, 180)], heavies=2)
    l.view(-20, 12, -48, 16, 20)
    return l


def m17(L, m):  # Twin Towers Block: city streets round two high blocks
    l = L("assault17", "Twin Towers Block", 120, 120, "day", dict(ground="pavement", wall="concrete", building="facade_concrete", cover="cover"))
    l.comment("a grid of streets; the twin towers in the middle block")
    for c in (-30, 0, 30):
        l.road(c, -60, c, 60, w=9)
        l.road(-60, c, 60, c, w=9)
    l.building(-8, 8, 10, 10, 30)
    l.building(8, -8, 10, 10, 30)
    for x, z, h in [(-46, 46, 12), (-15, 46, 9), (15, 46, 15), (46, 46, 10), (-46, 15, 9), (46, 15, 14),
                    (-46, -15, 12), (46, -15, 8), (-46, -46, 10), (-15, -46, 8), (15, -46, 12), (46, -46, 9)]:
        l.building(x, z, 16, 16, h, mat="facade_brick" if (x * z) % 7 else "facade")
    for x, z, yaw in [(-28, -10, 0), (30, 14, 180), (-2, 28, 90), (14, 32, 80), (-33, 30, 10), (28, -28, 0)]:
        l.prop("car", x, z, yaw=yaw)
    l.prop("tank", 0, -30, yaw=90)
    for x, z in [(-20, -30), (20, 30), (-30, 20), (30, -20)]:
        l.cover(x, z, 3, 1, "high", mat="cover")
    l.start(-30, -58, 0)
    l.route("streets", [(-30, -40), (-30, 40), (30, 40), (30, -40)], 3)
    l.route("centre", [(-22, 0), (22, 0)], 1)
    l.sniper(-15, 46, y=9.3, yaw=180)
    for x, z in ((56, 56), (-56, 56)):
        l.hunter(x, z)
    l.reinforcements(-56, 56, 3)
    fill(l, m["NoofEnemy"] + 2, [(0, 30, 180), (-30, 0, 90), (30, 0, 270), (0, -22, 180), (-20, 30, 180), (20, -30, 0), (0, 56, 180)], heavies=1)
    l.view(-31, 5, -57, 5, 12)
    return l


def m18(L, m):  # Storm Drain: a sunken concrete channel through the district
    l = L("assault18", "Storm Drain", 100, 150, "overcast", dict(ground="concrete", wall="concrete", building="facade_concrete", cover="cover", ramp="concrete"))
    l.comment("the drain runs north below street level; streets on both banks")
    l.box(-30, 0, 40, 150, 4, mat="pavement")
    l.box(30, 0, 40, 150, 4, mat="pavement")
    for z in (-50, 0, 50):
        l.add(f"box 0 {z} 20 4 1 y=3 mat=concrete")
    l.ramp(-6, -70, 0, -6, -60, 4, w=3)
    l.ramp(6, 60, 0, 6, 70, 4, w=3)
    l.ramp(-8, 20, 0, -8, 30, 4, w=3)
    for x in (-36, 36):
        for z in (-50, -16, 20, 54):
            l.add(f"building {x} {z} 12 14 {8 + (z % 3)} y=4")
    l.scatter("barrel", 10, -8, -70, 8, 70, margin=1.0)
    for z in (-40, -10, 14, 40):
        l.cover(0, z, 3, 1, "low", mat="cover")
    l.start(0, -72, 0)
    l.route("channel", [(-5, -50), (-5, 60), (5, 60), (5, -50)], 3)
    for x in (-20, 20):
        for z in (-40, 0, 40):
            l.npc("Rifleman", x, z, y=4, flags="watch", yaw=180 if z > -20 else 90)
    l.sniper(-36, 54, y=12.3, yaw=180)
    l.sniper(36, 20, y=14.3, yaw=200)
    for x, z in ((-4, 72), (4, 72), (0, 68)):
        l.hunter(x, z)
    l.reinforcements(0, 70, 4)
    fill(l, m["NoofEnemy"] + 2, [(-16, 60, 180), (16, 64, 180), (-16, -20, 90), (16, 8, 270), (0, 26, 180)], heavies=3)
    l.view(-20, 9, -72, 14, 10)
    return l


def m19(L, m):  # Black Orchard: rows of trees and a farm at night
    l = L("assault19", "Black Orchard", 130, 130, "night", dict(ground="grass", wall="stone", building="facade_night", cover="sandbag"))
    l.comment("the orchard rows, a farmhouse with a lit window, a barn")
    for x in range(-48, 52, 8):
        for z in range(-40, 30, 7):
            if abs(x) > 4:
                l.prop("tree", x + (z % 3) * 0.4, z, s=0.8)
    l.building(-20, 44, 14, 10, 6, mat="facade_lit")
    l.building(22, 46, 18, 12, 8, mat="wood")
    l.wall(-60, 36, -30, 36, h=1.2, mat="stone")
    l.wall(-10, 36, 60, 36, h=1.2, mat="stone")
    for x, z in [(-20, 34), (22, 34), (0, 50), (-40, 50), (40, 54)]:
        l.lamp(x, z, 4, color="#ffbe78", range=14)
    l.lamp(0, -20, 3, color="#ff9a50", range=12)
    l.start(0, -60, 0)
    l.route("rows", [(-52, -44), (52, -44), (52, 30), (-52, 30)], 3)
    l.route("farm", [(-40, 44), (40, 40)], 2)
    l.sniper(-20, 44, y=6.3, yaw=180)
    l.sniper(22, 46, y=8.3, yaw=180)
    for x, z in ((-60, 60), (60, 60), (-60, -10), (60, -10)):
        l.hunter(x, z)
    l.reinforcements(60, 60, 4)
    fill(l, m["NoofEnemy"] + 2, [(-4, 0, 180), (4, 20, 180), (-4, -30, 180), (0, 40, 180), (-30, 56, 180), (40, 30, 200), (-50, 0, 90)], heavies=4)
    l.view(-6, 4, -56, 6, 8)
    return l


def m20(L, m):  # Steel Rain: a city block under siege, with allies
    l = L("assault20", "Steel Rain", 120, 120, "dusk", dict(ground="asphalt", wall="brick", building="facade_brick", cover="cover", road="asphalt"))
    l.comment("ruins, barricades of cars and tanks; the enemy holds the north side")
    for x, z, w, d, h in [(-40, 40, 18, 16, 10), (-10, 44, 14, 12, 6), (20, 42, 16, 14, 12), (46, 36, 10, 20, 8),
                          (-44, 0, 14, 20, 4), (44, -6, 12, 14, 3), (-30, -40, 16, 12, 7), (30, -42, 18, 12, 5)]:
        l.building(x, z, w, d, h)
    for x in range(-36, 40, 9):
        l.prop("car", x, 14, yaw=90 + (x % 20))
    l.prop("tank", -14, -6, yaw=20)
    l.prop("tank", 16, 24, yaw=190)
    for x in (-24, 0, 24):
        l.cover(x, -18, 3, 0.9, "low", mat="cover")
    l.start(0, -56, 0)
    for x in (-4, 4):
        l.ally(x, -50)
    l.advance(0, -40, 30, 6, (0, -26))
    l.route("line", [(-46, 24), (46, 24), (46, 30), (-46, 30)], 3)
    l.sniper(-40, 40, y=10.3, yaw=180)
    l.sniper(20, 42, y=12.3, yaw=190)
    for x, z in ((-56, 56), (56, 56), (0, 58), (-56, -56)):
        l.hunter(x, z)
    l.reinforcements(0, 58, 4)
    fill(l, m["NoofEnemy"] + 5, [(-30, 24, 180), (-12, 30, 180), (8, 30, 180), (30, 30, 180), (0, 20, 180), (-24, 52, 180), (34, 54, 190), (0, 54, 180)], heavies=6)
    l.view(-18, 9, -52, 12, 15)
    return l


def m21(L, m):  # Old Fort: stone walls, corner towers, a courtyard
    l = L("assault21", "Old Fort", 130, 130, "day", dict(ground="dirt", wall="stone", building="facade", cover="sandbag", ramp="stone"))
    l.comment("the fort: a square of high stone walls with a gate, a walk along the south wall")
    l.compound(0, 10, 70, 70, h=7, gates="s", gate=7, mat="stone")
    l.box(-18, -22, 30, 4, 4, mat="stone")
    l.box(18, -22, 30, 4, 4, mat="stone")
    l.ramp(-30, -10, 0, -30, -19, 4, w=3, mat="stone")
    l.ramp(30, -10, 0, 30, -19, 4, w=3, mat="stone")
    # The south-west tower stands lower: its marksman covers the way in.
    for x, z, h in [(-35, -25, 9.5), (35, -25, 10), (-35, 45, 10), (35, 45, 10)]:
        l.box(x, z, 8, 8, h, mat="stone")
    l.building(-12, 28, 16, 12, 6)
    l.building(16, 30, 12, 14, 8)
    for x, z in [(-16, 4), (0, 10), (16, 2), (-4, -8), (10, 16)]:
        l.cover(x, z, 2.6, 0.9, "low")
    l.scatter("rock", 10, -62, -62, 62, -34, margin=3)
    l.scatter("tree", 8, -62, -62, 62, -34, margin=3)
    l.start(0, -60, 0)
    for x in (-24, -10, 10, 24):
        l.npc("Rifleman", x, -22, y=4, flags="watch", yaw=180)
    # Three of the four towers are manned: the east one over the gate road is left open.
    for x, z in [(-35, -25), (-35, 45), (35, 45)]:
        l.npc("Sniper", x, z, y=9.5 if z < 0 else 10, flags="watch", yaw=180)
    l.route("court", [(-24, 0), (24, 0), (24, 18), (-24, 18)], 3)
    for x, z in ((-60, 60), (60, 60), (-60, 10)):
        l.hunter(x, z)
    l.reinforcements(60, 60, 5)
    fill(l, m["NoofEnemy"] + 2, [(-10, 14, 180), (6, 22, 180), (-22, 34, 180), (28, 20, 200), (0, -14, 180), (-28, 14, 160), (0, 40, 180)], heavies=4)
    l.view(-28, 10, -62, 10, 20)
    return l


def m22(L, m):  # High Dam: the crest road of a dam over the reservoir
    l = L("assault22", "High Dam", 120, 150, "overcast", dict(ground="rock", wall="concrete", building="facade_concrete", cover="cover", ramp="concrete"))
    l.lines = [x for x in l.lines if not x.startswith("size")]
    l.comment("the valley floor, the dam wall with its crest road, the reservoir behind")
    l.ground(0, -35, 120, 80, mat="grass")
    l.water(0, 320, 1400, 600, y=6)
    l.box(0, 12, 120, 14, 10, mat="concrete")
    l.ramp(-50, -20, 0, -50, 4, 10, w=5)
    l.ramp(50, -20, 0, 50, 4, 10, w=5)
    l.add("building -30 14 10 8 4 y=10")
    l.add("building 30 14 10 8 5 y=10")
    l.add("building 0 15 8 6 3 y=10")
    for x in (-44, -16, 16, 44):
        l.add(f"cover {x} 8 2.6 1 low y=10 mat=cover")
    l.building(-20, -40, 14, 10, 6)
    l.building(24, -36, 12, 12, 5, mat="metal")
    l.scatter("rock", 12, -56, -72, 56, -14, margin=3)
    l.scatter("pine", 10, -56, -72, 56, -14, margin=3)
    l.start(0, -72, 0)
    for x in range(-52, 56, 13):
        l.npc("Rifleman", x, 9, y=10, flags="watch", yaw=180)
    l.npc("Sniper", -30, 14, y=14.3, flags="watch", yaw=180)
    l.npc("Sniper", 30, 14, y=15.3, flags="watch", yaw=180)
    l.route("valley", [(-44, -10), (44, -10), (44, -50), (-44, -50)], 3)
    for x, z in ((-56, -70), (56, -70), (0, -10)):
        l.hunter(x, z)
    l.reinforcements(56, -70, 5)
    fill(l, m["NoofEnemy"] + 8, [(-30, -26, 180), (30, -20, 180), (0, -30, 180), (-10, -56, 0), (40, -56, 0), (-40, -60, 0)], heavies=5)
    l.view(-40, 8, -70, 14, 20)
    return l


def m23(L, m):  # Deep Cover: the cell leaders' compound in the woods at night
    l = L("assault23", "Deep Cover", 130, 130, "night", dict(ground="mud", wall="timber", building="facade_night", cover="sandbag"))
    l.comment("dense woods round a walled camp; lamps only inside the wall")
    l.compound(0, 14, 56, 44, h=2.6, gates="sn", gate=6, mat="timber")
    l.building(-14, 22, 14, 10, 5, mat="facade_lit")
    l.building(14, 24, 12, 10, 4)
    l.prop("tent", -14, 4, yaw=90)
    l.prop("tent", 10, 4, yaw=90)
    l.prop("truck", 20, 8, yaw=0)
    for x, z in [(-6, 10), (6, 16), (0, 30), (-20, 10)]:
        l.lamp(x, z, 4, color="#ffa860", range=13)
    l.prop("tower", -24, 32)
    l.prop("tower", 24, -4)
    l.scatter("pine", 60, -62, -62, 62, 62, margin=2.5)
    l.start(0, -60, 0)
    l.route("woods", [(-40, -40), (40, -40), (40, 50), (-40, 50)], 4)
    l.route("camp", [(-20, 0), (20, 0), (20, 30), (-20, 30)], 2)
    l.sniper(-24, 32, y=6.0, yaw=180)
    l.sniper(24, -4, y=6.0, yaw=180)
    for x, z in ((-60, 60), (60, 60), (-60, -20), (60, -20), (0, 60)):
        l.hunter(x, z)
    l.reinforcements(0, 60, 5)
    fill(l, m["NoofEnemy"] + 7, [(-8, 22, 180), (4, 24, 180), (-2, 12, 180), (16, 14, 200), (-16, 14, 160), (0, 40, 180), (-30, 20, 90), (30, 20, 270)], heavies=6)
    l.view(4, 5, -34, 8, -5)
    return l


def m24(L, m):  # Final Assault: the enemy's main base, with allies
    l = L("assault24", "Final Assault", 160, 160, "dusk", dict(ground="gravel", wall="concrete", building="facade_concrete", cover="cover"))
    l.comment("the base: hangars, a command block, towers at the corners, armour on the apron")
    l.compound(0, 20, 110, 100, h=3.5, gates="sew", gate=8)
    l.building(-28, 40, 24, 16, 10, mat="metal")
    l.building(26, 44, 22, 18, 12, mat="metal")
    l.building(0, 16, 16, 12, 14)
    for x, z in [(-52, -27), (52, -27), (-52, 67), (52, 67)]:
        l.prop("tower", x - 4 if x < 0 else x + 4, z)
    for x, z, yaw in [(-20, -2, 90), (20, 0, 270), (-36, 16, 0), (36, 20, 180)]:
        l.prop("tank", x, z, yaw=yaw)
    l.road(0, -80, 0, -30, w=9)
    l.comment("watchtowers on the road in and either side of the gate")
    for x, z, w in [(-26, -44, 8), (26, -44, 8), (-22, -20, 6), (22, -20, 6)]:
        l.box(x, z, w, w, 10, mat="concrete")
    for x, z in [(-8, -20), (8, -14), (-30, 0), (30, 4)]:
        l.cover(x, z, 2.6, 0.9, "low", mat="cover")
    l.scatter("container", 6, -46, 50, 46, 66, margin=2)
    l.scatter("barrel", 10, -46, -24, 46, 66)
    l.start(0, -76, 0)
    for x in (-8, -3, 3, 8):
        l.ally(x, -70)
    l.advance(0, -60, 30, 6, (0, -40))
    l.route("apron", [(-44, -18), (44, -18), (44, 6), (-44, 6)], 4)
    l.route("hangars", [(-44, 30), (44, 30), (44, 62), (-44, 62)], 3)
    for x, z in [(-56, 67), (56, 67)]:
        l.sniper(x, z, y=6.0, yaw=180)
    for x, z in [(-26, -44), (26, -44), (-22, -20), (22, -20)]:
        l.sniper(x, z, y=10, yaw=150 if x < 0 else 210)
    l.sniper(0, 16, y=14.3, yaw=180)
    for x, z in ((-76, 76), (76, 76), (-76, 0), (76, 0), (0, 76)):
        l.hunter(x, z)
    l.reinforcements(0, 76, 6)
    fill(l, m["NoofEnemy"] + 6, [(-12, 24, 180), (12, 26, 180), (-30, 24, 180), (34, 30, 180), (0, 36, 180), (-20, 56, 180), (20, 58, 180), (0, -4, 180), (-40, 44, 90), (40, 40, 270)], heavies=5)
    l.view(-30, 14, -76, 14, 20)
    return l


def assault_levels():
    return [m01, m02, m03, m04, m05, m06, m07, m08, m09, m10, m11, m12,
            m13, m14, m15, m16, m17, m18, m19, m20, m21, m22, m23, m24]
