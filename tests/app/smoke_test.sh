#!/usr/bin/env bash
# Starts the real program on a virtual X display, waits until the main window
# covers the screen, takes a screenshot and checks that it shows something.
# Usage: smoke_test.sh <program> <screenshot.png>
set -euo pipefail
program=$1
shot=$2
if [ -z "${SMOKE_INNER:-}" ]; then
  export SMOKE_INNER=1
  unset QT_QPA_PLATFORM
  exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$@"
fi

"$program" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
covered=0
for _ in $(seq 1 60); do
  sleep 0.5
  if ! kill -0 $pid 2>/dev/null; then
    echo "the program ended before its window showed"
    exit 1
  fi
  import -window root "$shot" 2>/dev/null || continue
  # Share of the screen that is not black: the splash is small, the main
  # window takes 95 % of the desktop.
  covered=$(convert "$shot" -colorspace Gray -threshold 2% -format '%[fx:mean]' info:)
  if awk "BEGIN { exit !($covered > 0.8) }"; then break; fi
done
echo "screen covered: $covered"
awk "BEGIN { exit !($covered > 0.8) }" || { echo "no main window"; exit 1; }
sleep 1
import -window root "$shot"
colours=$(convert "$shot" -format '%k' info:)
deviation=$(convert "$shot" -colorspace Gray -format '%[fx:standard_deviation]' info:)
echo "colours: $colours, deviation: $deviation"
[ "$colours" -gt 200 ] || { echo "the screenshot is nearly blank"; exit 1; }
awk "BEGIN { exit !($deviation > 0.05) }" || { echo "the screenshot is flat"; exit 1; }
# The program ends cleanly when asked to.
kill -TERM $pid
wait $pid || true
trap - EXIT
echo "ok"
