"""The engine's include check: a cycle between modules is named with the
includes that make it, a layered tree passes, a module that reaches into
another's detail/ folder is refused, and so is a header that pulls in the
scene loader's plumbing."""
import io
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stderr, redirect_stdout

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import check_include_cycles as cic  # noqa: E402


def tree(files):
    """A project folder holding `files` ({path: text}); the caller cleans up."""
    root = tempfile.TemporaryDirectory()
    for path, text in files.items():
        full = os.path.join(root.name, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)
    return root


def run(files):
    with tree(files) as root:
        err, out = io.StringIO(), io.StringIO()
        with redirect_stderr(err), redirect_stdout(out):
            status = cic.main(["--root", root])
        return status, err.getvalue()


LAYERED = {
    "engine/core/log.h": "#pragma once\n",
    "engine/scene/world.h": '#pragma once\n#include "engine/core/log.h"\n',
    "engine/physics/physics_world.h": '#pragma once\n#include "engine/scene/world.h"\n',
    "engine/physics/detail/impl.h": '#include "engine/physics/physics_world.h"\n',
    "engine/physics/collider.cpp": '#include "engine/physics/detail/impl.h"\n',
    "engine/runtime/engine.cpp": '#include "engine/physics/physics_world.h"\n#include <vector>\n',
}

# The reflection split: component headers include the light side, the .cpp
# describing a type the heavy one, a field type's codec sits in *_codec.h.
REFLECTED = {
    "engine/scene/field_codec.h": "#pragma once\n",
    "engine/scene/reflection.h": "#pragma once\n",
    "engine/scene/reflector.h": '#pragma once\n#include "engine/scene/field_codec.h"\n#include "engine/scene/reflection.h"\n',
    "engine/scene/record_file.h": '#pragma once\n#include "engine/scene/reflector.h"\n',
    "engine/scene/component.h": '#pragma once\n#include "engine/scene/reflection.h"\n',
    "engine/render/asset_ref.h": "#pragma once\n",
    "engine/render/asset_ref_codec.h": '#pragma once\n#include "engine/render/asset_ref.h"\n'
                                       '#include "engine/scene/field_codec.h"\n',
    "engine/render/renderer.h": '#pragma once\n#include "engine/render/asset_ref.h"\n#include "engine/scene/component.h"\n',
    "engine/render/renderer.cpp": '#include "engine/render/renderer.h"\n#include "engine/render/asset_ref_codec.h"\n'
                                  '#include "engine/scene/reflector.h"\n',
    "game/effects/rotate.h": '#pragma once\n#include "engine/render/renderer.h"\n',
    "services/ads/ads_behaviour_json.h": '#pragma once\n#include "engine/scene/record_file.h"\n',
}


class IncludeCycles(unittest.TestCase):
    def test_layered_modules_pass(self):
        self.assertEqual(run(LAYERED), (0, ""))

    def test_faults_name_the_includes(self):
        cases = [
            ("a cycle through a source file",
             {"engine/physics/collider.cpp": '#include "engine/core/log.h"\n\n  #include "engine/runtime/engine.h"\n'},
             ["include cycle: physics -> runtime -> physics",
              "engine/physics/collider.cpp:3 includes engine/runtime/engine.h",
              "engine/runtime/engine.cpp:1 includes engine/physics/physics_world.h"]),
            ("a longer cycle",
             {"engine/core/log.h": '#include "engine/runtime/engine.h"\n'},
             ["include cycle: core -> runtime -> physics -> scene -> core"]),
            ("another module's internal side",
             {"engine/runtime/engine.cpp": '#include "engine/physics/detail/impl.h"\n'},
             ["engine/runtime/engine.cpp:1 includes engine/physics/detail/impl.h, the internal side"]),
        ]
        for name, change, expected in cases:
            with self.subTest(name):
                status, err = run({**LAYERED, **change})
                self.assertEqual(status, 1)
                for line in expected:
                    self.assertIn(line, err)

    def test_reflected_headers_pass(self):
        self.assertEqual(run({**LAYERED, **REFLECTED}), (0, ""))

    def test_a_header_reaching_the_plumbing_is_named_with_its_chain(self):
        cases = [
            ("a component header including the heavy side",
             {"game/effects/rotate.h": '#pragma once\n#include "engine/scene/component.h"\n'
                                       '#include "engine/scene/reflector.h"\n'},
             ["game/effects/rotate.h pulls in the scene loader's plumbing: "
              "game/effects/rotate.h:3 -> engine/scene/reflector.h"]),
            ("a field type's header holding its codec, three includes away",
             {"engine/render/asset_ref.h": '#pragma once\n#include "engine/scene/field_codec.h"\n'},
             ["game/effects/rotate.h pulls in the scene loader's plumbing: game/effects/rotate.h:2 -> "
              "engine/render/renderer.h:2 -> engine/render/asset_ref.h:2 -> engine/scene/field_codec.h",
              "engine/render/renderer.h pulls in the scene loader's plumbing"]),
            ("a header including a codec header",
             {"engine/render/renderer.h": '#pragma once\n#include "engine/render/asset_ref_codec.h"\n'},
             ["engine/render/renderer.h pulls in the scene loader's plumbing: engine/render/renderer.h:2 -> "
              "engine/render/asset_ref_codec.h:3 -> engine/scene/field_codec.h"]),
            ("the light side including the heavy one",
             {"engine/scene/reflection.h": '#pragma once\n#include "engine/scene/reflector.h"\n'},
             ["engine/scene/component.h pulls in the scene loader's plumbing: engine/scene/component.h:2 -> "
              "engine/scene/reflection.h:2 -> engine/scene/reflector.h"]),
        ]
        for name, change, expected in cases:
            with self.subTest(name):
                status, err = run({**LAYERED, **REFLECTED, **change})
                self.assertEqual(status, 1)
                for line in expected:
                    self.assertIn(line, err)
                self.assertNotIn("asset_ref_codec.h pulls in", err)
                self.assertNotIn("record_file.h pulls in", err)
                self.assertNotIn("ads_behaviour_json.h pulls in", err)

    def test_the_engine_has_no_cycle(self):
        root = os.path.join(HERE, "..", "..")
        self.assertEqual(cic.check(root), [])


if __name__ == "__main__":
    unittest.main()
