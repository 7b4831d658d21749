#!/usr/bin/env python3
"""Writes the sort levels content/scenes/SortToys.json and SortKitchen.json.

A level author's tool, not part of the build: the scenes it writes are
committed as content. It takes the tray, the lights, the sounds and the
in-game screens of the first match level (so the canvas stays one design)
and puts in their place a pile of real props to sort and four labelled
containers along the near edge of the tray.

    python3 tools/levels/make_sort_scenes.py
"""
import copy
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCENES = os.path.join(ROOT, "content", "scenes")

# Scatter box of the pile: the far part of the tray, above the floor.
SCATTER_MIN = [-1.2, 0.6, 1.4]
SCATTER_MAX = [1.2, 2.4, 3.6]
CONTAINER_Z = -0.85
CONTAINER_X = [-1.2, -0.4, 0.4, 1.2]
# A container's trigger volume reaches from its rim up to here, above the
# height where a carried object passes over it.
TRIGGER_TOP = 2.2
# ... and toward the camera by this much: an object carried onto the
# container as the screen shows it hangs on the finger's ray in front of it.
TRIGGER_REACH = 0.4

# kind name (shown on the labels), prop, scale (about 0.4 m across), mass
LEVELS = {
    "SortToys": {
        "kinds": [
            ("Ball", "SoccerBall", 1.9, 0.4),
            ("Teddy", "TeddyBear", 1.7, 0.5),
            ("Car", "ToyCar", 2.2, 0.5),
            ("Train", "ToyTrain", 2.0, 0.5),
            ("Doll", "Doll", 3.0, 0.4),
            ("Cube", "PuzzleCube", 6.5, 0.4),
        ],
        "range": [4, 6],
        # name, prop, scale, inner height (m), lid colour
        "containers": [
            ("Crate", "Crate", 0.95, 0.56, [0.55, 0.38, 0.2, 1]),
            ("Basket", "ShoppingBasket", 0.95, 0.58, [0.75, 0.2, 0.2, 1]),
            ("Bin", "WasteBin", 1.9, 0.66, [0.3, 0.3, 0.35, 1]),
            ("Recycling", "RecyclingBin", 1.7, 0.43, [0.2, 0.5, 0.3, 1]),
        ],
        "floor": [0.62, 0.74, 0.86, 1],
    },
    "SortKitchen": {
        "kinds": [
            ("Mug", "Mug", 3.4, 0.4),
            ("Bread", "Bread", 2.0, 0.4),
            ("Apples", "Apples", 1.8, 0.5),
            ("Burger", "Hamburger", 3.6, 0.4),
            ("Milk", "MilkCarton", 1.9, 0.4),
            ("Cupcake", "Cupcake", 6.0, 0.3),
        ],
        "range": [4, 7],
        "containers": [
            ("Basket", "LaundryBasket", 1.05, 0.7, [0.85, 0.8, 0.65, 1]),
            ("Crate", "Crate", 0.95, 0.56, [0.55, 0.38, 0.2, 1]),
            ("Bin", "WasteBin", 1.9, 0.66, [0.3, 0.3, 0.35, 1]),
            ("Basket 2", "ShoppingBasket", 0.95, 0.58, [0.75, 0.2, 0.2, 1]),
        ],
        "floor": [0.86, 0.8, 0.66, 1],
    },
}

# Widths (x) and depths (z) of the container props, from the catalogue.
PROP_SIZE = {
    "Crate": (0.6, 0.589), "ShoppingBasket": (0.6, 0.502), "WasteBin": (0.233, 0.233),
    "RecyclingBin": (0.361, 0.27), "LaundryBasket": (0.539, 0.538),
}


def strip_match(base):
    objs = [o for o in base["objects"] if o["name"] not in ("MatchZone", "Objects")]
    for o in objs:
        if o["name"] == "Main Camera":
            for c in o["components"]:
                if c["type"] == "MatchCamera":
                    c["fields"].pop("matchObjects", None)
        if o["name"] == "Tray":
            o["children"] = [c for c in o["children"]
                             if c["name"] not in ("Near Left Side", "Near Right Side", "Near Left Glass", "Near Right Glass")]
        if o["name"] == "Canvas":
            hud = o["children"][0]
            for c in hud["children"]:
                if c["name"] in ("MatchCounter", "HintParent", "Icons"):
                    c["active"] = False
    return objs


def kind_template(i, name, prop, scale, mass):
    return {
        "id": 3000 + 10 * i, "name": name, "template": "Props/" + prop, "active": False, "layer": "Interactive",
        "position": [0, 1, 2], "rotation": [0, 20 * i, 0], "scale": [scale, scale, scale],
        "components": [
            {"type": "ConvexHullCollider"},
            {"type": "Rigidbody", "fields": {"mass": mass, "angularDrag": 0.5}},
            {"type": "DragRigidbody", "fields": {"holdUp": 5, "force": 250, "damping": 30}},
        ],
        # The template's box is for taps; a dragged prop collides by its hull.
        "overrides": {"BoxCollider": {"isTrigger": True}},
    }


def container(i, name, prop, scale, height, lid_colour):
    w, d = PROP_SIZE[prop]
    w, d = w * scale, d * scale
    cid = 4000 + 20 * i
    return {
        "id": cid, "name": name, "layer": 2, "position": [CONTAINER_X[i], 0, CONTAINER_Z],
        "components": [
            {"type": "BoxCollider", "fields": {"center": [0, (height + TRIGGER_TOP) / 2, -TRIGGER_REACH / 2],
                                                "size": [0.42, TRIGGER_TOP - height, max(d, 0.5) + TRIGGER_REACH],
                                                "isTrigger": True}},
            {"type": "SortedObjectContainer", "id": cid + 1,
             "fields": {"misMatchEffect": 74, "nameText": 5000 + 10 * i + 1, "labelPlate": 5000 + 10 * i, "ContainerLid": cid + 2,
                        "labelOffset": [0, height + 0.1, -max(d, 0.5) / 2 - 0.05]}},
        ],
        "children": [
            {"name": name + " Body", "template": "Props/" + prop, "layer": 2, "scale": [scale, scale, scale],
             "overrides": {"BoxCollider": {"isTrigger": True}}},
            {"id": cid + 2, "name": "Lid", "layer": 2, "position": [0, height + 0.03, 0],
             "scale": [w + 0.06, 0.06, d + 0.06],
             "components": [{"type": "MeshRenderer", "fields": {"mesh": "Cube", "color": lid_colour}}]},
        ],
    }


def label(i):
    return {
        "id": 5000 + 10 * i, "name": "Label %d" % (i + 1),
        "components": [{"type": "RectTransform", "fields": {"pivot": [0.5, 1], "size": [215, 78]}},
                       {"type": "Image", "fields": {"color": [0.1, 0.1, 0.15, 0.75]}}],
        "children": [{"name": "Text", "components": [
            {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}},
            {"type": "Text", "id": 5000 + 10 * i + 1,
             "fields": {"text": "", "fontSize": 50, "alignment": 4, "color": [1, 1, 1, 1]}}]}],
    }


def make(name, level, base):
    objs = strip_match(copy.deepcopy(base))
    for o in objs:
        if o["name"] == "LevelManager":
            o["components"] = [
                {"type": "GameHandler", "fields": {"levelType": 3, "iconsPrefab": 531, "reviveManager": 614,
                                                   "hintsManager": 622}},
                {"type": "AdRewardManager"},
                {"type": "SortObjectsHandler", "fields": {
                    "objectsToSpawnMinMaxRange": level["range"], "camera": 1,
                    "spawnObjectCloneMinRange": 1, "spawnObjectCloneMaxRange": 4,
                    "objectsParent": 300, "minRandomRange": SCATTER_MIN, "maxRandomRange": SCATTER_MAX,
                    "objectContainers": [4000 + 20 * i + 1 for i in range(4)]}},
            ]
        if o["name"] == "Tray":
            o["children"][0]["components"][0]["fields"]["color"] = level["floor"]
        if o["name"] == "Canvas":
            hud = o["children"][0]
            hud["children"].insert(0, {"name": "Labels", "components": [
                {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}}],
                "children": [label(i) for i in range(4)]})
    objs.insert(5, {"id": 300, "name": "Objects",
                    "children": [kind_template(i, *k) for i, k in enumerate(level["kinds"])]})
    objs.insert(6, {"name": "Containers",
                    "children": [container(i, *c) for i, c in enumerate(level["containers"])]})
    scene = {"name": name, "objects": objs}
    with open(os.path.join(SCENES, name + ".json"), "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")


def main():
    with open(os.path.join(SCENES, "MatchTray.json")) as f:
        base = json.load(f)
    for name, level in LEVELS.items():
        make(name, level, base)


if __name__ == "__main__":
    main()
