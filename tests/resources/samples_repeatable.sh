#!/usr/bin/env bash
# Renders the effect samples again into a scratch folder and compares them,
# byte for byte, with the ones the build embedded.
set -euo pipefail
program=$1 pictures=$2 built=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$program" "$pictures" "$scratch" > /dev/null
count=0
for f in "$built"/Effect*.png; do
  cmp "$f" "$scratch/$(basename "$f")"
  count=$((count + 1))
done
[ "$count" -gt 0 ] || { echo "no samples were built"; exit 1; }
[ "$(ls "$scratch"/Effect*.png | wc -l)" -eq "$count" ] || { echo "another set of samples"; exit 1; }
echo "$count samples repeat exactly"
