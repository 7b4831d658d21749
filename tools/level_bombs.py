"""Turns a laid-out hidden-object level into a bomb level (level_author.py
calls it for a description with a "bombs" section; docs/levels.md).

Every candidate of every variant becomes a bomb: a `Bomb` with the shared
effects (Effects/BombBlast, BombFire, BombDefuse), a burning fuse on its top
(Effects/BombSpark), a pulse, and a camera pose of its own for the cut when
it goes off. The clutter is what a blast throws about: it stays as drawn
during play, and its physical twin (the same props with kinematic bodies,
hidden until the level is lost) takes its place at the loss, with the floor
and walls solid under it.
"""
import copy
import math

CUT_PITCH = 38.0   # degrees: how steeply the cut looks down at a bomb
CUT_YAW = -65.0    # the opening camera's yaw, so the cut looks into the room
CUT_DISTANCE = 12.0  # world units from the bomb, along the view
FIRST_ID = 5000


def _forward(pitch, yaw):
    p, y = math.radians(pitch), math.radians(yaw)
    return (math.sin(y) * math.cos(p), -math.sin(p), math.cos(y) * math.cos(p))


def _find(objects, oid):
    for o in objects:
        if o.get("id") == oid:
            return o
        found = _find(o.get("children", []), oid)
        if found:
            return found
    return None


def arm(scene, desc, catalogue, room_scale):
    bombs = desc["bombs"]
    radius = bombs.get("blastRadius", 1.2) * room_scale
    force = bombs.get("blastForce", 900)
    objects = scene["objects"]
    manager = _find(objects, 10)
    handler = next(c for c in manager["components"] if c["type"] == "Level_Handler")
    game = next(c for c in manager["components"] if c["type"] == "GameHandler")
    game["fields"]["levelType"] = 1
    room = _find(objects, 20)
    next_id = [FIRST_ID]

    def new_id():
        next_id[0] += 1
        return next_id[0]

    cams = []
    for parent_id in handler["fields"]["multipleObjectsParent"]:
        parent = _find(objects, parent_id)
        for o in parent["children"]:
            name = o["template"].split("/", 1)[1]
            height = catalogue[name]["size"][2]
            spark, cam = new_id(), new_id()
            o.setdefault("components", []).extend([
                {"type": "Bomb", "fields": {
                    "blastRadius": radius, "blastForce": force,
                    "blastEffect": "Effects/BombBlast", "fireEffect": "Effects/BombFire",
                    "diffuseEffect": "Effects/BombDefuse", "camPos": cam, "sparkEffect": spark}},
                {"type": "VibratoryMotion", "fields": {"cube": o["id"], "cubeSize": 0.12, "completeTime": 0.9}}])
            o.setdefault("children", []).append(
                {"id": spark, "name": "Spark", "template": "Effects/BombSpark", "position": [0, round(height, 3), 0]})
            # Where the bomb stands in the world: the room is drawn room_scale times as large.
            at = [v * room_scale for v in o["position"]]
            fwd = _forward(CUT_PITCH, CUT_YAW)
            pos = [round(at[i] - fwd[i] * CUT_DISTANCE, 3) for i in range(3)]
            cams.append({"id": cam, "name": o["name"] + " cut", "position": pos, "rotation": [CUT_PITCH, CUT_YAW, 0]})
    objects.append({"name": "BombCuts", "children": cams})

    # The clutter thrown about at the loss: a kinematic twin of each prop.
    clutter = next(c for c in room["children"] if c.get("name") == "Clutter")
    clutter["id"] = new_id()
    twins = []
    for o in clutter["children"]:
        t = copy.deepcopy(o)
        t.setdefault("components", []).append({"type": "Rigidbody", "fields": {"mass": 0.6, "isKinematic": True}})
        twins.append(t)
    physical = {"id": new_id(), "name": "Physical clutter", "active": False, "children": twins}
    room["children"].insert(room["children"].index(clutter) + 1, physical)
    for c in room["children"]:
        if c.get("name") == "Floor" or "wall" in c.get("name", "").lower():
            c.setdefault("components", []).append({"type": "BoxCollider"})
    handler["fields"]["fakeRbs"] = clutter["id"]
    handler["fields"]["orignalRbs"] = physical["id"]
    return scene
