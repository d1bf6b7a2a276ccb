#!/usr/bin/env bash
# CI: the files that leave the window out when SDL is not built (the soak preset,
# -DGW_BUILD_SDL=OFF) still compile that way. Each is checked on its own (-fsyntax-only) with the
# flags the dev build gives it, less the window's define: a unity build would hide a missing
# include, and a whole build without SDL would cost minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
db=build/dev/compile_commands.json
[ -f "$db" ] || { echo "ci-no-window.sh: no $db: build the dev preset first (scripts/test.sh)" >&2; exit 1; }
python3 - "$db" <<'PY'
import concurrent.futures, json, os, pathlib, shlex, subprocess, sys

entries = {pathlib.Path(e["file"]).resolve(): e for e in json.load(open(sys.argv[1]))}
files = sorted(p for p in entries
               if "GW_HAVE_SDL" in p.read_text(errors="replace") and "/build/" not in str(p))
if not files:
    sys.exit("ci-no-window.sh: no file of the build mentions GW_HAVE_SDL: is the database current?")

def check(path):
    e = entries[path]
    args = e["arguments"] if "arguments" in e else shlex.split(e["command"])
    out, skip = [], False
    for i, a in enumerate(args):
        if skip:
            skip = False
            continue
        # The test files' precompiled header was made with the window's define: each file is
        # read from its own includes here.
        if a in ("-o", "-c") or (a == "-include" and args[i + 1].endswith("cmake_pch.hxx")):
            skip = True
            continue
        if a.startswith("-DGW_HAVE_SDL") or a == "-Winvalid-pch":
            continue
        out.append(a)
    r = subprocess.run(out + ["-fsyntax-only", str(path)], cwd=e["directory"], capture_output=True, text=True)
    return path, r.returncode, r.stderr

failed = 0
with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
    for path, rc, err in pool.map(check, files):
        rel = os.path.relpath(path)
        if rc:
            failed += 1
            print(f"{rel}: does not compile without the window", file=sys.stderr)
            print("\n".join(err.splitlines()[:8]), file=sys.stderr)
        else:
            print(f"{rel}: compiles without the window")
sys.exit(1 if failed else 0)
PY
