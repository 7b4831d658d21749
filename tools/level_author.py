#!/usr/bin/env python3
"""Builds a hidden-object level scene from a compact level description.

    python3 tools/level_author.py --props content/props --out DIR content/levels/Kitchen.json ...

A description (content/levels/<Name>.json, format in docs/levels.md) names the
room, its scenery pieces, the findable kind of each variant and the clutter.
Everything else a level scene holds (camera, lights, the level controller,
the shared screens, sound and ads) is written here, the same for every level.

Placement is seeded: the same description and catalogue give the same scene,
byte for byte. Every findable and clutter prop stands on a surface (the floor
or the top of a scenery piece), never overlaps another object, and every
findable is at least partly visible from some allowed camera pose; a
description that cannot be placed so is refused with the level, the variant
and the prop.
"""
import argparse
import glob
import json
import math
import os
import random
import sys

import level_bombs

# The room is laid out in metres and drawn at this scale, so that the camera
# of every level (its distance, zoom range and pan limits) stays the one the
# first level was tuned with.
ROOM_SCALE = 2.5
# The poses a player (and the level bot) turns the camera through: a full
# turn in 45° steps at the opening pitch, from high above and from low.
PITCHES = (22.0, 45.0, 72.0)
YAWS = tuple(float(a) for a in range(0, 360, 45))
MIN_VISIBLE = 0.5  # of an object's sample points, from its best pose (30 % of its outline and more)
GAP = 0.015  # metres between neighbours
TRIES = 400


class LevelError(Exception):
    pass


def load_catalogue(folder):
    props = {}
    for path in sorted(glob.glob(os.path.join(folder, "*.json"))):
        with open(path, encoding="utf-8") as f:
            for entry in json.load(f).get("props", []):
                props[entry["name"]] = entry
    return props


class Box:
    """An upright box: centre x, z, bottom y, half sizes, yaw in degrees."""

    def __init__(self, x, y, z, hw, hd, h, yaw, name):
        self.x, self.y, self.z, self.hw, self.hd, self.h, self.yaw, self.name = x, y, z, hw, hd, h, yaw, name
        r = math.radians(yaw)
        self.c, self.s = math.cos(r), math.sin(r)

    def to_local(self, px, pz):
        dx, dz = px - self.x, pz - self.z
        # The engine's yaw turns +z towards +x.
        return dx * self.c - dz * self.s, dx * self.s + dz * self.c

    def corners(self):
        out = []
        for sx, sz in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            lx, lz = sx * self.hw, sz * self.hd
            out.append((self.x + lx * self.c + lz * self.s, self.z - lx * self.s + lz * self.c))
        return out

    def overlaps(self, o, gap=GAP):
        if self.y >= o.y + o.h or o.y >= self.y + self.h:
            return False
        # Separating axes of two rectangles on the floor plan.
        a, b = self.corners(), o.corners()
        for box in (self, o):
            for ax in ((box.c, -box.s), (box.s, box.c)):
                pa = [p[0] * ax[0] + p[1] * ax[1] for p in a]
                pb = [p[0] * ax[0] + p[1] * ax[1] for p in b]
                if max(pa) + gap <= min(pb) or max(pb) + gap <= min(pa):
                    return False
        return True

    def hit(self, origin, direction):
        """Whether the ray from origin along direction passes through the box."""
        ox, oz = self.to_local(origin[0], origin[2])
        dx = direction[0] * self.c - direction[2] * self.s
        dz = direction[0] * self.s + direction[2] * self.c
        lo, hi = 0.0, 1e9
        for o, d, mn, mx in ((ox, dx, -self.hw, self.hw), (origin[1], direction[1], self.y, self.y + self.h),
                             (oz, dz, -self.hd, self.hd)):
            if abs(d) < 1e-9:
                if o < mn or o > mx:
                    return False
                continue
            t1, t2 = (mn - o) / d, (mx - o) / d
            if t1 > t2:
                t1, t2 = t2, t1
            lo, hi = max(lo, t1), min(hi, t2)
            if lo > hi:
                return False
        return hi > 1e-6

    def samples(self):
        pts = [(self.x, self.y + self.h, self.z), (self.x, self.y + self.h * 0.5, self.z)]
        for cx, cz in self.corners():
            pts.append((cx * 0.8 + self.x * 0.2, self.y + self.h * 0.9, cz * 0.8 + self.z * 0.2))
            pts.append((cx * 0.8 + self.x * 0.2, self.y + self.h * 0.3, cz * 0.8 + self.z * 0.2))
        return pts


def view_directions():
    for p in PITCHES:
        for y in YAWS:
            pr, yr = math.radians(p), math.radians(y)
            forward = (math.cos(pr) * math.sin(yr), -math.sin(pr), math.cos(pr) * math.cos(yr))
            yield (p, y), (-forward[0], -forward[1], -forward[2])  # towards the camera


VIEWS = list(view_directions())


def clear_rays(box, occluders):
    """For each pose, which of the box's sample points reach the camera."""
    near = [o for o in occluders if o is not box]
    pts = box.samples()
    return [[not any(o.hit(p, back) for o in near) for p in pts] for _, back in VIEWS]


def share(rays):
    return max(sum(r) / len(r) for r in rays)


def best_visibility(box, occluders):
    """The largest share of the box's sample points that one pose sees."""
    return share(clear_rays(box, occluders))


def hidden_by(new, box, rays):
    """The rays of `box` that stay clear once `new` stands in the room."""
    pts = box.samples()
    return [[clear and not new.hit(p, back) for clear, p in zip(pose, pts)]
            for pose, (_, back) in zip(rays, VIEWS)]


def kind_of(name):
    """What the level bot and the objective call a name: capitals and digits."""
    return "".join(c for c in name.upper() if c.isalnum())


def label_of(entry):
    if entry.get("label"):
        return entry["label"]
    words = []
    for c in entry["name"]:
        if c.isupper() and words:
            words.append(" ")
        words.append(c)
    text = "".join(words)
    return text[:1] + text[1:].lower()


OPENING = (45.0, 4.0)  # the camera's pitch and yaw when the intro spin hands it over
OPENING_SIZE = 7.0  # its orthographic size, in drawn units
NARROWEST = 1080.0 / 2400.0  # the narrowest phone screen the game supports


# Apart on the screen at the opening pose by more than a tap's reach (a tap
# finds the first findable object along its cast), in drawn units.
OPENING_APART = 1.0


def opening_point(box):
    pr, yr = math.radians(OPENING[0]), math.radians(OPENING[1])
    right = (math.cos(yr), 0.0, -math.sin(yr))
    up = (math.sin(pr) * math.sin(yr), math.cos(pr), math.sin(pr) * math.cos(yr))
    c = (box.x, box.y + box.h / 2, box.z)
    return (sum(c[i] * right[i] for i in range(3)) * ROOM_SCALE, sum(c[i] * up[i] for i in range(3)) * ROOM_SCALE)


def on_floor_centre_ray(box, reach=0.25):
    """Whether a tap on the middle of the floor at the opening pose would
    reach the box (a tap finds the first findable object along its cast):
    the floor's centre stays a bare spot, where a tap finds nothing."""
    pr, yr = math.radians(OPENING[0]), math.radians(OPENING[1])
    back = (-math.cos(pr) * math.sin(yr), math.sin(pr), -math.cos(pr) * math.cos(yr))
    grown = Box(box.x, box.y - reach, box.z, box.hw + reach, box.hd + reach, box.h + 2 * reach, box.yaw, box.name)
    return grown.hit((0.0, 0.001, 0.0), back)


def in_opening_view(box, occluders, others=()):
    """Whether the box stands clear of the HUD on the narrowest screen at the
    opening pose, with most of it unhidden from that pose, and apart from the
    `others` already placed there."""
    at = opening_point(box)
    if any(math.hypot(at[0] - o[0], at[1] - o[1]) < OPENING_APART for o in others):
        return False
    pr, yr = math.radians(OPENING[0]), math.radians(OPENING[1])
    right = (math.cos(yr), 0.0, -math.sin(yr))
    up = (math.sin(pr) * math.sin(yr), math.cos(pr), math.sin(pr) * math.cos(yr))
    back = (-math.cos(pr) * math.sin(yr), math.sin(pr), -math.cos(pr) * math.cos(yr))
    half_w, half_h = OPENING_SIZE * NARROWEST, OPENING_SIZE
    near = [o for o in occluders if o is not box]
    pts = box.samples()
    seen = 0
    for p in pts:
        sx = sum(p[i] * right[i] for i in range(3)) * ROOM_SCALE
        sy = sum(p[i] * up[i] for i in range(3)) * ROOM_SCALE
        # The clock and the pause button above, the icons, hint and banner below.
        if abs(sx) > half_w * 0.85 or sy > half_h * 0.75 or sy < -half_h * 0.45:
            return False
        if not any(o.hit(p, back) for o in near):
            seen += 1
    return seen / len(pts) >= 0.5


class Room:
    def __init__(self, desc, catalogue, name):
        self.desc, self.catalogue, self.name = desc, catalogue, name
        room = desc["room"]
        self.w, self.d = room["size"]
        self.wall_h = room.get("wallHeight", 2.4)
        self.rng = random.Random(desc.get("seed", 1))
        self.solids = []  # boxes nothing may enter (scenery, placed props)
        self.surfaces = []  # (name, centre x, z, half w, half d, yaw, y)
        self.surfaces.append(("floor", 0.0, 0.0, self.w / 2 - 0.05, self.d / 2 - 0.05, 0.0, 0.0))
        t = 0.1
        # The walls at the back (+z) and on the left (-x): the opening pose looks at them.
        self.walls = [Box(0, 0, self.d / 2 + t / 2, self.w / 2 + t, t / 2, self.wall_h, 0, "Back wall"),
                      Box(-self.w / 2 - t / 2, 0, 0, t / 2, self.d / 2, self.wall_h, 0, "Left wall")]
        self.solids.extend(self.walls)
        self.floor_taken = []  # footprints of the scenery: nothing stands on the floor there
        self.findables = []  # (box, the rays that reach the camera): no later prop may hide one
        self.opening_points = []  # where the candidates in the opening view show on the screen

    def prop(self, name, where):
        entry = self.catalogue.get(name)
        if not entry:
            raise LevelError(f"{self.name}: {where}: prop \"{name}\" is not in the prop catalogue (content/props/)")
        return entry

    def size(self, name, where, scale=1.0):
        w, d, h = self.prop(name, where)["size"]
        return w * scale, d * scale, h * scale

    def place_scenery(self):
        out = []
        for i, piece in enumerate(self.desc.get("scenery", [])):
            where = f"scenery {i} ({piece['prop']})"
            scale = piece.get("scale", 1.0)
            w, d, h = self.size(piece["prop"], where, scale)
            x, z = piece["at"]
            y = piece.get("y", 0.0)
            yaw = piece.get("yaw", 0.0)
            box = Box(x, y, z, w / 2, d / 2, h, yaw, piece["prop"])
            for other in self.solids:
                if other not in self.walls and box.overlaps(other, gap=0):
                    raise LevelError(f"{self.name}: {where} overlaps {other.name}")
            self.floor_taken.append(box)
            inset = piece.get("inset", 0.04)
            shelves = piece.get("shelves")
            if shelves:
                # Open shelving: each board is a surface and a thin solid, so
                # what stands on a lower board stays under the next one.
                # Its sides and back hide what stands inside from some poses.
                c, sn = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
                for k, top in enumerate(shelves):
                    board = Box(x, y + top - 0.02, z, w / 2, d / 2, 0.02, yaw, f"{piece['prop']} board {k}")
                    self.solids.append(board)
                    self.surfaces.append((f"{piece['prop']} {k}", x, z, w / 2 - inset, d / 2 - inset, yaw,
                                          y + top))
                t = 0.02
                for lx, lz, hw, hd in ((-w / 2 + t / 2, 0, t / 2, d / 2), (w / 2 - t / 2, 0, t / 2, d / 2),
                                       (0, d / 2 - t / 2, w / 2, t / 2)):
                    self.solids.append(Box(x + lx * c + lz * sn, y, z - lx * sn + lz * c, hw, hd, h, yaw,
                                           f"{piece['prop']} side"))
            else:
                self.solids.append(box)
                for k, top in enumerate(piece.get("surfaces", [h] if piece.get("surface", True) else [])):
                    self.surfaces.append((f"{piece['prop']} {k}", x, z, w / 2 - inset, d / 2 - inset, yaw, y + top))
            out.append({"prop": piece["prop"], "position": [x, y, z], "yaw": yaw, "scale": scale,
                        "name": piece.get("name", piece["prop"])})
        return out

    def place(self, name, where, scale, on=None, visible=False, opening=False):
        w, d, h = self.size(name, where, scale)
        # Unless told otherwise, props stand on the furniture, not on the floor.
        surfaces = [s for s in self.surfaces
                    if (s[0] != "floor" if on is None else any(s[0].startswith(p) for p in on))]
        # Larger surfaces take more of the props, so the clutter spreads evenly.
        weights = [max(s[3], 0) * max(s[4], 0) for s in surfaces]
        total = sum(weights)
        if total <= 0:
            raise LevelError(f"{self.name}: {where}: no surface to stand on")
        # A spot in the opening view is rarer: it is looked for longer.
        for _ in range(TRIES * 5 if opening else TRIES):
            r = self.rng.random() * total
            s = surfaces[-1]
            for cand, wt in zip(surfaces, weights):
                if r < wt:
                    s = cand
                    break
                r -= wt
            _, sx, sz, shw, shd, syaw, sy = s
            yaw = round(self.rng.random() * 360.0, 1)
            rad = max(w, d) / 2
            if rad > min(shw, shd):
                continue
            lx = (self.rng.random() * 2 - 1) * (shw - rad)
            lz = (self.rng.random() * 2 - 1) * (shd - rad)
            c, sn = math.cos(math.radians(syaw)), math.sin(math.radians(syaw))
            x, z = sx + lx * c + lz * sn, sz - lx * sn + lz * c
            if abs(x) + rad > self.w / 2 or abs(z) + rad > self.d / 2:
                continue
            box = Box(round(x, 3), sy, round(z, 3), w / 2, d / 2, h, yaw, name)
            if sy + h > self.wall_h or any(box.overlaps(o) for o in self.solids):
                continue
            if sy < 0.01 and any(box.overlaps(o) for o in self.floor_taken):
                continue
            if visible and on_floor_centre_ray(box):
                continue
            rays = clear_rays(box, self.solids) if visible else None
            if visible and share(rays) < MIN_VISIBLE:
                continue
            if opening and not in_opening_view(box, self.solids, self.opening_points):
                continue
            # Nothing placed later may hide an object to find from every pose.
            kept = [(f, hidden_by(box, f, r)) for f, r in self.findables]
            if any(share(r) < MIN_VISIBLE for _, r in kept):
                continue
            self.findables = kept
            if visible:
                self.findables.append((box, rays))
            if opening:
                self.opening_points.append(opening_point(box))
            self.solids.append(box)
            return box
        raise LevelError(f"{self.name}: {where}: prop \"{name}\" finds no free spot on a surface "
                         f"after {TRIES} tries (fewer props, or more surfaces)")


def component(type_, fields=None, cid=None):
    c = {"type": type_}
    if cid:
        c["id"] = cid
    if fields:
        c["fields"] = fields
    return c


def placed(box, template, name, extra=None):
    o = {"name": name, "template": template, "position": [round(box.x, 3), round(box.y, 3), round(box.z, 3)],
         "rotation": [0, box.yaw, 0]}
    if extra:
        o.update(extra)
    return o


def scale_of(s):
    return {} if s == 1.0 else {"scale": [s, s, s]}


def build(desc, catalogue, name):
    room = Room(desc, catalogue, name)
    scenery = room.place_scenery()
    rs = desc["room"]
    children = [
        {"name": "Floor", "position": [0, -0.01, 0], "scale": [room.w, 0.02, room.d],
         "components": [component("MeshRenderer", {"mesh": "Cube", "color": rs.get("floor", "#B89F80")})]},
    ]
    for wall in room.walls:
        children.append({"name": wall.name, "position": [wall.x, wall.h / 2, wall.z],
                         "scale": [wall.hw * 2, wall.h, wall.hd * 2],
                         "components": [component("MeshRenderer", {"mesh": "Cube", "color": rs.get("walls", "#D9CDB8")})]})
    for piece in scenery:
        o = {"name": piece["name"], "template": "Props/" + piece["prop"], "position": piece["position"],
             "rotation": [0, piece["yaw"], 0]}
        o.update(scale_of(piece["scale"]))
        children.append(o)

    # The findables first, while the room is emptiest: each of them must be
    # seen from some pose; the clutter then fills in around them.
    variants = desc["variants"]
    if len(variants) < 1:
        raise LevelError(f"{name}: a level needs at least one variant")
    parents, envs, icons = [], [], []
    next_id = 300
    stats = {"variants": []}
    for vi, v in enumerate(variants):
        scale = v.get("scale", 1.0)
        count = v.get("count", 10)
        if count < 5:
            raise LevelError(f"{name}: variant {vi} ({v['prop']}): {count} candidates, fewer than the 5 to find")
        # The candidates are named after their icon: that is what the
        # objective names and what a player (and the level bot) looks for.
        label = label_of(room.prop(v["prop"], f"variant {vi}"))
        child = v.get("child", label)
        if kind_of(child) != kind_of(label):
            raise LevelError(f"{name}: variant {vi} ({v['prop']}): its objects are named \"{child}\", "
                             f"but the objective names them \"{label}\"")
        kids = []
        for k in range(count):
            # The first ones are a first-time player's (the tutorial points at
            # them from the opening pose): "inOpeningView" says how many.
            box = room.place(v["prop"], f"variant {vi} candidate {k}", scale, v.get("on"), visible=True,
                             opening=k < v.get("inOpeningView", 0))
            o = placed(box, "Props/" + v["prop"], child, scale_of(scale))
            # The tap collider, fitted to the prop (in its own metres): the
            # findable grows it where it is too small to hit, never shrinks it.
            w, d, h = room.size(v["prop"], f"variant {vi}")
            o["components"] = [component("CapsuleCollider", {
                "center": [0, round(h / 2, 4), 0], "radius": round(max(w, d) / 2, 4),
                "height": round(max(h, max(w, d)), 4)})]
            o["id"] = next_id + 1 + k
            o["active"] = False
            kids.append(o)
        parents.append({"id": next_id, "name": v.get("parent", v["prop"] + "s"), "active": False, "children": kids})
        envs.append({"id": 30 + vi, "name": v.get("env", f"Variant {vi + 1}"), "active": False, "children": []})
        icons.append("Icons/Props/" + v["prop"])
        stats["variants"].append({"prop": v["prop"], "candidates": count})
        next_id += 100
    clutter = []
    entries = list(enumerate(desc.get("clutter", [])))

    def footprint(entry):
        w, d, _ = room.size(entry[1]["prop"], f"clutter {entry[0]}", entry[1].get("scale", 1.0))
        return -w * d

    # The largest first, while there is room for them; the small ones fill the gaps.
    entries.sort(key=footprint)
    for ci, c in entries:
        scale = c.get("scale", 1.0)
        for k in range(c.get("count", 1)):
            where = f"clutter {ci} copy {k}"
            try:
                box = room.place(c["prop"], where, scale, c.get("on"))
            except LevelError:
                if "on" in c:
                    raise
                box = room.place(c["prop"], where, scale, ["floor"])  # the furniture is full
            clutter.append(placed(box, "Props/" + c["prop"], c["prop"], scale_of(scale)))
    children.append({"name": "Clutter", "children": clutter})
    stats["clutter"] = len(clutter)
    # The variants' parents stand at the root, drawn at the room's scale, so
    # that designers and scripts name their objects "Teacups/Teacup".
    for group in envs + parents:
        group["scale"] = [ROOM_SCALE] * 3

    cam = desc.get("camera", {})
    objects = [
        {"id": 1, "name": "Main Camera", "tag": "MainCamera", "position": [-8.1, 9, -3.8],
         "rotation": cam.get("rotation", [45, -65, 0]),
         "components": [
             component("Camera", {"orthographic": True, "orthographicSize": cam.get("size", 7),
                                  "backgroundColor": rs.get("sky", [0.55, 0.75, 0.9, 1]), "clearFlags": 2}),
             component("AudioListener"),
             component("CameraMotionControls", {"target": 20, "zAxisDistance": 12.7, "rotationLimit": [15, 80],
                                                "cameraZoomRangeOrtho": cam.get("zoom", [3.5, 8])}),
             component("RotationEnv", {"speed": 200, "duration": 3, "maxFov": 10})]},
        {"id": 2, "name": "Directional Light", "rotation": [50, -30, 0],
         "components": [component("Light", {"type": 1, "intensity": 1.1})]},
        {"id": 3, "name": "Lamp", "position": [0, 3.5 * ROOM_SCALE / 2.5, 1],
         "components": [component("Light", {"type": 2, "intensity": 0.6, "range": 8,
                                            "color": [1, 0.9, 0.75, 1]})]},
        {"id": 10, "name": "LevelManager",
         "components": [
             component("GameHandler", {"levelType": 0, "iconsPrefab": {"in": 500, "id": 531},
                                       "userGuide": {"in": 500, "id": 900}, "reviveManager": {"in": 500, "id": 614},
                                       "hintsManager": {"in": 500, "id": 622}}),
             component("AdRewardManager"),
             component("Level_Handler", {"multipleObjectsParent": [p["id"] for p in parents],
                                         "multipleEnvParent": [e["id"] for e in envs],
                                         "multipleObjectsIcons": icons, "findableObjects": 10,
                                         "icon_": [""] * 5, "objectsToBeFound": 5,
                                         "levelTime": desc.get("levelTime", 90)})]},
        {"id": 20, "name": "Room", "scale": [ROOM_SCALE] * 3, "children": children},
        *envs,
        *parents,
        {"id": 100, "name": "AudioManager", "template": "Level/LevelAudio"},
        {"id": 500, "name": "Canvas", "template": "Level/LevelCanvas", "bind": {"sound": 100}},
    ]
    tris = 0
    for o in scenery:
        tris += catalogue[o["prop"]].get("triangles", 0)
    for v in variants:
        tris += catalogue[v["prop"]].get("triangles", 0) * v.get("count", 10) // len(variants)
    for c in desc.get("clutter", []):
        tris += catalogue[c["prop"]].get("triangles", 0) * c.get("count", 1)
    stats["triangleBudget"] = tris
    return {"name": name, "objects": objects}, stats


def dump_object(o, ind):
    pad = " " * ind
    head = {k: v for k, v in o.items() if k not in ("components", "children")}
    s = pad + json.dumps(head)[:-1]
    if "components" in o:
        s += ",\n" + pad + ' "components": [\n' + ",\n".join(pad + "   " + json.dumps(c) for c in o["components"]) + "]"
    if "children" in o:
        s += ",\n" + pad + ' "children": [' + ("\n" if o["children"] else "")
        s += ",\n".join(dump_object(c, ind + 3) for c in o["children"]) + "]"
    return s + "}"


def dump_scene(scene):
    body = ",\n".join(dump_object(o, 4) for o in scene["objects"])
    return '{\n  "name": %s,\n  "objects": [\n%s\n  ]\n}\n' % (json.dumps(scene["name"]), body)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--props", required=True, help="the prop catalogue folder (content/props)")
    ap.add_argument("--out", required=True, help="the folder the scenes go to (<generated>/scenes)")
    ap.add_argument("--report", help="a JSON file with each level's candidates, clutter and triangle budget")
    ap.add_argument("levels", nargs="+")
    args = ap.parse_args(argv)
    catalogue = load_catalogue(args.props)
    os.makedirs(args.out, exist_ok=True)
    report, failed = {}, False
    for path in args.levels:
        name = os.path.splitext(os.path.basename(path))[0]
        try:
            with open(path, encoding="utf-8") as f:
                desc = json.load(f)
            scene, stats = build(desc, catalogue, name)
            if "bombs" in desc:
                level_bombs.arm(scene, desc, catalogue, ROOM_SCALE)
        except (OSError, ValueError, KeyError, TypeError) as e:
            print(f"level {path}: cannot be read: {e}", file=sys.stderr)
            failed = True
            continue
        except LevelError as e:
            print(f"level {e}", file=sys.stderr)
            failed = True
            continue
        text = dump_scene(scene)
        out = os.path.join(args.out, name + ".json")
        with open(out, "w", encoding="utf-8") as f:
            f.write(text)
        report[name] = stats
    if args.report:
        with open(args.report, "w", encoding="utf-8") as f:
            json.dump(report, f, indent=1, sort_keys=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
