#!/usr/bin/env bash
# The Windows watch under wine, interrupted: wine turns a SIGINT sent to it into the Ctrl-C of
# the program's console, which a Windows test cannot send without a console of its own. Builds,
# builds again after an edit, and ends with status 0 and nothing more printed once interrupted.
# Every wait has a timeout, and a watch still running at the end is killed. The console is
# compared whole; standard error must hold nothing but wine's own lines, which wine writes
# there (its debug channels, which are turned off here, and its loader's notes).
# Usage: watch_under_wine.sh WINE PAGEBUILDER.EXE
set -euo pipefail
wine=$1
program=$2
export WINEDEBUG=-all
site=$(mktemp -d)
pid=
finish() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
  rm -rf "$site"
}
trap finish EXIT
cd "$site"
printf '%s\n' '<t><page><raw value="[" /><dosubs /><raw value="]" /></page></t>' > template.xml
printf '%s\n' '<pages><page output="a.html"><include value="part.html" /></page></pages>' > page.xml
printf 'one' > part.html

# Waits up to a minute for the console to hold $2 lines that read $1.
await() {
  for _ in $(seq 600); do
    [ "$(tr -d '\r' < console | grep -c -x -F "$1" || true)" -ge "$2" ] && return 0
    sleep 0.1
  done
  echo "waited for $2 lines '$1'; the console holds:"; cat console; exit 1
}

watching="Watching 3 files for changes (no problems told)"
"$wine" "$program" --watch > console 2> errors &
pid=$!
await "$watching" 1
# A file's time is told by a clock that ticks every few milliseconds: an edit in the first
# tick of the first build could bear a time from before it.
sleep 0.05
printf 'two' > part.html
await "$watching" 2
[ "$(cat a.html)" = "[two]" ] || { echo "a.html holds '$(cat a.html)'"; exit 1; }
kill -INT "$pid"
for _ in $(seq 300); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "the watch went on for 30 s after Ctrl-C"; exit 1
fi
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 0 ] || { echo "exit status $status after Ctrl-C, expected 0"; exit 1; }
build=$'go\nTemplate Loaded...\nPages Loaded...\nBuilding page \'a.html\'... done\nPages Written... Done!\n'"$watching"
expected="$build"$'\n'"Rebuilding after a change to 'part.html'..."$'\n'"$build"
actual=$(tr -d '\r' < console)
[ "$actual" = "$expected" ] || { echo "the console holds:"; echo "$actual"; echo "expected:"; echo "$expected"; exit 1; }
# wine's lines as tests/wine_chatter.h knows them: its debug channels and its loader's notes.
own=$(tr -d '\r' < errors |
  grep -v -E '^(wine|wineserver): |^([0-9a-f.]+:)*(fixme|err|warn|trace):[A-Za-z0-9_]+:' || true)
[ -z "$own" ] || { echo "standard error holds:"; echo "$own"; exit 1; }
echo "built, built again after an edit, and ended with status 0 on Ctrl-C"
