#!/usr/bin/env python3
# Include cycles among the game's modules (a module: a .h and its .cpp, in game/, game/level and game/platform).
# Usage: bench/include-cycles.py REPO
import os, re, sys
root = sys.argv[1]
mods = {}
for d in ["game", "game/level", "game/platform"]:
    p = os.path.join(root, d)
    for f in os.listdir(p):
        if f.endswith((".h", ".cpp")):
            m = os.path.join(d, f.rsplit(".", 1)[0])
            mods.setdefault(m, []).append(os.path.join(p, f))
edges = {m: set() for m in mods}
for m, files in mods.items():
    d = os.path.dirname(m)
    for f in files:
        for line in open(f, errors="replace"):
            r = re.match(r'\s*#\s*include\s+"([^"]+)\.h"', line)
            if not r: continue
            inc = os.path.normpath(os.path.join(d, r.group(1)))
            if inc in mods and inc != m: edges[m].add(inc)
# Tarjan
index = {}; low = {}; stack = []; on = set(); sccs = []; c = [0]
sys.setrecursionlimit(10000)
def sc(v):
    index[v] = low[v] = c[0]; c[0] += 1; stack.append(v); on.add(v)
    for w in edges[v]:
        if w not in index: sc(w); low[v] = min(low[v], low[w])
        elif w in on: low[v] = min(low[v], index[w])
    if low[v] == index[v]:
        comp = []
        while True:
            w = stack.pop(); on.discard(w); comp.append(w)
            if w == v: break
        sccs.append(comp)
for v in mods:
    if v not in index: sc(v)
cyc = [s for s in sccs if len(s) > 1]
print("game modules:", len(mods), " include cycles (strongly connected groups > 1):", len(cyc))
for s in cyc: print("  ", len(s), "modules:", " ".join(sorted(x.replace("game/", "") for x in s)))
