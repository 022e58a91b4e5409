#!/usr/bin/env bash
# The real program's command line, with no display at all: --help and
# --version print and end with 0 before the toolkit starts; an unknown
# option is named and ends with 2 before a window is opened (the toolkit
# takes its own options first, so that one needs a platform).
set -euo pipefail
program=$1
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LANGUAGE= LC_ALL=C.UTF-8 "$program" "$@"; }

out=$(run --help)
grep -q '^Usage: vellumine \[option\] \[file or address\]$' <<<"$out"
grep -q -- '--version' <<<"$out"
[ "$(run --version)" = "Vellumine $(sed -n 's/^project(Vellumine VERSION \([0-9.]*\).*/\1/p' "$2")" ]

set +e
err=$(QT_QPA_PLATFORM=offscreen "$program" --no-such-option 2>&1 >/dev/null)
code=$?
set -e
[ "$code" -eq 2 ] || { echo "exit $code for an unknown option"; exit 1; }
grep -q -- 'Unknown option: --no-such-option' <<<"$err"

# The locale's language: German through glibc's list.
env -u DISPLAY -u LC_ALL -u LC_MESSAGES LANGUAGE=de LANG=en_US.UTF-8 "$program" --help | grep -q '^Aufruf: vellumine'
echo "command line answers"
