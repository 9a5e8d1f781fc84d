#!/usr/bin/env bash
# Starts vantrel.exe from the portable zip under Wine on a private Xvfb display, opens the sample
# contract and saves a screenshot. Everything here that works around Wine stays here, never in
# the product: the font substitutes, the FreeType font engine and the emoji font set-up.
# Usage: wine-smoke.sh [ZIP] [OUT.png]
#   (defaults: build/windows-package/vantrel-windows-x64.zip, build/windows-package/wine.png)
# Env: OPEN=dialog (default: press the open button and type the path into the file dialog, by
#      keyboard) or OPEN=arg (pass the path on the command line), DISPLAY_NUM (default 88).
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/common.sh"
ROOT=$(cd "$HERE/../.." && pwd)
ZIP=$(realpath "${1:-$ROOT/build/windows-package/vantrel-windows-x64.zip}")
PNG=$(realpath -m "${2:-$ROOT/build/windows-package/wine.png}")
WORK=$ROOT/build/windows-smoke
DISPLAY_NUM=${DISPLAY_NUM:-88}
install_missing wine64 xvfb xdotool imagemagick unzip fonts-noto-cjk fonts-noto-color-emoji fonts-dejavu-core

rm -rf "$WORK/app"
mkdir -p "$WORK/app"
unzip -q "$ZIP" -d "$WORK/app"
APP=$WORK/app/Vantrel
export WINEPREFIX=$WORK/wineprefix WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=:$DISPLAY_NUM

# Wine 8 reads every folder fontconfig lists and ignores <rejectfont>: list only the fonts wanted
# (CJK, DejaVu, colour emoji) in a private configuration and cache.
FC=$WORK/fontconfig
mkdir -p "$FC/cache"
dirs=(/usr/share/fonts/opentype/noto /usr/share/fonts/truetype/dejavu /usr/share/fonts/truetype/noto)
{
    echo '<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "fonts.dtd"><fontconfig>'
    for d in "${dirs[@]}"; do [ -d "$d" ] && echo "<dir>$d</dir>"; done
    echo "<cachedir>$FC/cache</cachedir></fontconfig>"
} >"$FC/fonts.conf"
export FONTCONFIG_FILE=$FC/fonts.conf
fc-cache "${dirs[@]}" >/dev/null 2>&1 || true

reg() { "$WINE" reg "$@" >/dev/null 2>&1 || true; }
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$WINE" wineboot -i >/dev/null 2>&1
    reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
    # Without Windows' fonts, the names the window and Qt ask for go to the fonts at hand.
    subs='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
    for n in "MS Shell Dlg" "MS Shell Dlg 2" Tahoma "MS UI Gothic" "Segoe UI" "Meiryo UI" Meiryo "Yu Gothic UI"; do
        reg add "$subs" /v "$n" /t REG_SZ /d "Noto Sans CJK JP" /f
    done
    reg add "$subs" /v Consolas /t REG_SZ /d "DejaVu Sans Mono" /f
    reg add "$subs" /v "Segoe UI Emoji" /t REG_SZ /d "Noto Color Emoji" /f
fi
# Wine 8.0 skips the bitmap-only emoji font when a previous session left it registered; drop
# those values so that every run loads it.
for k in 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts' \
    'HKLM\Software\Microsoft\Windows\CurrentVersion\Fonts' 'HKCU\Software\Wine\Fonts\External Fonts'; do
    reg delete "$k" /v "Noto Color Emoji" /f
done
"$WINESERVER" -w
# Wine passes no QT_* variable to a Windows program; Qt reads WINEQT_* there instead. Qt's GDI
# engine cannot draw Wine's bitmap-only emoji font; its FreeType engine can.
export WINEQT_QPA_PLATFORM=windows:fontengine=freetype

XVFB_PID=
if [ ! -e "/tmp/.X11-unix/X$DISPLAY_NUM" ]; then
    Xvfb ":$DISPLAY_NUM" -screen 0 1400x960x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    sleep 2
fi
cleanup() {
    "$WINESERVER" -k 2>/dev/null || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
}
trap cleanup EXIT

SAMPLE='Z:'$(sed 's|/|\\|g' <<<"$APP/sample_contract.docx") # Wine's drive Z: is the Unix root
cd "$APP"
START=$(date +%s)
if [ "${OPEN:-dialog}" = arg ]; then
    "$WINE" ./vantrel.exe "$SAMPLE" >"$PNG.log" 2>&1 &
else
    "$WINE" ./vantrel.exe >"$PNG.log" 2>&1 &
fi
APP_PID=$!
win=$(timeout 120 xdotool search --sync --onlyvisible --name Vantrel | head -1)
log "window shown after $(($(date +%s) - START)) s"
if [ "${OPEN:-dialog}" != arg ]; then
    sleep 3
    xdotool windowfocus --sync "$win" 2>/dev/null || true
    xdotool key --clearmodifiers space # the open button has the focus at start
    sleep 4
    dialog=$(xdotool getwindowfocus)
    xdotool type --delay 40 "$SAMPLE"
    xdotool key Return
    log "typed the path into window $dialog"
fi
sleep "${SETTLE:-15}"
import -display ":$DISPLAY_NUM" -window root "$PNG"
kill -0 "$APP_PID" 2>/dev/null && alive=yes || alive=no
log "screenshot: $PNG (program still running: $alive, log: $PNG.log)"
[ "$alive" = yes ]
