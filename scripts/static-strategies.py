#!/usr/bin/env python3
"""Plays every static strategy of every city and tells which ones survive.

A static strategy closes a set of lights at the start (from none to all of the city's lights) and
never touches the game again; in the railway cities each set is also played with every barrier
lowered at the first bell and never raised. Each strategy is a headless Survival game with the
countdown on, for a few seeds. A game that is still going at the end of its time is a strategy
that wins without playing: the script prints the table and exits 1 when there is one.

  scripts/static-strategies.py [--build build/dev] [--cities 1,2,3,4,5,6] [--seeds 1,2,3]
                               [--minutes 10] [--jobs N] [--json FILE]
"""
import argparse
import concurrent.futures
import itertools
import json
import os
import statistics
import subprocess
import sys
import tempfile

# City number -> (scene, lights shown, barriers). "Cidade01" plays cities 1 to 3 and hides the
# lights that the city does not have (city 3 has no light 03).
CITIES = {
    1: ("Cidade01", ["01", "02"], []),
    2: ("Cidade01", ["01", "02", "03"], []),
    3: ("Cidade01", ["01", "02", "04"], []),
    4: ("Cidade02", ["01", "02", "03", "04", "05", "06"], []),
    5: ("Cidade03", ["01", "02", "03", "04"], ["BotaoCancela", "BotaoCancela02"]),
    6: ("Cidade04", ["01", "02", "03", "04", "05", "06"], ["BotaoCancela", "BotaoCancela02"]),
}

HOLD_AT = 0.05  # seconds: the first frame the buttons exist


def run_game(exe, scene, city, seed, seconds, events, workdir):
    """One headless game; returns the parsed trace lines."""
    fd, inp = tempfile.mkstemp(suffix=".input", dir=workdir)
    with os.fdopen(fd, "w") as f:
        for t, name in events:
            f.write(f"{t:.3f} tap {name}\n")
    trace = inp + ".jsonl"
    prefs = inp + ".prefs"
    cmd = [exe, "--headless", "--scene", scene, "--city", str(city), "--mode", "survival",
           "--seed", str(seed), "--seconds", str(seconds), "--input", inp, "--trace", trace,
           "--trace-every", "30", "--prefs", prefs]
    proc = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if proc.returncode != 0:
        raise RuntimeError(f"{' '.join(cmd)} failed ({proc.returncode}): {proc.stderr.strip()}")
    lines = []
    with open(trace) as f:
        for line in f:
            lines.append(json.loads(line))
    for p in (inp, trace, prefs, prefs + ".tmp"):
        if os.path.exists(p):
            os.remove(p)
    return lines


def first_bell(lines):
    for e in lines:
        if e["ev"] == "state" and e.get("sc_CancelaCtrl", {}).get("tremOn"):
            return e["rt"]
    return None


def outcome(lines):
    """(game-over time or None, cause, score, peak live vehicles)."""
    cause = None
    over = None
    peak = 0
    score = 0
    for e in lines:
        ev = e["ev"]
        if ev == "state":
            peak = max(peak, e.get("sc_CarroCTRL", {}).get("vehiclesAlive", 0))
            gc = e.get("sc_GameCtrl", {})
            score = gc.get("score", score) + gc.get("emergencyScore", 0)
            if gc.get("gameOver") and over is None:
                over = e["t"]
        elif ev == "timebar" and e.get("op") == "expired" and cause is None:
            cause = "countdown"
        elif ev == "sound" and e.get("clip") == "crash" and cause is None:
            cause = "crash"
        elif ev == "gameover":
            cause = e.get("cause", cause)
            if over is None:
                over = e["t"]
    return over, cause or ("" if over is None else "?"), score, peak


def play(exe, city, lights, barriers, seed, seconds, workdir):
    scene = CITIES[city][0]
    events = [(HOLD_AT, "BotaoSemaforo" + n) for n in lights]
    lines = run_game(exe, scene, city, seed, seconds, events, workdir)
    if barriers:
        bell = first_bell(lines)
        if bell is not None:
            # The same game up to the bell: the barrier goes down as it rings.
            events += [(bell + 0.05, b) for b in barriers]
            lines = run_game(exe, scene, city, seed, seconds, events, workdir)
    return outcome(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default="build/dev")
    ap.add_argument("--cities", default="1,2,3,4,5,6")
    ap.add_argument("--seeds", default="1,2,3")
    ap.add_argument("--minutes", type=float, default=10)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--json", default="")
    a = ap.parse_args()
    exe = os.path.join(a.build, "greenwave")
    if not os.access(exe, os.X_OK):
        sys.exit(f"static-strategies: no game at {exe} (build it first, or pass --build)")
    try:
        cities = [int(c) for c in a.cities.split(",")]
        seeds = [int(s) for s in a.seeds.split(",")]
    except ValueError:
        sys.exit("static-strategies: --cities and --seeds are lists of numbers, e.g. 1,2,3")
    for c in cities:
        if c not in CITIES:
            sys.exit(f"static-strategies: no city {c} (1 to 6)")
    seconds = a.minutes * 60

    jobs = []
    for city in cities:
        _, lights, barriers = CITIES[city]
        for k in range(len(lights) + 1):
            for held in itertools.combinations(lights, k):
                for lowered in ([[], barriers] if barriers else [[]]):
                    for seed in seeds:
                        jobs.append((city, held, tuple(lowered), seed))

    results = {}
    with tempfile.TemporaryDirectory(prefix="gw-static-") as workdir, \
            concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
        futures = {pool.submit(play, exe, c, h, b, s, seconds, workdir): (c, h, b, s) for c, h, b, s in jobs}
        for fut in concurrent.futures.as_completed(futures):
            results[futures[fut]] = fut.result()

    rows = []
    survivors = 0
    print(f"{'city':>4}  {'lights held':<22} {'barriers':<9} {'survived':>8}  {'median end':>10}  "
          f"{'best score':>10}  {'peak veh':>8}  causes")
    for city in cities:
        _, lights, barriers = CITIES[city]
        groups = {}
        for (c, h, b, s), r in sorted(results.items()):
            if c == city:
                groups.setdefault((h, b), []).append((s, r))
        for (h, b), games in sorted(groups.items(), key=lambda kv: (len(kv[0][0]), kv[0][0], kv[0][1])):
            alive = [s for s, r in games if r[0] is None]
            ends = [r[0] if r[0] is not None else seconds for _, r in games]
            causes = sorted({r[1] for _, r in games if r[1]})
            survivors += len(alive)
            row = {"city": city, "lights": list(h), "barriers": list(b), "survived": len(alive),
                   "games": len(games), "medianEnd": statistics.median(ends),
                   "bestScore": max(r[2] for _, r in games), "peakVehicles": max(r[3] for _, r in games),
                   "causes": causes, "survivingSeeds": alive}
            rows.append(row)
            print(f"{city:>4}  {(','.join(h) or 'none'):<22} {('down' if b else '-'):<9} "
                  f"{len(alive):>3} of {len(games):<2}  {row['medianEnd']:>9.0f}s  {row['bestScore']:>10}  "
                  f"{row['peakVehicles']:>8}  {' '.join(causes)}")
    print(f"\n{survivors} surviving game(s) of {len(jobs)} ({a.minutes:g} min each, countdown on)")
    if a.json:
        with open(a.json, "w") as f:
            json.dump(rows, f, indent=1)
    return 1 if survivors else 0


if __name__ == "__main__":
    sys.exit(main())
