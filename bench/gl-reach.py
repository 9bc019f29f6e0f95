#!/usr/bin/env python3
# GL calls reachable from functions of the game, read from the LLVM IR of the game's sources (direct calls
# only; clang++ and a build tree's compile_commands.json).
# Usage: bench/gl-reach.py REPO BUILD [FUNCTION...]   (default: updateGame)
import json, os, re, subprocess, sys, tempfile, shlex, collections
repo, build = sys.argv[1], sys.argv[2]
roots = sys.argv[3:] or ["updateGame"]
cc = json.load(open(os.path.join(build, "compile_commands.json")))
scratch = tempfile.TemporaryDirectory()
out = scratch.name
calls = collections.defaultdict(set)
for n, c in enumerate(cc):
    f = c["file"]
    if "/game/" not in f or "/tests/" in f or "/bench/" in f: continue
    args = shlex.split(c["command"]) if "command" in c else c["arguments"]
    args = [a for a in args[1:] if a not in ("-c",)]
    clean = []; skip = False
    for a in args:
        if skip: skip = False; continue
        if a == "-o": skip = True; continue
        if a.startswith("-f") and "sanitize" in a: continue
        clean.append(a)
    ll = os.path.join(out, f"{n}.ll")
    r = subprocess.run(["clang++", "-S", "-emit-llvm", "-O0", "-fno-discard-value-names", "-w", *[a for a in clean if a != f], f, "-o", ll], cwd=c["directory"], capture_output=True, text=True)
    if r.returncode: print("skip", f, r.stderr[:200], file=sys.stderr); continue
    cur = None
    for line in open(ll):
        m = re.match(r'define .*?@("?[^"(]+"?)\(', line)
        if m: cur = m.group(1).strip('"'); continue
        if cur:
            for m in re.finditer(r'(?:call|invoke) [^@]*@("?[\w.$]+"?)\(', line): calls[cur].add(m.group(1).strip('"'))
            if line.startswith("}"): cur = None
names = set(calls) | {x for v in calls.values() for x in v}
dem = dict(zip(sorted(names), subprocess.run(["c++filt"], input="\n".join(sorted(names)), capture_output=True, text=True).stdout.split("\n")))
def short(s): return dem.get(s, s).split("(")[0]
for root in roots:
    starts = [s for s in calls if short(s) == root]
    seen = set(starts); todo = list(starts); gl = collections.Counter(); via = {}
    while todo:
        f = todo.pop()
        for g in calls.get(f, ()):
            if re.match(r"(glu?|SDL_GL_)[A-Z]", g):
                gl[g] += 1; via.setdefault(g, short(f)); continue
            if g not in seen: seen.add(g); todo.append(g)
    print(f"{root}: {len(seen)} functions reachable, {len(gl)} distinct GL functions called:")
    for g in sorted(gl): print(f"   {g}  (e.g. from {via[g]})")
