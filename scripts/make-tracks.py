#!/usr/bin/env python3
"""Writes the game's track maps, assets/tracks/maa0.json .. maa29.json and maa9981..maa9983.json,
as Tiled JSON maps (one tile = 1 metre, 32 pixels).

Run once to (re)create the maps; after that the maps are the source and are edited in Tiled. Running
it again overwrites hand edits, so only do that on purpose.

Each ordinary track is a string of sections with one character (wheelie straights, bumps, hills,
jumps, gates) that grows harder from maa0 to maa29. The scenery tracks are long mixed rides with no
finish. Heights are in world metres, y up; the start place is the world origin and the ground under
the bike's start is 2.5 m below it.
"""
import json
import math
import os
import sys

PX = 32  # pixels per metre (the tile size)
GROUND0 = -2.5  # ground height at the start, metres: the bikes stand about 2.2 m tall over their wheels
STEP = 0.5  # sampling of curved ground, metres
MAX_SLOPE = 0.38  # steepest ground the bikes climb holding a wheelie (about 21 degrees)
MAX_RAMP = 0.45  # steepest end of a jump ramp (about 24 degrees)


class Track:
    def __init__(self, name, maatype):
        self.name = name
        self.maatype = maatype
        self.pts = []  # ground, left to right
        self.coins = []  # (x, y, myarvo)
        self.gates = []  # (x, ground y, trigger)
        self.props = []  # dicts
        self.fuel = []  # (x, y, amount)
        self.finish = None
        self.wheelie_metres = 0.0  # ground a good rider can wheelie over
        self.x = -40.0
        self.y = GROUND0
        # The start pad: a back wall, then flat ground under the start.
        self.pts.append((self.x - 1.0, self.y + 6.0))
        self.pts.append((self.x, self.y))
        self.flat(40.0, wheelie=False)

    # ---- ground sections -------------------------------------------------------------------------

    def add(self, x, y):
        if self.pts and x <= self.pts[-1][0] + 1e-6:
            return
        self.pts.append((round(x, 3), round(y, 3)))

    def curve(self, length, f, wheelie=True):
        """Ground from here along `length` metres with height self.y + f(t), t in 0..1."""
        n = max(1, int(math.ceil(length / STEP)))
        x0, y0 = self.x, self.y
        for i in range(1, n + 1):
            t = i / n
            self.add(x0 + length * t, y0 + f(t))
        self.x, self.y = x0 + length, y0 + f(1.0)
        if wheelie:
            self.wheelie_metres += length

    def height(self, x):
        p = self.pts
        for i in range(1, len(p)):
            if p[i][0] >= x:
                a, b = p[i - 1], p[i]
                t = (x - a[0]) / (b[0] - a[0])
                return a[1] + (b[1] - a[1]) * t
        return p[-1][1]

    def flat(self, length, wheelie=True):
        self.add(self.x + length, self.y)
        self.x += length
        if wheelie:
            self.wheelie_metres += length

    def slope(self, length, dh, wheelie=True):
        length = max(length, math.pi / 2 * abs(dh) / MAX_SLOPE)
        self.curve(length, lambda t: dh * 0.5 * (1 - math.cos(math.pi * t)), wheelie)

    def hill(self, length, h, wheelie=True):
        length = max(length, math.pi * abs(h) / MAX_SLOPE)
        self.curve(length, lambda t: h * 0.5 * (1 - math.cos(2 * math.pi * t)), wheelie)

    def bumps(self, n, length, h, wheelie=True):
        for _ in range(n):
            self.hill(length, h, wheelie)

    def kicker(self, length, h, ditch, landing):
        """A jump: a ramp up to h and a short lip, a shallow valley (its way out is gentle, so a short
        jump costs time but never traps the bike), then a table and a long landing slope back down
        to the start level."""
        x0, y0 = self.x, self.y
        length = max(length, 2 * h / MAX_RAMP)
        self.curve(length, lambda t: h * t * t, wheelie=False)
        self.add(self.x + 0.6, y0 + h)  # the lip
        self.x += 0.6
        lip = self.x
        self.add(self.x + 3.0, y0 - 0.5)  # a steep face down into the valley
        self.x += 3.0
        self.y = y0 - 0.5
        self.flat(ditch, wheelie=False)
        rise = 0.5 + 0.6 * h
        self.slope(8.0, rise, wheelie=False)
        self.flat(2.0, wheelie=False)
        self.slope(landing, -0.6 * h, wheelie=False)
        self.y = y0
        # Coins on the flight line.
        top = y0 + h
        span = 3.0 + ditch + 4.0
        for i in range(6):
            t = (i + 0.5) / 6
            self.coins.append((lip + t * span, top + 1.4 + h * 0.3 * math.sin(math.pi * t), 200))

    def gate(self, trigger, gap_after=12.0):
        self.flat(3.0, wheelie=False)
        self.gates.append((self.x, self.y, trigger))
        self.flat(gap_after, wheelie=False)

    def coin_line(self, x0, x1, spacing=7.0, lift=1.3, value=100):
        x = x0
        while x <= x1:
            self.coins.append((x, self.height(x) + lift, value))
            x += spacing

    def finish_here(self, runout=40.0):
        self.flat(8.0, wheelie=False)
        self.finish = (self.x, self.y)
        self.flat(runout, wheelie=False)
        self.end_wall()

    def end_wall(self):
        self.add(self.x + 1.0, self.y + 7.0)

    # ---- objects ---------------------------------------------------------------------------------

    def prop(self, kind, x, y, w=0.0, h=0.0, **props):
        self.props.append(dict(kind=kind, x=x, y=y, w=w, h=h, props=props))

    def windmill(self, x):
        """A windmill in the meadow: its tower, and the rotor turning about its depth axis on top."""
        g = min(self.height(x - 1.5), self.height(x + 1.5)) - 0.3
        self.prop("sign", x, g + 3.0, 3.0, 6.0, picture="track_windmill_tower", order=-29)
        self.prop("pyorita", x, g + 6.2, 6.0, 6.0, picture="track_windmill", suunta=1, vauhti=1.0, order=-28)

    def start_dressing(self):
        g = GROUND0
        self.prop("flaganim", -5.0, g + 1.6, kuvat="track_flag_0,track_flag_1,track_flag_2", vaihtonumero=200)
        self.prop("sign", 5.0, g + 1.25, 1.8, 2.5, picture="track_sign_wheelie", order=-28)

    # ---- Tiled output ----------------------------------------------------------------------------

    def to_tiled(self, target):
        xs = [p[0] for p in self.pts]
        ys = [p[1] for p in self.pts]
        x0 = math.floor(min(xs)) - 2
        top = math.ceil(max(ys)) + 14
        bottom = math.floor(min(ys)) - 10
        width = int(math.ceil(max(xs)) - x0 + 2)
        height = int(top - bottom)

        def px(x):
            return round((x - x0) * PX, 2)

        def py(y):
            return round((top - y) * PX, 2)

        next_id = [1]

        def obj(name, x, y, **extra):
            o = {"id": next_id[0], "name": name, "type": "", "x": x, "y": y, "width": 0, "height": 0,
                 "rotation": 0, "visible": True}
            next_id[0] += 1
            o.update(extra)
            return o

        def props(**kv):
            out = []
            for k, v in kv.items():
                t = "bool" if isinstance(v, bool) else "int" if isinstance(v, int) else \
                    "float" if isinstance(v, float) else "string"
                out.append({"name": k, "type": t, "value": v})
            return out

        gx, gy = px(self.pts[0][0]), py(self.pts[0][1])
        ground = obj("ground", gx, gy, polyline=[{"x": round(px(x) - gx, 2), "y": round(py(y) - gy, 2)}
                                                 for x, y in simplify(self.pts, 0.01)])
        start = obj("start", px(0.0), py(0.0), point=True)
        coins = [obj("coin", px(x), py(y), point=True, properties=props(myarvo=v)) for x, y, v in self.coins]
        gates = []
        for x, g, trigger in self.gates:
            w, h = 0.36, 2.3
            gates.append(obj("gate", px(x - w / 2), py(g + h), width=w * PX, height=h * PX,
                             properties=props(trigger=trigger)))
        finish = []
        if self.finish:
            fx, fg = self.finish
            finish.append(obj("maali", px(fx - 0.3), py(fg + 12.0), width=0.6 * PX, height=12.0 * PX))
        propobjs = []
        for p in self.props:
            if p["w"] > 0:
                o = obj(p["kind"], px(p["x"] - p["w"] / 2), py(p["y"] + p["h"] / 2), width=p["w"] * PX,
                        height=p["h"] * PX)
            else:
                o = obj(p["kind"], px(p["x"]), py(p["y"]), point=True)
            o["type"] = p["kind"]
            if p["props"]:
                o["properties"] = props(**p["props"])
            propobjs.append(o)
        fuel = [obj("Canister", px(x), py(y), point=True, properties=props(fuel=float(a))) for x, y, a in self.fuel]

        layers = []
        for lid, (name, objects) in enumerate([("ground", [ground]), ("start", [start]), ("coins", coins),
                                               ("finish", finish), ("gates", gates), ("props", propobjs),
                                               ("fuel", fuel)], start=1):
            layers.append({"id": lid, "name": name, "type": "objectgroup", "draworder": "topdown",
                           "objects": objects, "opacity": 1, "visible": True, "x": 0, "y": 0})
        return {
            "type": "map", "version": "1.8", "tiledversion": "1.8.2", "orientation": "orthogonal",
            "renderorder": "right-down", "infinite": False, "compressionlevel": -1,
            "width": width, "height": height, "tilewidth": PX, "tileheight": PX,
            "nextlayerid": len(layers) + 1, "nextobjectid": next_id[0],
            "properties": props(maatype=self.maatype, target=target),
            "tilesets": [], "layers": layers,
        }


def simplify(pts, tol):
    """Douglas-Peucker, keeping the ends: fewer points on straights, the same shape."""
    if len(pts) < 3:
        return pts
    keep = [False] * len(pts)
    keep[0] = keep[-1] = True
    stack = [(0, len(pts) - 1)]
    while stack:
        a, b = stack.pop()
        ax, ay = pts[a]
        bx, by = pts[b]
        dx, dy = bx - ax, by - ay
        norm = math.hypot(dx, dy) or 1.0
        best, where = 0.0, -1
        for i in range(a + 1, b):
            d = abs(dy * (pts[i][0] - ax) - dx * (pts[i][1] - ay)) / norm
            if d > best:
                best, where = d, i
        if best > tol and where > 0:
            keep[where] = True
            stack.append((a, where))
            stack.append((where, b))
    return [p for p, k in zip(pts, keep) if k]


# ---- the 30 ordinary tracks ------------------------------------------------------------------------

# The wheelie total the test autopilot scores on each track (tests/scenes/tracks_ride_test.cpp prints
# them). The base target T of a track follows from it: the first medal of the first band (T - 70)
# stays within the pilot's reach, the third (T - 20) asks for most of its score, and the share asked
# for rises with the track's difficulty. Measure again after changing a track's shape.
AUTOPILOT_TOTALS = [
    282, 262, 363, 241, 254, 267, 246, 477, 284, 334,
    297, 333, 412, 304, 373, 372, 376, 466, 355, 327,
    360, 395, 606, 405, 403, 378, 404, 628, 478, 438,
]


def base_target(i, wheelie_metres):
    d = i / 29.0
    if i < len(AUTOPILOT_TOTALS):
        return int(round(((0.7 + 0.12 * d) * AUTOPILOT_TOTALS[i] + 30.0) / 5.0)) * 5
    # No measurement yet: half a unit per metre of ground a good rider can wheelie over.
    return int(round(0.5 * wheelie_metres * 0.8 / 5.0)) * 5


CHARACTERS = ["straights", "bumps", "hills", "jumps", "gates"]


def ordinary(i):
    d = i / 29.0  # difficulty 0..1
    character = CHARACTERS[i % 5]
    t = Track("maa%d" % i, [0, 1, 2, 3][(i // 2) % 4])
    t.start_dressing()
    straight = 110.0 - 50.0 * d  # the opening straight shortens as tracks get harder
    t.flat(straight)
    t.coin_line(10.0, straight - 5.0)
    sections = 3 + i // 7
    for s in range(sections):
        k = (s + i) % 3
        if character == "straights":
            if k == 0:
                t.slope(30.0, 1.0 + 2.0 * d)
                t.flat(60.0 - 20.0 * d)
                t.slope(30.0, -(1.0 + 2.0 * d))
            elif k == 1:
                t.bumps(2 + int(2 * d), 14.0 - 4.0 * d, 0.4 + 0.5 * d)
            else:
                t.kicker(14.0, 1.5 + 1.5 * d, 3.0 + 3.0 * d, 18.0)
            t.flat(70.0 - 25.0 * d)
        elif character == "bumps":
            t.bumps(4 + int(4 * d), 16.0 - 6.0 * d, 0.6 + 0.8 * d)
            t.flat(40.0 - 10.0 * d)
            if k == 2:
                t.kicker(14.0, 2.0 + 1.5 * d, 3.0 + 3.0 * d, 18.0)
                t.flat(30.0)
        elif character == "hills":
            h = 2.5 + 3.0 * d
            t.hill(40.0 - 8.0 * d, h)
            t.flat(20.0)
            t.hill(50.0 - 10.0 * d, h * 1.3)
            t.flat(45.0 - 10.0 * d)
            if k == 1:
                t.slope(20.0, 2.0 + 2.0 * d)
                t.flat(30.0)
                t.slope(24.0, -(2.0 + 2.0 * d))
                t.flat(30.0)
        elif character == "jumps":
            t.kicker(16.0 - 3.0 * d, 2.5 + 2.5 * d, 4.0 + 5.0 * d, 20.0)
            t.flat(45.0 - 10.0 * d)
            if k == 1:
                t.bumps(2, 12.0, 0.6 + 0.6 * d)
                t.flat(25.0)
        else:  # gates
            t.gate(trigger=(s % 2 == 1 and d > 0.2), gap_after=14.0)
            t.flat(40.0 - 10.0 * d)
            t.gate(trigger=False, gap_after=12.0)
            t.flat(35.0)
            if k == 0:
                t.bumps(3, 14.0, 0.5 + 0.6 * d)
                t.flat(25.0)
        if s % 2 == 1:
            t.fuel.append((t.x - 12.0, t.y + 1.1, 30))
        else:
            t.coin_line(t.x - 32.0, t.x - 4.0, spacing=6.0)
    t.flat(50.0)
    t.coin_line(t.x - 45.0, t.x - 5.0, spacing=10.0, lift=1.4)
    # A windmill in the meadow half way, a swinging gate arm beside the finish.
    t.windmill((t.x + 20.0) * 0.5)
    t.prop("porttipivot", t.x + 10.0, t.y + 1.8, 4.0, 0.35, order=-20)
    t.finish_here()
    return t, base_target(i, t.wheelie_metres)


def scenery(s):
    """Long mixed rides for the delivery, daily and chase modes: no finish, gentle enough to ride far."""
    t = Track("maa998%d" % s, [1, 2, 3][s - 1])
    t.start_dressing()
    t.flat(80.0)
    t.coin_line(10.0, 75.0)
    r = 0
    while t.x < 3600.0:
        k = (r + s) % 6
        if k == 0:
            t.flat(120.0)
        elif k == 1:
            t.hill(40.0, 3.0 + s)
            t.flat(30.0)
        elif k == 2:
            t.bumps(4, 14.0, 0.6)
            t.flat(40.0)
        elif k == 3:
            t.slope(60.0, 6.0)
            t.flat(80.0)
            t.slope(60.0, -6.0)
        elif k == 4:
            t.kicker(16.0, 2.5, 4.0, 20.0)
            t.flat(50.0)
        else:
            t.flat(60.0)
            t.fuel.append((t.x - 20.0, t.y + 1.1, 30))
        if r % 3 == 0:
            t.coin_line(t.x - 60.0, t.x - 5.0, spacing=9.0)
        if r % 5 == 2:
            t.windmill(t.x - 20.0)
        r += 1
    t.flat(40.0, wheelie=False)
    t.end_wall()
    return t, 0


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets", "tracks")
    os.makedirs(out, exist_ok=True)
    tracks = [ordinary(i) for i in range(30)] + [scenery(s) for s in (1, 2, 3)]
    for t, target in tracks:
        with open(os.path.join(out, t.name + ".json"), "w") as f:
            json.dump(t.to_tiled(target), f, indent=1)
            f.write("\n")
        print("%-8s %6.0f m  maatype %d  target %4d  coins %3d gates %2d" %
              (t.name, t.x, t.maatype, target, len(t.coins), len(t.gates)))


if __name__ == "__main__":
    main()
