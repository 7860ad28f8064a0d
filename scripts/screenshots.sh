#!/usr/bin/env bash
# Builds the screenshot renderers (installing what is missing) and renders every screen of
# docs/screenshots/ in the light and the dark theme, offscreen; KORVALINE_SCREENSHOT_DIR writes
# them elsewhere. The sign-in page's menus are windows of their own, captured from the screen of
# a virtual X server: that one case runs under xvfb-run, when it is installed.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${KORVALINE_BUILD_DIR:-$root/build}"
"$here/setup.sh" "$build" screenshots
export KORVALINE_SCREENSHOT_DIR="${KORVALINE_SCREENSHOT_DIR:-$root/docs/screenshots}"
mkdir -p "$KORVALINE_SCREENSHOT_DIR"
menus='LoginScreenshots.CaptureMenusAndKeyboardFocus'
for renderer in "$build"/screenshots/*_screenshots; do
  QT_QPA_PLATFORM=offscreen "$renderer" --gtest_filter="-$menus"
done
for gallery in "$build"/screenshots/*_gallery; do
  QT_QPA_PLATFORM=offscreen "$gallery" "$KORVALINE_SCREENSHOT_DIR"
done
if command -v xvfb-run >/dev/null; then
  QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1600x1000x24' \
    "$build/screenshots/auth_screenshots" --gtest_filter="$menus"
else
  echo "xvfb-run is not installed (Debian package xvfb): the sign-in menus and focus pictures were left as they were" >&2
fi
