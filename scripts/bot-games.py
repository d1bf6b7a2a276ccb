#!/usr/bin/env python3
"""The player bot's figures per city, and the stall and drive-through checks over its games.

For each city: the median time the bot's first Survival game lasts over the seeds (capped at the
run's length), and the longest stretch of game time in which no vehicle was created or removed
while a city game was going on. A stretch of 60 s or more is a stall (a frozen city: nothing
moves, nothing spawns, the game does not end). The game also reports every time two vehicle
bodies overlapped while neither had crashed (one drove through the other). The script exits 1
when it finds a stall or an overlap.
With --levels it also plays the first Challenge level of each city and counts the wins.

  scripts/bot-games.py [--build build/dev] [--cities 1,...,6] [--seeds 1-20] [--minutes 15]
                       [--levels 1-3] [--jobs N] [--json FILE]
"""
import argparse
import concurrent.futures
import json
import os
import statistics
import subprocess
import sys
import tempfile

SCENES = {1: "Cidade01", 2: "Cidade01", 3: "Cidade01", 4: "Cidade02", 5: "Cidade03", 6: "Cidade04"}
FIRST_LEVEL = {1: 1, 2: 5, 3: 9, 4: 13, 5: 17, 6: 22}
STALL_SECONDS = 60.0


def numbers(text):
    out = []
    for part in text.split(","):
        if "-" in part:
            lo, hi = part.split("-", 1)
            out += range(int(lo), int(hi) + 1)
        elif part:
            out.append(int(part))
    return out


def game(exe, city, seed, seconds, level, workdir):
    fd, trace = tempfile.mkstemp(suffix=".jsonl", dir=workdir)
    os.close(fd)
    prefs = trace + ".prefs"
    cmd = [exe, "--headless", "--scene", SCENES[city], "--autoplay", "--seed", str(seed),
           "--seconds", str(seconds), "--stats", "--trace", trace, "--trace-every", "60", "--prefs", prefs]
    cmd += ["--mode", "challenge", "--level", str(level)] if level else ["--city", str(city), "--mode", "survival"]
    proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if proc.returncode != 0:
        raise RuntimeError(f"{' '.join(cmd)} failed ({proc.returncode}): {proc.stderr.strip()}")
    stats = json.loads(proc.stdout.strip().splitlines()[-1])
    longest, at = 0.0, 0.0
    last = None  # game time of the last vehicle created or removed in a running city game
    scene = ""
    cause = ""  # why the first game ended
    causes = []  # why each game of the run ended
    t = 0.0
    with open(trace) as f:
        for line in f:
            e = json.loads(line)
            t = e["t"]
            ev = e["ev"]
            if ev == "scene":
                scene = e["name"]
                last = t if scene.startswith("Cidade") else None
            elif ev == "gameover":
                causes.append(e.get("cause", "") or "?")
                if not cause:
                    cause = e.get("cause", "")
            elif ev == "state":
                if e.get("sc_GameCtrl", {}).get("gameOver") or e.get("GlobalVar", {}).get("pausaOn"):
                    last = None
                elif last is None and scene.startswith("Cidade"):
                    last = t
            elif ev in ("spawn", "destroy") and e.get("tag") == "Veiculo" and last is not None:
                if t - last > longest:
                    longest, at = t - last, last
                last = t
    if last is not None and t - last > longest:
        longest, at = t - last, last
    for p in (trace, prefs, prefs + ".tmp"):
        if os.path.exists(p):
            os.remove(p)
    games = stats.get("autoplay", {}).get("games", [])
    first = games[0] if games else {"seconds": 0, "ended": False, "won": False}
    return {"city": city, "seed": seed, "level": level, "firstGame": first["seconds"], "ended": first["ended"],
            "won": first.get("won", False), "cause": cause, "causes": causes, "longestQuiet": round(longest, 2), "quietFrom": round(at, 2),
            "peakVehicles": stats.get("vehiclesPeak", 0), "overlaps": stats.get("overlaps", {})}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default="build/dev")
    ap.add_argument("--cities", default="1-6")
    ap.add_argument("--seeds", default="1-20")
    ap.add_argument("--minutes", type=float, default=15)
    ap.add_argument("--levels", default="", help="seeds for the first Challenge level of each city")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--json", default="")
    a = ap.parse_args()
    exe = os.path.join(a.build, "greenwave")
    if not os.access(exe, os.X_OK):
        sys.exit(f"bot-games: no game at {exe} (build it first, or pass --build)")
    try:
        cities, seeds, level_seeds = numbers(a.cities), numbers(a.seeds), numbers(a.levels)
    except ValueError:
        sys.exit("bot-games: --cities, --seeds and --levels are lists like 1,2,5-9")
    for c in cities:
        if c not in SCENES:
            sys.exit(f"bot-games: no city {c} (1 to 6)")
    seconds = a.minutes * 60
    jobs = [(c, s, 0) for c in cities for s in seeds] + [(c, s, FIRST_LEVEL[c]) for c in cities for s in level_seeds]
    with tempfile.TemporaryDirectory(prefix="gw-bot-") as workdir, \
            concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
        results = list(pool.map(lambda j: game(exe, j[0], j[1], seconds, j[2], workdir), jobs))

    stalls = [r for r in results if r["longestQuiet"] >= STALL_SECONDS]
    overlapping = [r for r in results if r["overlaps"].get("count", 0) > 0]
    print(f"{'city':>4}  {'median first game':>17}  {'over 3 min':>10}  {'first level won':>15}  "
          f"{'longest quiet':>13}  {'peak veh':>8}  {'overlaps (games)':>16}  first games ended by")
    for c in cities:
        surv = [r for r in results if r["city"] == c and not r["level"]]
        lev = [r for r in results if r["city"] == c and r["level"]]
        med = statistics.median(r["firstGame"] for r in surv) if surv else 0
        over3 = sum(1 for r in surv if r["firstGame"] >= 180)
        won = f"{sum(r['won'] for r in lev)} of {len(lev)}" if lev else "-"
        quiet = max((r["longestQuiet"] for r in results if r["city"] == c), default=0)
        peak = max((r["peakVehicles"] for r in results if r["city"] == c), default=0)
        causes = {}
        for r in surv:
            if r["ended"]:
                causes[r["cause"] or "?"] = causes.get(r["cause"] or "?", 0) + 1
        ended = " ".join(f"{k} {v}" for k, v in sorted(causes.items()))
        runs = [r for r in results if r["city"] == c]
        cases = sum(r["overlaps"].get("count", 0) for r in runs)
        games_with = sum(1 for r in runs if r["overlaps"].get("count", 0) > 0)
        overlaps = f"{cases} ({games_with})"
        print(f"{c:>4}  {med:>16.0f}s  {over3:>4} of {len(surv):<3}  {won:>15}  {quiet:>12.1f}s  {peak:>8}  "
              f"{overlaps:>16}  {ended}")
    print("every game of the runs ended by:")
    for c in cities:
        every = {}
        for r in results:
            if r["city"] == c and not r["level"]:
                for k in r["causes"]:
                    every[k] = every.get(k, 0) + 1
        print(f"{c:>4}  " + " ".join(f"{k} {v}" for k, v in sorted(every.items())))
    for r in stalls:
        print(f"STALL: city {r['city']} seed {r['seed']}{' level ' + str(r['level']) if r['level'] else ''}: "
              f"no vehicle created or removed for {r['longestQuiet']} s from {r['quietFrom']} s")
    for r in overlapping:
        o = r["overlaps"]
        first = o["cases"][0] if o.get("cases") else {}
        pair = " / ".join(f"street {v['street']} lane {v['lane']} path {v['path']}" for v in first.get("vehicles", []))
        print(f"OVERLAP: city {r['city']} seed {r['seed']}{' level ' + str(r['level']) if r['level'] else ''}: "
              f"{o['count']} times, deepest {o['deepest']}, longest {o['longestFrames']} frames; first at "
              f"{first.get('from', 0)} s in {first.get('scene', '?')}: {pair}")
    if a.json:
        with open(a.json, "w") as f:
            json.dump(results, f, indent=1)
    return 1 if stalls or overlapping else 0


if __name__ == "__main__":
    sys.exit(main())
