#!/usr/bin/env bash
# The headless game against SUMO in the same run, on the same machine: Green Wave's city 3 at
# peak traffic with the bot playing for 600 s, and SUMO on a network of the same shape (three
# two-lane streets, one lane each way, two junctions with traffic lights, vehicles driving
# straight through) at the game's step of 1/60 s. Prints both real-time factors and the ratio.
#
#   bench/vs-sumo.sh [SECONDS]        (default 600; installs SUMO from Debian when it is missing)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
case "$seconds" in '' | *[!0-9]*) echo "vs-sumo.sh: SECONDS must be a whole number, not '$seconds'" >&2; exit 2 ;; esac

if ! command -v sumo >/dev/null || ! command -v netconvert >/dev/null; then
  echo "== installing SUMO from Debian (package sumo)"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get install -y --no-install-recommends sumo
fi
cmake --preset release >/dev/null
cmake --build --preset release --target greenwave >/dev/null
game=build/release/greenwave

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat >"$work/net.nod.xml" <<'XML'
<nodes>
  <node id="W" x="-200" y="0"/>   <node id="J1" x="0" y="0" type="traffic_light"/>
  <node id="J2" x="120" y="0" type="traffic_light"/>   <node id="E" x="320" y="0"/>
  <node id="N1" x="0" y="200"/>   <node id="S1" x="0" y="-200"/>
  <node id="N2" x="120" y="200"/> <node id="S2" x="120" y="-200"/>
</nodes>
XML
{
  echo "<edges>"
  for e in W:J1 J1:J2 J2:E N1:J1 J1:S1 N2:J2 J2:S2; do
    a="${e%%:*}" b="${e#*:}"
    echo "  <edge id=\"$a$b\" from=\"$a\" to=\"$b\" numLanes=\"1\" speed=\"13.9\"/>"
    echo "  <edge id=\"$b$a\" from=\"$b\" to=\"$a\" numLanes=\"1\" speed=\"13.9\"/>"
  done
  echo "</edges>"
} >"$work/net.edg.xml"
netconvert --node-files "$work/net.nod.xml" --edge-files "$work/net.edg.xml" --no-turnarounds \
  --tls.default-type static -o "$work/net.net.xml" >/dev/null
# Six flows straight through, about as many vehicles on the streets as the game's peak.
{
  echo '<routes>'
  echo '  <vType id="car" length="4.5" maxSpeed="13.9"/>'
  for r in "we:WJ1 J1J2 J2E:720" "ew:EJ2 J2J1 J1W:720" "ns1:N1J1 J1S1:540" "sn1:S1J1 J1N1:540" \
           "ns2:N2J2 J2S2:540" "sn2:S2J2 J2N2:540"; do
    IFS=: read -r id edges rate <<<"$r"
    echo "  <route id=\"r$id\" edges=\"$edges\"/>"
    echo "  <flow id=\"$id\" type=\"car\" route=\"r$id\" begin=\"0\" end=\"$seconds\" vehsPerHour=\"$rate\"/>"
  done
  echo '</routes>'
} >"$work/routes.rou.xml"

# CPU seconds (user + system) too: on a machine shared with other work, the wall clock of
# either program says as much about the others as about it.
run_timed() { # OUT COMMAND... : runs the command with its output in OUT, prints its CPU seconds
  local out="$1" TIMEFORMAT='%U %S'
  shift
  { time "$@" >"$out" 2>&1; } 2>"$work/time.out"
  awk '{ print $1 + $2 }' "$work/time.out"
}

echo "== SUMO: $seconds s at a step of 1/60 s"
sumo_cpu="$(run_timed "$work/sumo.log" sumo -n "$work/net.net.xml" -r "$work/routes.rou.xml" \
  --step-length 0.0166666667 --end "$seconds" --no-step-log true --duration-log.statistics true --no-warnings true)"
sumo_rtf="$(sed -n 's/.*Real time factor: \([0-9.]*\).*/\1/p' "$work/sumo.log" | head -n 1)"
sumo_ups="$(sed -n 's/.*UPS: \([0-9.]*\).*/\1/p' "$work/sumo.log" | head -n 1)"
[ -n "$sumo_rtf" ] || { echo "vs-sumo.sh: no real-time factor in SUMO's report:" >&2; cat "$work/sumo.log" >&2; exit 1; }

echo "== Green Wave: city 3, the bot playing, $seconds s"
gw_game=("$game" --headless --scene Cidade01 --city 3 --mode survival --autoplay --seed 1 --seconds "$seconds")
# The game's CPU time is that of the game alone: --stats adds the drive-through watch (a check of
# the tests and the soak, never run in a game), so the wall-clock figures come from a second run.
gw_cpu="$(run_timed "$work/gw.log" "${gw_game[@]}" --prefs "$work/gw.prefs")"
"${gw_game[@]}" --prefs "$work/gw-stats.prefs" --stats >"$work/gw.json" 2>&1
read -r gw_rtf gw_ups < <(python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))
print(d["gameTime"] / d["wallSeconds"], d["vehicleUpdatesPerSecond"])' "$work/gw.json")

python3 - "$seconds" "$sumo_rtf" "$sumo_ups" "$sumo_cpu" "$gw_rtf" "$gw_ups" "$gw_cpu" <<'PY'
import sys
secs, s_rtf, s_ups, s_cpu, g_rtf, g_ups, g_cpu = map(float, sys.argv[1:])
print("                real-time factor (wall)   (CPU)   vehicle updates/s (wall)")
print("SUMO 1.15       %20.1f %9.1f %20.0f" % (s_rtf, secs / s_cpu, s_ups))
print("Green Wave      %20.1f %9.1f %20.0f" % (g_rtf, secs / g_cpu, g_ups))
print("ratio (Green Wave / SUMO): wall %.2f, CPU %.2f" % (g_rtf / s_rtf, (secs / g_cpu) / (secs / s_cpu)))
PY
uptime
