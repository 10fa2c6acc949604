#!/bin/sh
# Makes the demo's screenshots in this folder with the headless runner: the winning key script
# played once per profile, a picture taken every 25 frames, and the frames below kept under their
# names; then the idle script for the game-over screen, and the winning play cut short in stage 1
# with every key let go and End pressed, for the pause.
#   docs/screens/make.sh [BUILD-FOLDER]     (default: build; run from the repository's top)
# The frames follow tests/data/demo/win.keys on the demo as built; after a change to the demo's
# scripts, pick them again from the runner's --state output.
set -eu
build=${1:-build}
here=$(dirname "$0")
keys=$(dirname "$0")/../../tests/data/demo
runner="$build/quillobar-headless"
[ -x "$runner" ] || { echo "make.sh: no $runner; build first" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# name:frame pairs of the winning play
shots="logo:150 title:400 scene:800 dialogue:1050 stage1:2500 boss1:4000 tally:4900
scene-coast:5300 dialogue2:5550 stage2:6000 boss2:9000 scene-peaks:12300 stage3:12900
quake:13125 wall:13350 boss3:14000 ending:14700 scene3:14900 credits:15350"

for profile in 640 320; do
    mkdir -p "$tmp/$profile"
    "$runner" --data "$build/data" --profile "$profile" --input "$keys/win.keys" \
        --frames 15400 --shots "$tmp/$profile" --shot-every 25
    for pair in $shots; do
        name=${pair%%:*}
        frame=$(printf '%06d' "${pair##*:}")
        cp "$tmp/$profile/frame$frame.png" "$here/$name-$profile.png"
    done
    mkdir -p "$tmp/over$profile"
    "$runner" --data "$build/data" --profile "$profile" --input "$keys/idle.keys" \
        --frames 4100 --shots "$tmp/over$profile" --shot-every 50
    cp "$tmp/over$profile/frame004100.png" "$here/gameover-$profile.png"
    # The pause: play stops at frame 2600, amid stage 1's bats, and "P A U S E" is written over
    # the last picture. Space is let go with it, since Space, Ctrl and Return end the pause.
    mkdir -p "$tmp/pause$profile"
    {
        awk -v p=2600 '/^#/ { next } $1 < p' "$keys/win.keys"
        printf '%s\n' "2600 -DIK_SPACE" "2600 -DIK_LCONTROL" "2600 +DIK_END" "2601 -DIK_END"
    } >"$tmp/pause.keys"
    "$runner" --data "$build/data" --profile "$profile" --input "$tmp/pause.keys" \
        --frames 2625 --shots "$tmp/pause$profile" --shot-every 25
    cp "$tmp/pause$profile/frame002625.png" "$here/pause-$profile.png"
done
echo "make.sh: screenshots written to $here"
