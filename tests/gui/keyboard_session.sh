#!/usr/bin/env bash
# A person at the keyboard: Ctrl+O with a cancelled chooser, Ctrl+O again, the file name typed
# after the folder the chooser offers and Enter, Ctrl+P, Ctrl+R, once more Ctrl+O and the name
# typed in the folder of the last choice, and Ctrl+Q, sent as real key events to the program
# running under the X display of the tests.
# usage: keyboard_session.sh PROGRAM STATION_FILE WORK_FOLDER
set -euo pipefail
program=$1 stations=$2 work=$3
if [ -z "${DISPLAY:-}" ] || ! command -v xdotool >/dev/null; then
  echo "no X display or no xdotool: scripts/test runs this under its own Xvfb"
  exit 77
fi
rm -rf "$work" && mkdir -p "$work" && cd "$work"
cp "$stations" stations.xyz
export HOME=$work

# Starts the program; an X server that refused the connection once (seen on a loaded machine)
# gets one more try, said on stderr, since that is no fault of the program.
start() {
  "$program" >stdout.txt 2>stderr.txt &
  pid=$!
  sleep 1
  if ! kill -0 $pid 2>/dev/null && grep -q "Can't open display" stderr.txt; then
    echo "the X server refused the program's connection; starting it once more" >&2
    "$program" >stdout.txt 2>stderr.txt &
    pid=$!
  fi
}
start
trap 'kill $pid 2>/dev/null || true' EXIT

# Waits until a window titled $1 is mapped and prints its id; says why when the program died.
window() {
  for _ in $(seq 100); do
    id=$(xdotool search --name "$1" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    if ! kill -0 $pid 2>/dev/null; then
      echo "the program ended before window '$1' appeared; its stderr:" >&2
      cat stderr.txt >&2
      return 1
    fi
    sleep 0.1
  done
  echo "window '$1' never appeared" >&2
  return 1
}
# xdotool may complain about the focus without a window manager; the results are checked below.
keys() { xdotool key --window "$1" "${@:2}" 2>/dev/null || true; sleep 0.5; }

main=$(window '^Orvanta$')
keys "$main" ctrl+o
chooser=$(window '^Select file$')
keys "$chooser" Escape
keys "$main" ctrl+o
chooser=$(window '^Select file$')
keys "$chooser" End
# One key at a time: the chooser completes names as they are typed.
xdotool type --window "$chooser" --delay 60 stations.xyz 2>/dev/null || true
keys "$chooser" Return
keys "$main" ctrl+p
keys "$main" ctrl+r
keys "$main" ctrl+o
chooser=$(window '^Select file$')
keys "$chooser" End
xdotool type --window "$chooser" --delay 60 stations.xyz 2>/dev/null || true
keys "$chooser" Return
keys "$main" ctrl+q
status=0
wait $pid || status=$?
trap - EXIT

fail() { echo "FAIL: $*"; echo "--- stdout"; cat stdout.txt; echo "--- stderr"; cat stderr.txt; exit 1; }
[ "$status" -eq 0 ] || fail "exit status $status after Ctrl+Q"
# The cancelled first chooser loaded nothing; each typed name loaded the survey.
[ "$(cat stdout.txt)" = "$(printf 'datos leidos=300\ndatos leidos=300')" ] || fail "standard output"
[ "$(tail -c 1 stderr.txt | od -An -c | tr -d ' ')" = '\n' ] || fail "no line end on stderr"
[ "$(stat -c %s modelo.bmp)" -eq 138054 ] || fail "modelo.bmp missing or of the wrong size"
echo "keyboard session passed"
