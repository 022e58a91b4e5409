#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop needs:
# the program, a valid desktop entry and AppStream file, the icon sizes.
set -euo pipefail
build="$1"
prefix="$2"
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

test -x "$prefix/bin/vellumine"
desktop="$prefix/share/applications/vellumine.desktop"
desktop-file-validate "$desktop"
grep -qx 'Exec=vellumine %f' "$desktop"
grep -qx 'MimeType=image/jpeg;image/png;image/bmp;' "$desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/org.vellumine.Vellumine.metainfo.xml"

for size in 16 22 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/vellumine.png"
  test -s "$icon"
  # The PNG header's width and height (bytes 16-23) are the folder's size.
  read -r w h < <(od -An -tu1 -j16 -N8 "$icon" | awk '{print $3*256+$4, $7*256+$8}')
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || { echo "$icon is ${w}x${h}"; exit 1; }
done
echo "installed and valid"
