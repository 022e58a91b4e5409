#!/usr/bin/env bash
# Installs the build into a temporary prefix the way the README says and
# checks what a desktop needs: the program (stripped), a valid desktop entry
# and AppStream file in every language of the program, its own file types,
# the icon sizes, and the desktop's caches refreshed by the install.
# Usage: install_test.sh <build> <prefix>
set -euo pipefail
build="$1"
prefix="$2"
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" --strip >/dev/null

test -x "$prefix/bin/vellumine"
if readelf -S "$prefix/bin/vellumine" | grep -q '\.debug_info'; then
  echo "the installed program keeps its debugging data"; exit 1
fi
id=org.vellumine.Vellumine
desktop="$prefix/share/applications/$id.desktop"
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
desktop-file-validate "$desktop"
appstreamcli validate --no-net --pedantic "$metainfo"
grep -qx 'Exec=vellumine %f' "$desktop"
grep -qx 'TryExec=vellumine' "$desktop"
grep -qx 'StartupNotify=true' "$desktop"
grep -qx 'MimeType=image/jpeg;image/png;image/bmp;application/x-vellumine-parameters;application/x-vellumine-script;' "$desktop"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo"
version=$("$prefix/bin/vellumine" --version | awk '{print $2}')
grep -q "<release version=\"$version\"" "$metainfo"

# Every language of the program, from its message tables.
for code in fr de it ru pl cs fi nl ro ar es af sv el lv tr hu zh_CN sr pt ja ko; do
  for key in GenericName Comment; do
    grep -q "^$key\[$code\]=." "$desktop" || { echo "no $key[$code]"; exit 1; }
  done
  grep -q "<summary xml:lang=\"$code\">" "$metainfo" || { echo "no summary in $code"; exit 1; }
done
grep -qx 'GenericName\[de\]=Fotokunst-Editor' "$desktop"
grep -qx 'Comment\[ja\]=写真をスケッチ、絵画、漫画、モザイクに変える' "$desktop"

# The file types, known to the refreshed database, with the program's icon.
mime="$prefix/share/mime"
test -s "$mime/packages/$id.xml"
grep -qx 'application/x-vellumine-parameters:\*\.vlp' "$mime/globs"
grep -qx 'application/x-vellumine-script:\*\.vls' "$mime/globs"
grep -qx 'application/x-vellumine-parameters:vellumine' "$mime/icons"
# The program is offered for what it opens from the command line.
cache="$prefix/share/applications/mimeinfo.cache"
for type in image/jpeg image/png image/bmp application/x-vellumine-parameters application/x-vellumine-script; do
  grep -qx "$type=$id.desktop;" "$cache" || { echo "$type not in mimeinfo.cache"; exit 1; }
done

for size in 16 22 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/vellumine.png"
  test -s "$icon"
  # The PNG header's width and height (bytes 16-23) are the folder's size.
  read -r w h < <(od -An -tu1 -j16 -N8 "$icon" | awk '{print $3*256+$4, $7*256+$8}')
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || { echo "$icon is ${w}x${h}"; exit 1; }
done
test -s "$prefix/share/icons/hicolor/icon-theme.cache"

# A staged install (a package's) leaves the caches to the target system.
stage="$prefix.staged"
rm -rf "$stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr --strip >/dev/null
test -s "$stage/usr/share/mime/packages/$id.xml"
for cache in share/applications/mimeinfo.cache share/mime/mime.cache share/icons/hicolor/icon-theme.cache; do
  [ ! -e "$stage/usr/$cache" ] || { echo "a staged install wrote $cache"; exit 1; }
done
rm -rf "$stage"
echo "installed and valid"
