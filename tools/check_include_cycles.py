#!/usr/bin/env python3
"""Checks the engine's include graph: its modules (the folders of engine/)
must include one another without a cycle, and no module may include another
module's detail/ folder (its internal side). Also keeps the scene loader's
plumbing (the field codecs and the Reflector's body) out of headers: no
header of the engine, the game, the services or the app reaches
field_codec.h or reflector.h, directly or through other headers, except the
loader's own (see LOADER_HEADER).

    tools/check_include_cycles.py [--root DIR]

DIR is the project folder (the one holding engine/); by default, this
script's parent's parent. Prints each fault with the includes that make it,
and exits 1 when there is any."""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]+"(engine/[^"]+)"', re.MULTILINE)
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc", ".inl")

# What a header may not reach: the JSON reading of every field type.
PLUMBING = ("engine/scene/field_codec.h", "engine/scene/reflector.h")
# The folders whose headers are checked for it, and the includes followed.
PROJECT_FOLDERS = ("engine", "game", "services", "app", "render_gl", "audio_mixer")
PROJECT_INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]+"((?:%s)/[^"]+)"' % "|".join(PROJECT_FOLDERS),
                             re.MULTILINE)
# The loader's own headers, which may: the plumbing itself, the data-file
# reader, the scene's internal side, a field type's codec (*_codec.h) and a
# data file's reader (*_json.h). Their users are .cpp files.
LOADER_HEADER = re.compile(r"^(engine/scene/(field_codec|reflector|record_file)\.h"
                           r"|engine/scene/detail/.*|.*_codec\.h|.*_json\.h)$")


def module_of(path):
    """engine/physics/detail/impl.h -> physics; engine/foo.h -> None."""
    parts = path.split("/")
    return parts[1] if len(parts) > 2 and parts[0] == "engine" else None


def read_includes(root, folders=("engine",), pattern=INCLUDE):
    """{file: [(line, included file)]} for every source file under `folders`."""
    includes = {}
    for top in folders:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith(SOURCE_ENDINGS):
                    continue
                full = os.path.join(folder, name)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                with open(full, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                found = []
                for m in pattern.finditer(text):
                    line = text.count("\n", 0, m.start()) + 1
                    found.append((line, m.group(1)))
                includes[rel] = found
    return includes


def module_graph(includes):
    """{module: {module it includes: first (file, line, included) that does}}."""
    graph = {}
    for source, found in sorted(includes.items()):
        a = module_of(source)
        if a is None:
            continue
        graph.setdefault(a, {})
        for line, target in found:
            b = module_of(target)
            if b is None or b == a:
                continue
            graph[a].setdefault(b, (source, line, target))
    return graph


def find_cycle(graph):
    """One cycle of the graph as a list of nodes [a, b, ..., a], or None."""
    WHITE, GREY, BLACK = 0, 1, 2
    colour = {node: WHITE for node in graph}
    stack = []

    def visit(node):
        colour[node] = GREY
        stack.append(node)
        for nxt in sorted(graph.get(node, {})):
            state = colour.get(nxt, WHITE)
            if state == GREY:
                return stack[stack.index(nxt):] + [nxt]
            if state == WHITE:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        colour[node] = BLACK
        return None

    for node in sorted(graph):
        if colour[node] == WHITE:
            found = visit(node)
            if found:
                return found
    return None


def detail_reaches(includes):
    """Includes of another module's detail/ folder: [(file, line, included)]."""
    out = []
    for source, found in sorted(includes.items()):
        for line, target in found:
            parts = target.split("/")
            if "detail" in parts[2:-1] and module_of(target) != module_of(source):
                out.append((source, line, target))
    return out


def plumbing_reaches(includes):
    """Headers outside the loader that reach its plumbing: [(header, chain)],
    the chain being the shortest run of includes from the header to it as
    ["a.h:3", "b.h:12", "engine/scene/field_codec.h"]."""
    out = []
    for header in sorted(includes):
        if not header.endswith((".h", ".hpp")) or LOADER_HEADER.match(header):
            continue
        # Breadth first, so the chain named is a shortest one.
        came = {header: None}
        queue = [header]
        reached = None
        while queue and not reached:
            nxt = []
            for source in queue:
                for line, target in includes.get(source, []):
                    if target in came:
                        continue
                    came[target] = (source, line)
                    if target in PLUMBING:
                        reached = target
                        break
                    nxt.append(target)
                if reached:
                    break
            queue = nxt
        if reached:
            chain = [reached]
            step = came[reached]
            while step:
                source, line = step
                chain.insert(0, f"{source}:{line}")
                step = came[source]
            out.append((header, chain))
    return out


def check(root):
    """The faults of the engine under `root`, as printable lines."""
    includes = read_includes(root)
    faults = []
    graph = module_graph(includes)
    # Report every cycle, one at a time: drop an edge of each found cycle.
    while True:
        cycle = find_cycle(graph)
        if not cycle:
            break
        faults.append("include cycle: " + " -> ".join(cycle))
        for a, b in zip(cycle, cycle[1:]):
            source, line, target = graph[a][b]
            faults.append(f"  {source}:{line} includes {target}")
        del graph[cycle[0]][cycle[1]]
    for source, line, target in detail_reaches(includes):
        faults.append(f"{source}:{line} includes {target}, the internal side of another module")
    project = read_includes(root, PROJECT_FOLDERS, PROJECT_INCLUDE)
    for header, chain in plumbing_reaches(project):
        faults.append(f"{header} pulls in the scene loader's plumbing: " + " -> ".join(chain))
    return faults


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    args = parser.parse_args(argv)
    if not os.path.isdir(os.path.join(args.root, "engine")):
        print(f"check_include_cycles: no engine/ folder in {args.root}", file=sys.stderr)
        return 2
    faults = check(args.root)
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        return 1
    print("engine includes: no cycle; no header pulls in the scene loader's plumbing")
    return 0


if __name__ == "__main__":
    sys.exit(main())
