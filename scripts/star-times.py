#!/usr/bin/env python3
"""How the player bot does against each Challenge level's target time.

Plays every level from its start with the bot, once per seed, and keeps the first game's result:
won or lost, its time and its lowest emergency countdown. It then counts, for the catalogue's
target times (read from src/core/LevelCatalogue.cpp), on how many levels the bot's best game
over each set of seeds earns all three stars, and how many of its won games do. With --paces it
also counts for other paces (seconds a car, seconds an emergency vehicle, to the nearest 10 s).

  scripts/star-times.py [--build build/dev] [--seeds 1-5,6-10] [--minutes 15] [--jobs N]
                        [--paces 1.15:8,1.1:9] [--json FILE]
"""
import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def seed_sets(text):
    sets = []
    for part in text.split(","):
        a, _, b = part.partition("-")
        sets.append(list(range(int(a), int(b or a) + 1)))
    return sets


def catalogue():
    text = open(os.path.join(ROOT, "src/core/LevelCatalogue.cpp"), encoding="utf-8").read()
    rows = re.findall(r"\{(\d), (\d+), (\d+), (\d+)\}", text.split("kRows", 1)[1])
    return [tuple(int(x) for x in r) for r in rows]


def play(game, level, seed, seconds):
    with tempfile.TemporaryDirectory() as d:
        trace = os.path.join(d, "t.jsonl")
        subprocess.run([game, "--headless", "--mode", "challenge", "--level", str(level), "--autoplay", "--seed",
                        str(seed), "--seconds", str(seconds), "--trace", trace, "--trace-every", "1000000000",
                        "--prefs", os.path.join(d, "prefs.txt")], check=True, capture_output=True)
        with open(trace, encoding="utf-8") as f:
            for line in f:
                e = json.loads(line)
                if e["ev"] == "stars":
                    return {"won": True, "seconds": e["seconds"], "lowest": e["lowestCountdown"]}
                if e["ev"] == "gameover":
                    break
    return {"won": False}


def stars(game, target):
    if not game["won"]:
        return 0
    return 1 + (game["seconds"] <= target) + (game["lowest"] * 3 >= 100)


def report(results, targets, seeds, label):
    three = [L for L in range(1, 25) if max(stars(results[(L, s)], targets[L - 1]) for s in seeds) == 3]
    won = [results[(L, s)] for L in range(1, 25) for s in seeds if results[(L, s)]["won"]]
    all3 = sum(1 for L in range(1, 25) for s in seeds if stars(results[(L, s)], targets[L - 1]) == 3)
    print(f"{label} seeds {seeds[0]}-{seeds[-1]}: three stars at best on {len(three)} of 24 levels "
          f"({' '.join(map(str, three))}); {all3} of {len(won)} won games earn three")


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--build", default=os.path.join(ROOT, "build/dev"))
    p.add_argument("--seeds", default="1-5,6-10")
    p.add_argument("--minutes", type=float, default=15)
    p.add_argument("--jobs", type=int, default=4)
    p.add_argument("--paces", default="")
    p.add_argument("--json")
    a = p.parse_args()
    game = os.path.join(a.build, "greenwave")
    sets = seed_sets(a.seeds)
    runs = [(L, s) for L in range(1, 25) for s in sorted({s for ss in sets for s in ss})]
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as ex:
        results = dict(zip(runs, ex.map(lambda r: play(game, r[0], r[1], int(a.minutes * 60)), runs)))
    rows = catalogue()
    for L in range(1, 25):
        games = [results[(L, s)] for ss in sets for s in ss]
        shown = " ".join(f"{g['seconds']:.0f}s/{g['lowest']}" if g["won"] else "lost" for g in games)
        kind = f"{rows[L - 1][1]} cars" if rows[L - 1][1] else f"{rows[L - 1][2]} emergency"
        print(f"level {L:2} ({kind}, target {rows[L - 1][3]} s): {shown}")
    for seeds in sets:
        report(results, [r[3] for r in rows], seeds, "catalogue")
    for pace in filter(None, a.paces.split(",")):
        pc, pe = (float(x) for x in pace.split(":"))
        targets = [int(round((c * pc if c else e * pe) / 10.0)) * 10 for (_, c, e, _) in rows]
        for seeds in sets:
            report(results, targets, seeds, f"{pc} s a car, {pe} s an emergency vehicle,")
    if a.json:
        with open(a.json, "w", encoding="utf-8") as f:
            json.dump({f"{L}-{s}": g for (L, s), g in results.items()}, f)


if __name__ == "__main__":
    main()
