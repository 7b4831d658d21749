#!/usr/bin/env python3
"""Prints prop catalogue entries (docs/props.md) for models of Debian's
sweethome3d-furniture archives, ready to paste into content/props/<use>.json.

    python3 tools/prop_entry.py --list Scopia | grep -i hammer
    python3 tools/prop_entry.py Scopia "Hammer" Hammer 800
    python3 tools/prop_entry.py BlendSwap-CC-0 "Chair#2" KitchenChair 2500

A model is named as the archive's catalogue names it ("Hammer"); "#N" picks
the N-th model of that name (from 1). The entry's size, model, category and
creator come from the archive's own catalogue; the licence from the archive
(BlendSwap-CC-0 is CC0, every other one CC-BY 3.0).
"""
import argparse
import json
import re
import sys
import zipfile

ARCHIVES = "/usr/share/sweethome3d/furniture"


def models(archive, folder=ARCHIVES):
    with zipfile.ZipFile(f"{folder}/{archive}.sh3f") as z:
        text = z.read("PluginFurnitureCatalog.properties").decode("latin-1")
    text = re.sub(r"\\u([0-9a-fA-F]{4})", lambda m: chr(int(m.group(1), 16)), text)
    by_index = {}
    for line in text.splitlines():
        if line.startswith("#") or "=" not in line:
            continue
        key, value = line.split("=", 1)
        if "#" not in key:
            continue
        field, index = key.split("#", 1)
        by_index.setdefault(int(index), {})[field] = value.strip()
    return [by_index[i] for i in sorted(by_index) if "model" in by_index[i]]


def entry(archive, name, ours, triangles, folder=ARCHIVES):
    wanted, nth = (name.split("#") + ["1"])[:2]
    found = [m for m in models(archive, folder) if m.get("name") == wanted]
    if len(found) < int(nth):
        sys.exit(f"prop_entry: {archive} has no model \"{name}\"")
    m = found[int(nth) - 1]
    metres = lambda key: round(float(m[key]) / 100, 4)
    return {"name": ours, "archive": archive, "model": m["model"].lstrip("/"), "category": m.get("category", ""),
            "size": [metres("width"), metres("depth"), metres("height")], "triangles": int(triangles),
            "licence": "CC0" if archive == "BlendSwap-CC-0" else "CC-BY-3.0", "creator": m.get("creator", "")}


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--list", metavar="ARCHIVE", help="list the archive's models: name, category, size in cm")
    p.add_argument("--archives", default=ARCHIVES)
    p.add_argument("args", nargs="*", help="ARCHIVE NAME OURNAME TRIANGLES")
    a = p.parse_args()
    if a.list:
        for m in models(a.list, a.archives):
            print(f"{m.get('name')} | {m.get('category')} | {m['width']} x {m['depth']} x {m['height']} | {m.get('creator')}")
        return
    if len(a.args) != 4:
        p.error("give ARCHIVE NAME OURNAME TRIANGLES")
    print(json.dumps(entry(*a.args, folder=a.archives), ensure_ascii=False))


if __name__ == "__main__":
    main()
