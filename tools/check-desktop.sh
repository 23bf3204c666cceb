#!/usr/bin/env bash
# Checks the desktop files a build made (desktop/Desktop.cmake) with Debian's validators: the
# launcher with desktop-file-validate (desktop-file-utils), the metainfo with appstreamcli validate
# (appstream), which must both pass without a single remark; and that every icon size is there.
#   tools/check-desktop.sh BUILD_DESKTOP_DIR APP_ID
set -euo pipefail
dir=$1
id=$2
for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "check-desktop: $tool is missing (tools/install-deps.sh test installs it)" >&2; exit 1; }
done
failed=0
launcher="$dir/$id.desktop"
out=$(desktop-file-validate "$launcher" 2>&1) || failed=1
if [ -n "$out" ]; then echo "$out"; failed=1; fi
echo "desktop-file-validate $launcher: ${out:-clean}"
# --no-net: the screenshots' addresses are the site's, which this machine need not reach.
metainfo="$dir/$id.metainfo.xml"
out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || failed=1
echo "$out"
if grep -Eq '^[EWI]: ' <<<"$out"; then failed=1; fi
for size in 16 24 32 48 64 128 256 512; do
  icon="$dir/hicolor/${size}x${size}/apps/$id.png"
  [ -s "$icon" ] || { echo "check-desktop: no icon $icon" >&2; failed=1; }
done
if [ "$failed" -ne 0 ]; then echo "check-desktop: FAILED" >&2; exit 1; fi
echo "check-desktop: the launcher, the metainfo and the icons pass"
