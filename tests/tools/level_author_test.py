"""The level authoring tool: placement rules on a tiny room, the same output
for the same seed, and clear refusals of descriptions that cannot be built."""
import copy
import io
import json
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stderr

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import level_author as la  # noqa: E402

FIXTURES = os.path.join(HERE, "fixtures", "levels")


def tiny():
    with open(os.path.join(FIXTURES, "Tiny.json"), encoding="utf-8") as f:
        return json.load(f)


def walk(o, parents=()):
    yield o, parents
    for c in o.get("children", []):
        yield from walk(c, parents + (o,))


class LevelAuthor(unittest.TestCase):
    def setUp(self):
        self.catalogue = la.load_catalogue(FIXTURES)

    def build(self, desc):
        return la.build(desc, self.catalogue, "Tiny")

    def boxes(self, scene):
        """Every placed prop of the room as a box, from the scene itself."""
        room = next(o for o in scene["objects"] if o["name"] == "Room")
        out = []
        for o, parents in walk(room):
            if "template" not in o:
                continue
            name = o["template"].split("/", 1)[1]
            w, d, h = self.catalogue[name]["size"]
            s = o.get("scale", [1, 1, 1])[0]
            x, y, z = o["position"]
            out.append((la.Box(x, y, z, w * s / 2, d * s / 2, h * s, o["rotation"][1], o["name"]), parents[-1]["name"]))
        return out

    def test_props_stand_on_surfaces_apart_and_the_findables_are_seen(self):
        scene, stats = self.build(tiny())
        self.assertEqual(stats["clutter"], 14)
        self.assertEqual([v["candidates"] for v in stats["variants"]], [9, 9])
        boxes = self.boxes(scene)
        tops = {0.0, 0.75, 0.5}  # the floor, the table, the crate
        for i, (b, group) in enumerate(boxes):
            self.assertTrue(any(abs(b.y - t) < 1e-6 for t in tops), f"{b.name} floats at {b.y}")
            for o, _ in boxes[i + 1:]:
                self.assertFalse(b.overlaps(o, gap=0), f"{b.name} at {b.x, b.y, b.z} is inside {o.name}")
        by_group = {}
        for b, group in boxes:
            by_group.setdefault(group, []).append(b)
        self.assertTrue(all(b.y == 0 for b in by_group["Bowls"]), "told to stand on the floor")
        solids = [b for b, _ in boxes]
        for b in by_group["Cups"] + by_group["Bowls"]:
            self.assertGreaterEqual(la.best_visibility(b, solids), la.MIN_VISIBLE, b.name)
        # A first-time player's cups are in sight when play starts.
        self.assertTrue(all(la.in_opening_view(b, solids) for b in by_group["Cups"][:3]))
        handler = next(o for o in scene["objects"] if o["name"] == "LevelManager")["components"][2]["fields"]
        self.assertEqual(handler["multipleObjectsIcons"], ["Icons/Props/Cup", "Icons/Props/Bowl"])
        self.assertEqual(handler["levelTime"], 60)

    def test_the_same_seed_gives_the_same_scene_and_another_seed_another(self):
        first = la.dump_scene(self.build(tiny())[0])
        self.assertEqual(first, la.dump_scene(self.build(tiny())[0]))
        other = tiny()
        other["seed"] = 6
        self.assertNotEqual(first, la.dump_scene(self.build(other)[0]))

    def test_an_object_boxed_in_is_never_seen_and_one_in_the_open_always(self):
        cup = la.Box(0, 0, 0, 0.05, 0.05, 0.08, 0, "Cup")
        lid = la.Box(0, 0, 0, 0.3, 0.3, 0.4, 0, "Crate")
        self.assertEqual(la.best_visibility(cup, [lid]), 0.0)
        self.assertEqual(la.best_visibility(cup, [la.Box(2, 0, 2, 0.3, 0.3, 0.4, 0, "Far")]), 1.0)

    def test_descriptions_that_cannot_be_built_are_refused_by_name(self):
        def with_(change):
            d = tiny()
            change(d)
            return d

        cases = [
            ("unknown prop", with_(lambda d: d["clutter"].append({"prop": "Teapot"})),
             'Tiny: clutter 2: prop "Teapot" is not in the prop catalogue'),
            ("too few candidates", with_(lambda d: d["variants"][1].update(count=4)),
             "Tiny: variant 1 (Bowl): 4 candidates, fewer than the 5 to find"),
            ("a full room", with_(lambda d: d["clutter"].append({"prop": "Crate", "count": 40, "on": ["floor"]})),
             'Tiny: clutter 2 copy '),
            ("scenery inside scenery", with_(lambda d: d["scenery"].append({"prop": "Crate", "at": [0.2, 0]})),
             "Tiny: scenery 2 (Crate) overlaps Table"),
        ]
        for name, desc, message in cases:
            with self.subTest(name):
                with self.assertRaises(la.LevelError) as e:
                    self.build(desc)
                self.assertIn(message, str(e.exception))

    def test_the_command_writes_every_good_level_and_fails_on_a_bad_one(self):
        with tempfile.TemporaryDirectory() as out:
            bad = os.path.join(out, "Broken.json")
            with open(bad, "w", encoding="utf-8") as f:
                f.write("{not json")
            err = io.StringIO()
            with redirect_stderr(err):
                code = la.main(["--props", FIXTURES, "--out", out, os.path.join(FIXTURES, "Tiny.json"), bad])
            self.assertEqual(code, 1)
            self.assertIn("Broken.json: cannot be read", err.getvalue())
            with open(os.path.join(out, "Tiny.json"), encoding="utf-8") as f:
                scene = json.load(f)
            names = [o["name"] for o in scene["objects"]]
            self.assertIn("Canvas", names)


if __name__ == "__main__":
    unittest.main()
