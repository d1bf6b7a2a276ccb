#!/usr/bin/env python3
"""Lays out the street network of a city file (content/cities/<Scene>.json) from a short plan.

A plan names its one-way roads, its junctions, and the paths of each street as corner points;
this script rounds the corners, and places what the traffic needs around them: spawn areas at
the entries, street volumes between the junctions, collision areas over the junctions, the
countdown volumes (TimerOn before a street's first light, StopTimer after a path's first
junction, or further on where another path would cross it too, or for the paths a plan names,
just before the first junction), street ends, stop zones and light models, warning crosses, barrier
pieces at the railway, and the scenery (asphalt, sidewalks, lane markings, zebra crossings,
buildings, trees). Run it from the repository root:

    python3 scripts/citygen.py            # writes Cidade02, Cidade03 and Cidade04
    python3 scripts/citygen.py --format content/cities/*.json   # lays out files written by hand

City files are written with every array of numbers or words on one line, so that a change to
the content shows as a change of a few lines.

The plans below are the cities; edit them and run the script again.
"""
import json
import math
import random
import sys
from pathlib import Path

RADIUS = 4.0        # corner radius of a turning path
JUNCTION = 9.0      # side of a junction's collision area
ROAD = 6.0          # asphalt width of a two-lane one-way road
STOP_AT = 12.5      # stop zone centre, before the junction centre
TIMER_AT = 20.0     # TimerOn, before the junction centre of a street's first junction
CROSS_AT = 7.0      # the warning cross trigger, before the first junction centre
TRACK_X = 17.53     # the railway


def v(*a):
    return [round(float(x), 3) for x in a]


def unit(a, b):
    dx, dz = b[0] - a[0], b[1] - a[1]
    l = math.hypot(dx, dz)
    return (dx / l, dz / l)


def yaw_of(d):
    """Degrees about +y that turn +z onto the direction d (x, z)."""
    return round(math.degrees(math.atan2(d[0], d[1])), 3)


def rounded(corners):
    """Control points through axis-aligned corner points, corners rounded with RADIUS."""
    pts = [corners[0]]
    for i in range(1, len(corners)):
        a, b = corners[i - 1], corners[i]
        d = unit(a, b)
        start = pts[-1]
        seg_len = math.hypot(b[0] - start[0], b[1] - start[1])
        turn_next = i + 1 < len(corners)
        end_gap = RADIUS if turn_next else 0.0
        # points along the straight, at most 12 apart, and 10 and 4 before a corner
        stops = []
        s = 12.0
        while s < seg_len - end_gap - 6:
            stops.append(s)
            s += 12.0
        if turn_next and seg_len - 10 > 2:
            stops.append(seg_len - 10)
        stops.append(seg_len - end_gap)
        for s in sorted(set(round(x, 3) for x in stops)):
            if s <= 0.5:
                continue
            pts.append((start[0] + d[0] * s, start[1] + d[1] * s))
        if turn_next:
            d2 = unit(b, corners[i + 1])
            # arc from b - R d to b + R d2, centre at b - R d + R d2
            cx, cz = b[0] - RADIUS * d[0] + RADIUS * d2[0], b[1] - RADIUS * d[1] + RADIUS * d2[1]
            for ang in (30, 60):
                t = math.radians(ang)
                # from the start point (relative -R d2) rotating towards (+R d)
                px = cx + (-RADIUS * d2[0]) * math.cos(t) + (RADIUS * d[0]) * math.sin(t)
                pz = cz + (-RADIUS * d2[1]) * math.cos(t) + (RADIUS * d[1]) * math.sin(t)
                pts.append((px, pz))
            pts.append((b[0] + d2[0] * RADIUS, b[1] + d2[1] * RADIUS))
    return pts


def polyline_length(pts):
    return sum(math.hypot(pts[i][0] - pts[i - 1][0], pts[i][1] - pts[i - 1][1]) for i in range(1, len(pts)))


def point_at(pts, dist):
    """Point and heading at arc distance `dist` along the polyline."""
    acc = 0.0
    for i in range(1, len(pts)):
        a, b = pts[i - 1], pts[i]
        l = math.hypot(b[0] - a[0], b[1] - a[1])
        if acc + l >= dist or i == len(pts) - 1:
            t = min(1.0, max(0.0, (dist - acc) / l)) if l > 0 else 0
            return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t), unit(a, b)
        acc += l
    raise ValueError


def samples(pts, step=0.5):
    L = polyline_length(pts)
    out = []
    s = 0.0
    while s <= L:
        out.append((s, point_at(pts, s)[0]))
        s += step
    return out


def in_box(p, c, size, yaw=0.0):
    # yaw is 0 or 90 in these plans: boxes are axis-aligned
    sx, sz = (size[0], size[2]) if abs(yaw) % 180 < 1 else (size[2], size[0])
    return abs(p[0] - c[0]) <= sx / 2 and abs(p[1] - c[1]) <= sz / 2


def along_box(c, d, along, across, y=1.0, h=2.0):
    """An axis-aligned trigger volume around c, `along` long in direction d, `across` wide."""
    if abs(d[0]) > 0.5:
        return {"center": v(c[0], y, c[1]), "size": v(along, h, across)}
    return {"center": v(c[0], y, c[1]), "size": v(across, h, along)}


class City:
    def __init__(self, scene, seed):
        self.scene = scene
        self.rng = random.Random(seed)
        self.roads = []       # (tag, start (x,z), end (x,z))
        self.junctions = []   # (name, (x,z))
        self.streets = []     # (tag, [paths]) path = (name, corners)
        self.lights = []      # (road approach dir, junction centre, autoClose)
        self.crossings = []   # barriers: (road direction, z of the road)
        self.cameras = []
        self.palette = []
        self.ground = (0.42, 0.6, 0.35)
        self.blocks = []      # (x0, z0, x1, z1, kind) kind: "city", "park", "low"
        self.heights = (4, 12)
        # paths whose countdown ends before their first junction (True: all of them)
        self.stop_before = True
        self.roof = None

    # ---- plan ----
    def road(self, tag, a, b):
        self.roads.append((tag, a, b))

    def junction(self, name, c):
        self.junctions.append((name, c))

    def street(self, tag, paths):
        self.streets.append((tag, paths))

    def light(self, direction, junction, auto=False):
        self.lights.append((direction, junction, auto))

    # ---- layout ----
    def junction_box(self, c):
        return (c, [JUNCTION, 2, JUNCTION])

    def in_any_junction(self, p, margin=0.0):
        for _, c in self.junctions:
            if abs(p[0] - c[0]) <= JUNCTION / 2 + margin and abs(p[1] - c[1]) <= JUNCTION / 2 + margin:
                return True
        return False

    def junctions_on(self, pts):
        """Junctions a path passes, in order, with the arc distance of entry and exit."""
        out = []
        inside = None
        for s, p in samples(pts, 0.25):
            hit = None
            for name, c in self.junctions:
                if abs(p[0] - c[0]) <= JUNCTION / 2 and abs(p[1] - c[1]) <= JUNCTION / 2:
                    hit = (name, c)
            if hit and (inside is None or inside[0] != hit[0]):
                inside = [hit[0], hit[1], s, s]
                out.append(inside)
            elif hit and inside:
                inside[3] = s
            elif not hit:
                inside = None
        return out

    def build(self):
        doc = {"scene": self.scene, "groundHeight": 0, "carCreator": {"position": [0, 0, 0]}}
        streets_json = []
        vols = []
        all_paths = []  # (street index, name, pts)
        for si, (tag, paths) in enumerate(self.streets):
            pj = []
            for name, corners in paths:
                pts = rounded(corners)
                all_paths.append((si, name, pts))
                pj.append({"name": name, "points": [v(p[0], 0, p[1]) for p in pts]})
            start = rounded(paths[0][1])
            d = unit(start[0], start[1])
            c = (start[0][0] + d[0] * 1.0, start[0][1] + d[1] * 1.0)
            streets_json.append({"tag": tag, "spawnArea": along_box(c, d, 6, 5), "paths": pj})
        doc["streets"] = streets_json

        # collision areas
        for name, c in self.junctions:
            vols.append({"name": "AreaDeColisao" + name, "tag": "AreaDeColisao", "center": v(c[0], 1, c[1]),
                         "size": v(JUNCTION, 2, JUNCTION)})

        # street volumes: each road, cut where it passes junctions
        n = {}
        for tag, a, b in self.roads:
            d = unit(a, b)
            L = math.hypot(b[0] - a[0], b[1] - a[1])
            cuts = []
            for _, c in self.junctions:
                # distance along the road of a junction on it
                t = (c[0] - a[0]) * d[0] + (c[1] - a[1]) * d[1]
                off = abs((c[0] - a[0]) * d[1] - (c[1] - a[1]) * d[0])
                if off < 0.5 and -JUNCTION / 2 < t < L + JUNCTION / 2:
                    cuts.append(t)
            pieces = []
            s = 0.0
            for t in sorted(cuts):
                pieces.append((s, t - JUNCTION / 2))
                s = t + JUNCTION / 2
            pieces.append((s, L))
            for s0, s1 in pieces:
                if s1 - s0 < 1:
                    continue
                m = (s0 + s1) / 2
                c = (a[0] + d[0] * m, a[1] + d[1] * m)
                n[tag] = n.get(tag, 0) + 1
                box = along_box(c, d, s1 - s0, 5)
                vols.append({"name": "%sTrecho%02d" % (tag, n[tag]), "tag": tag, **box})

        # TimerOn before each street's first junction; crosses there too
        cruzes = []
        for si, (tag, paths) in enumerate(self.streets):
            pts = rounded(paths[0][1])
            js = self.junctions_on(pts)
            first = js[0]
            centre_s = (first[2] + first[3]) / 2
            p, d = point_at(pts, centre_s - TIMER_AT)
            vols.append({"name": "TimerOn" + tag, "tag": "TimerOn", **along_box(p, d, 2, 5)})
            pc, dc = point_at(pts, centre_s - CROSS_AT)
            r = (dc[1], -dc[0])
            ps, _ = point_at(pts, centre_s - 15)
            cruzes.append({"caminhos": [name for name, _ in paths],
                           "cruz": {"name": "CruzEmergencia%02d" % (si + 1),
                                    "sprite": v(ps[0] - 6 * r[0], 3.5, ps[1] - 6 * r[1]),
                                    **along_box(pc, dc, 1.5, 6)}})

        # StopTimer after each path's last junction, moved on until no path with another
        # StopTimer passes it; FinalRua at each path's end
        stops = {}   # key -> (centre, d)
        path_stop = {}
        for si, name, pts in all_paths:
            js = self.junctions_on(pts)
            if self.stop_before is True or name in self.stop_before:
                s = js[0][2] - (6.0 - JUNCTION / 2)
            else:
                s = js[0][3] + 5.0
            path_stop[name] = s
        def stop_box(pts, s):
            p, d = point_at(pts, s)
            return p, d
        for _ in range(60):
            changed = False
            boxes = {name: stop_box(pts, path_stop[name]) for _, name, pts in all_paths}
            for si, name, pts in all_paths:
                p, d = boxes[name]
                box = along_box(p, d, 2, 5)
                for sj, other, opts in all_paths:
                    if other == name:
                        continue
                    op, od = boxes[other]
                    same = math.hypot(op[0] - p[0], op[1] - p[1]) < 1.0
                    if same:
                        continue
                    if any(in_box(q, (box["center"][0], box["center"][2]), box["size"]) for _, q in samples(opts, 0.25)):
                        path_stop[name] += 3.0
                        changed = True
                        break
            if not changed:
                break
        else:
            sys.exit(self.scene + ": cannot place the StopTimer volumes: " +
                     ", ".join("%s %.0f" % (k, x) for k, x in path_stop.items()))
        seen = []
        k = 0
        for si, name, pts in all_paths:
            p, d = stop_box(pts, path_stop[name])
            if any(math.hypot(q[0] - p[0], q[1] - p[1]) < 1.0 for q in seen):
                continue
            seen.append(p)
            k += 1
            vols.append({"name": "StopTimer%02d" % k, "tag": "StopTimer", **along_box(p, d, 2, 5)})
        ends = []
        for si, name, pts in all_paths:
            e = pts[-1]
            if any(math.hypot(q[0] - e[0], q[1] - e[1]) < 1.0 for q in ends):
                continue
            ends.append(e)
            d = unit(pts[-2], pts[-1])
            c = (e[0] - d[0] * 1.0, e[1] - d[1] * 1.0)
            vols.append({"name": "FinalRua%02d" % len(ends), "tag": "FinalRua", **along_box(c, d, 6, 5)})
        doc["volumes"] = vols

        lights = []
        for i, (d, jc, auto) in enumerate(self.lights):
            r = (d[1], -d[0])
            sz = (jc[0] - STOP_AT * d[0], jc[1] - STOP_AT * d[1])
            model = (jc[0] - 10.5 * d[0] + 3.5 * r[0], jc[1] - 10.5 * d[1] + 3.5 * r[1])
            button = (sz[0] + 5.5 * r[0], sz[1] + 5.5 * r[1])
            lights.append({"model": "Semaforo%02d" % (i + 1), "button": "BotaoSemaforo%02d" % (i + 1),
                           "modelPosition": v(model[0], 0, model[1]), "modelYaw": yaw_of((-d[0], -d[1])),
                           "buttonPosition": v(button[0], 0.6, button[1]),
                           "stopZone": along_box(sz, d, 3, 5), "autoClose": auto})
        doc["lights"] = lights
        doc["cameras"] = self.cameras
        doc["emergencia"] = {"ruas": cruzes}

        if self.crossings:
            bars = []
            for i, (dx, z) in enumerate(self.crossings):
                # dx = +1 eastbound (comes from the west), -1 westbound
                r = (0, -dx)  # the driver's right
                zc = TRACK_X - dx * 8.0
                post = (TRACK_X - dx * 3.3, z + 3.3 * r[1])
                bars.append({"name": "BotaoCancela%02d" % (i + 1) if i else "BotaoCancela",
                             "button": v(TRACK_X - dx * 10.5, 0.6, z + 5.5 * r[1]),
                             "post": v(post[0], 0, post[1]),
                             "armHeading": 90 if r[1] > 0 else -90,
                             "armLength": 6.4,
                             "bell": v(post[0], 0, post[1] + 1.0 * r[1]),
                             "stopZone": {"center": v(zc, 1.0, z), "size": v(4, 2.0, 5)}})
            doc["levelCrossing"] = {"barriers": bars}

        doc["scenery"] = self.scenery(all_paths)
        self.check(all_paths, doc)
        return doc

    # ---- scenery ----
    def scenery(self, all_paths):
        xs = [p[0] for _, _, pts in all_paths for p in pts]
        zs = [p[1] for _, _, pts in all_paths for p in pts]
        x0, x1, z0, z1 = min(xs) - 12, max(xs) + 12, min(zs) - 12, max(zs) + 12
        sc = {"ground": {"center": v((x0 + x1) / 2, -0.05, (z0 + z1) / 2), "size": v(x1 - x0, 0.1, z1 - z0)},
              "groundColor": list(self.ground)}
        roads, walks, marks, zebras = [], [], [], []
        for tag, a, b in self.roads:
            d = unit(a, b)
            L = math.hypot(b[0] - a[0], b[1] - a[1])
            c = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
            if abs(d[0]) > 0.5:
                roads.append({"center": v(c[0], 0.02, c[1]), "size": v(L + ROAD, 0.04, ROAD)})
            else:
                roads.append({"center": v(c[0], 0.02, c[1]), "size": v(ROAD, 0.04, L + ROAD)})
            # sidewalks both sides, cut at the junctions and the track
            r = (d[1], -d[0])
            for side in (-1, 1):
                s = 0.0
                while s < L:
                    p = (a[0] + d[0] * s + side * r[0] * (ROAD / 2 + 0.75), a[1] + d[1] * s + side * r[1] * (ROAD / 2 + 0.75))
                    ok = not self.near_cross_road(p, a, b) and not (self.crossings and abs(p[0] - TRACK_X) < 4)
                    if ok:
                        walks.append(self.flat(p, d, 2.0, 1.5, 0.06))
                    s += 2.0
            # dashed line between the lanes
            s = 3.0
            while s < L - 3:
                p = (a[0] + d[0] * s, a[1] + d[1] * s)
                if not self.in_any_junction(p, 1.5) and not (self.crossings and abs(p[0] - TRACK_X) < 3.5):
                    marks.append({**self.flat(p, d, 1.6, 0.15, 0.05), "color": [0.95, 0.95, 0.9]})
                s += 3.5
        # zebra crossings before every junction approach
        for _, c in self.junctions:
            for d in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                p = (c[0] + d[0] * (JUNCTION / 2 + 1.2), c[1] + d[1] * (JUNCTION / 2 + 1.2))
                if not self.on_road(p):
                    continue
                r = (d[1], -d[0])
                for k in range(-2, 3):
                    q = (p[0] + r[0] * k * 1.1, p[1] + r[1] * k * 1.1)
                    zebras.append({**self.flat(q, d, 1.8, 0.55, 0.05), "color": [0.97, 0.97, 0.97]})
        # stop lines at the lights
        for d, jc, _ in self.lights:
            p = (jc[0] - (STOP_AT - 1.8) * d[0], jc[1] - (STOP_AT - 1.8) * d[1])
            marks.append({**self.flat(p, d, 0.35, 5.0, 0.05), "color": [0.97, 0.97, 0.97]})
        sc["roads"] = roads
        sc["sidewalks"] = walks
        sc["markings"] = marks + zebras
        sc["buildings"], sc["trees"] = self.blocks_fill()
        return sc

    def flat(self, p, d, along, across, y):
        if abs(d[0]) > 0.5:
            return {"center": v(p[0], y, p[1]), "size": v(along, 0.02, across)}
        return {"center": v(p[0], y, p[1]), "size": v(across, 0.02, along)}

    def on_road(self, p, half=ROAD / 2):
        for _, a, b in self.roads:
            if min(a[0], b[0]) - half <= p[0] <= max(a[0], b[0]) + half and \
               min(a[1], b[1]) - half <= p[1] <= max(a[1], b[1]) + half:
                return True
        return False

    def near_cross_road(self, p, a0, b0):
        for _, a, b in self.roads:
            if (a, b) == (a0, b0):
                continue
            if min(a[0], b[0]) - ROAD / 2 - 1.6 <= p[0] <= max(a[0], b[0]) + ROAD / 2 + 1.6 and \
               min(a[1], b[1]) - ROAD / 2 - 1.6 <= p[1] <= max(a[1], b[1]) + ROAD / 2 + 1.6:
                return True
        return False

    def clear_of_streets(self, c, sx, sz, margin):
        for _, a, b in self.roads:
            x0, x1 = min(a[0], b[0]) - ROAD / 2 - margin, max(a[0], b[0]) + ROAD / 2 + margin
            z0, z1 = min(a[1], b[1]) - ROAD / 2 - margin, max(a[1], b[1]) + ROAD / 2 + margin
            if c[0] + sx / 2 > x0 and c[0] - sx / 2 < x1 and c[1] + sz / 2 > z0 and c[1] - sz / 2 < z1:
                return False
        if self.crossings and abs(c[0] - TRACK_X) < sx / 2 + 5:
            return False
        return True

    def blocks_fill(self):
        buildings, trees = [], []
        for (x0, z0, x1, z1, kind) in self.blocks:
            if kind == "park":
                x = x0 + 2
                while x < x1 - 1:
                    z = z0 + 2
                    while z < z1 - 1:
                        p = (x + self.rng.uniform(-1, 1), z + self.rng.uniform(-1, 1))
                        if self.clear_of_streets(p, 1.5, 1.5, 3.0):
                            trees.append({"position": v(p[0], 0, p[1]), "height": round(self.rng.uniform(2.5, 4.2), 2),
                                          "color": self.rng.choice(self.tree_colours)})
                        z += self.rng.uniform(3.5, 5)
                    x += self.rng.uniform(3.5, 5)
                continue
            lo, hi = self.heights if kind == "city" else (2.5, 5)
            x = x0
            while x < x1 - 4:
                w = min(self.rng.uniform(6, 11), x1 - x)
                z = z0
                while z < z1 - 4:
                    dpt = min(self.rng.uniform(6, 11), z1 - z)
                    h = round(self.rng.uniform(lo, hi), 1)
                    c = (x + w / 2, z + dpt / 2)
                    if self.clear_of_streets(c, w - 1, dpt - 1, 1.6):
                        buildings.append({"center": v(c[0], h / 2, c[1]), "size": v(w - 1, h, dpt - 1),
                                          "color": self.rng.choice(self.palette)})
                    z += dpt
                x += w
        # a row of trees along the sidewalks outside the blocks
        return buildings, trees

    # ---- a few checks of the plan itself ----
    def check(self, all_paths, doc):
        for si, name, pts in all_paths:
            if not self.junctions_on(pts):
                sys.exit("%s: %s passes no junction" % (self.scene, name))


def cidade02():
    """City 4: a downtown of one-way avenues; an L-shaped street threads two of its three junctions."""
    c = City("Cidade02", 402)
    J1, J2, J3 = (28, 16), (28, -24), (-12, 16)
    c.junction("A", J1)
    c.junction("B", J2)
    c.junction("C", J3)
    # street 0 westbound at z = 16, street 1 southbound at x = -12 then eastbound at z = -24,
    # street 2 northbound at x = 28
    c.road("Rua01", (66, 16), (-50, 16))
    c.road("Rua02", (-12, 50), (-12, -24))
    c.road("Rua02", (-12, -24), (66, -24))
    c.road("Rua02", (-12, -24), (-12, -50))
    c.road("Rua03", (28, -52), (28, 50))
    c.street("Rua01", [
        ("Rua01_Reta", [(66, 16), (-50, 16)]),
        ("Rua01_Esquerda", [(66, 16), (-12, 16), (-12, -50)]),
    ])
    c.street("Rua02", [
        ("Rua02_Leste", [(-12, 50), (-12, -24), (66, -24)]),
        ("Rua02_Sul", [(-12, 50), (-12, -50)]),
    ])
    c.street("Rua03", [
        ("Rua03_Reta", [(28, -52), (28, 50)]),
        ("Rua03_Direita", [(28, -52), (28, -24), (66, -24)]),
        ("Rua03_Esquerda", [(28, -52), (28, 16), (-50, 16)]),
    ])
    c.light((-1, 0), J1)   # street 0 before A
    c.light((0, 1), J2)    # street 2 before B
    c.light((0, -1), J3)   # street 1 before C
    c.light((0, 1), J1)    # street 2 between B and A
    c.light((-1, 0), J3)   # street 0 between A and C
    c.light((1, 0), J2)    # street 1 between its corner and B
    c.cameras = [{"name": "CameraCid04", "position": [8, 72, -58], "lookAt": [8, 0, -4], "fieldOfView": 60,
                  "enabled": True}]
    c.palette = [[0.55, 0.6, 0.7], [0.7, 0.72, 0.78], [0.45, 0.5, 0.6], [0.8, 0.8, 0.82], [0.6, 0.55, 0.5],
                 [0.35, 0.4, 0.5]]
    c.ground = (0.5, 0.5, 0.48)
    c.tree_colours = [[0.25, 0.5, 0.25], [0.3, 0.55, 0.3]]
    c.heights = (8, 20)
    c.blocks = [(-50, 22, -19, 50, "city"), (-5, 22, 22, 50, "city"), (34, 22, 66, 50, "city"),
                (-5, -17, 22, 9, "park"), (34, -17, 66, 9, "low"), (-50, -44, -19, 9, "park"),
                (-5, -50, 22, -31, "low"), (34, -50, 66, -31, "low")]
    return c


def cidade03():
    """City 5: an industrial suburb by the railway; two avenues cross a southbound street, one
    after the track and one before it, and the train comes through between the junctions and
    the west."""
    c = City("Cidade03", 503)
    J1, J2 = (76, -24), (76, 14)
    c.junction("A", J1)
    c.junction("B", J2)
    c.road("Rua01", (106, -24), (-20, -24))
    c.road("Rua02", (-20, 14), (106, 14))
    c.road("Rua03", (76, 50), (76, -52))
    # A turn always comes from the lane on its own side: lane 0 is the left lane, lane 1 the right.
    # Between the track and the light before B there is room for a street's whole lane count
    # (8 cars a lane), so a queue there never reaches the rails.
    c.street("Rua01", [
        ("Rua01_Reta", [(106, -24), (-20, -24)]),
        ("Rua01_Sul", [(106, -24), (76, -24), (76, -52)]),
    ])
    c.street("Rua02", [
        ("Rua02_Reta", [(-20, 14), (106, 14)]),
        ("Rua02_Sul", [(-20, 14), (76, 14), (76, -52)]),
    ])
    c.street("Rua03", [
        ("Rua03_Reta", [(76, 50), (76, -52)]),
        ("Rua03_Leste", [(76, 50), (76, 14), (106, 14)]),
        ("Rua03_Oeste", [(76, 50), (76, -24), (-20, -24)]),
    ])
    c.light((-1, 0), J1)   # street 0 before A
    c.light((1, 0), J2)    # street 1 before B (after the track)
    c.light((0, -1), J2)   # street 2 before B
    c.light((0, -1), J1)   # street 2 between B and A
    c.crossings = [(-1, -24), (1, 14)]
    c.cameras = [{"name": "CameraCid05", "position": [43, 80, -64], "lookAt": [43, 0, -4], "fieldOfView": 60,
                  "enabled": True}]
    c.palette = [[0.7, 0.45, 0.35], [0.6, 0.4, 0.3], [0.75, 0.7, 0.6], [0.5, 0.5, 0.45], [0.8, 0.6, 0.4]]
    c.ground = (0.55, 0.58, 0.38)
    c.tree_colours = [[0.35, 0.5, 0.2], [0.45, 0.55, 0.2]]
    c.heights = (3, 8)
    c.blocks = [(-20, -18, 11, 8, "low"), (-20, 20, 11, 50, "park"), (-20, -50, 11, -30, "low"),
                (24, -18, 70, 8, "park"), (82, -18, 106, 8, "city"), (82, 20, 106, 50, "low"),
                (24, -50, 70, -30, "low"), (82, -50, 106, -30, "city"), (24, 20, 70, 50, "park")]
    return c


def cidade04():
    """City 6: three junctions either side of the railway; every street meets two others, and
    two cross the track on their way from one junction to the next."""
    c = City("Cidade04", 604)
    J1, J2, J3 = (-25, -24), (62, -24), (-25, 14)
    c.junction("A", J1)
    c.junction("B", J2)
    c.junction("C", J3)
    c.road("Rua01", (-25, -52), (-25, 50))
    c.road("Rua02", (-55, -24), (92, -24))
    c.road("Rua03", (62, -52), (62, 50))
    c.road("Rua03", (62, 14), (-55, 14))
    c.street("Rua01", [
        ("Rua01_Reta", [(-25, -52), (-25, 50)]),
        ("Rua01_Direita", [(-25, -52), (-25, -24), (92, -24)]),
    ])
    c.street("Rua02", [
        ("Rua02_Reta", [(-55, -24), (92, -24)]),
        ("Rua02_Esquerda", [(-55, -24), (62, -24), (62, 50)]),
    ])
    c.street("Rua03", [
        ("Rua03_Oeste", [(62, -52), (62, 14), (-55, 14)]),
        ("Rua03_Direita", [(62, -52), (62, -24), (92, -24)]),
        ("Rua03_Reta", [(62, -52), (62, 50)]),
    ])
    c.light((0, 1), J1)    # street 0 before A
    c.light((1, 0), J1)    # street 1 before A
    c.light((1, 0), J2)    # street 1 before B (after the track)
    c.light((0, 1), J2)    # street 2 before B
    c.light((0, 1), J3)    # street 0 between A and C
    c.light((-1, 0), J3)   # street 2 before C (after the track)
    c.crossings = [(1, -24), (-1, 14)]
    c.cameras = [{"name": "CameraCid06", "position": [18, 84, -68], "lookAt": [18, 0, -4], "fieldOfView": 60,
                  "enabled": True}]
    c.palette = [[0.85, 0.8, 0.65], [0.8, 0.55, 0.45], [0.95, 0.9, 0.8], [0.6, 0.7, 0.8], [0.75, 0.75, 0.7],
                 [0.9, 0.7, 0.5]]
    c.ground = (0.4, 0.55, 0.32)
    c.tree_colours = [[0.2, 0.45, 0.2], [0.3, 0.5, 0.25], [0.5, 0.55, 0.2]]
    c.heights = (5, 14)
    c.blocks = [(-55, -14, -31, 18, "low"), (-19, -14, 11, 18, "park"), (24, -14, 56, 18, "low"),
                (68, -14, 92, 18, "park"), (-55, 30, -31, 50, "low"), (-19, 30, 11, 50, "city"),
                (24, 30, 56, 50, "low"), (68, 30, 92, 50, "city"), (-55, -50, -31, -26, "low"),
                (-19, -50, 11, -26, "city"), (24, -50, 56, -26, "park"), (68, -50, 92, -26, "low")]
    return c


def dumps(value, indent=2, depth=0):
    """JSON text of a city file: objects and arrays of objects or arrays one item a line, an
    array of plain values (a point, a size, a list of names) on one line."""
    pad = " " * (indent * (depth + 1))
    end = " " * (indent * depth)
    if isinstance(value, dict):
        if not value:
            return "{}"
        items = [pad + json.dumps(k) + ": " + dumps(v, indent, depth + 1) for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + end + "}"
    if isinstance(value, list):
        if all(not isinstance(x, (dict, list)) for x in value):
            return "[" + ", ".join(json.dumps(x) for x in value) + "]"
        items = [pad + dumps(x, indent, depth + 1) for x in value]
        return "[\n" + ",\n".join(items) + "\n" + end + "]"
    return json.dumps(value)


def reformat(paths):
    """Rewrites city files in the layout of dumps(); what they hold stays the same."""
    for p in paths:
        path = Path(p)
        doc = json.loads(path.read_text())
        text = dumps(doc) + "\n"
        if json.loads(text) != doc:
            sys.exit(f"citygen: {p}: the rewritten file would not hold the same content")
        path.write_text(text)
        print("laid out", p)


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--format":
        reformat(sys.argv[2:])
        return
    out = Path(__file__).resolve().parent.parent / "content" / "cities"
    for make in (cidade02, cidade03, cidade04):
        c = make()
        doc = c.build()
        text = dumps(doc)
        (out / (c.scene + ".json")).write_text(text + "\n")
        print("wrote", c.scene, len(doc["volumes"]), "volumes", len(doc["lights"]), "lights")


if __name__ == "__main__":
    main()
