#!/usr/bin/env bash
# Plays a data folder with each of its files damaged in turn and prints the outcomes as a
# Markdown table: tests/fuzz/damage_data.sh HEADLESS DATA [FRAMES]
# HEADLESS is a quillobar-headless built with the sanitizers, DATA a built data folder (the demo's
# build/data). Every file is made empty, cut in half, flipped at four bytes (the first, a third,
# two thirds, the last) and replaced by as many seeded random bytes; each variant is played
# through the title into stage 1 for FRAMES worked frames (default 3000), with the hero moving
# and swinging. An outcome is "play" (no message, the run went on to the frame limit), "message,
# play on" (the game showed its own message box and played on to the limit), "message, end" (it
# showed its message box and ended by itself with exit code 0), or a fault: "SANITIZER", "CRASH
# (code)" or "HANG". Exit status 1 when any variant ends in a fault. DAMAGE_JOBS=N plays N files
# at a time.
set -euo pipefail
headless=$(realpath "$1")
data=$(realpath "$2")
frames=${3:-3000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/keys.txt" <<K
1 +DIK_RETURN
5 -DIK_RETURN
300 +DIK_RETURN
305 -DIK_RETURN
400 +DIK_RIGHT
460 -DIK_RIGHT
470 +DIK_SPACE
475 -DIK_SPACE
600 +DIK_UP
640 -DIK_UP
700 +DIK_LCONTROL
760 -DIK_LCONTROL
K

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:exitcode=99
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=99

damage() { # FILE KIND
  python3 - "$1" "$2" <<'PY'
import os, random, sys
path, kind = sys.argv[1], sys.argv[2]
b = bytearray(open(path, 'rb').read())
if kind == 'empty':
    b = bytearray()
elif kind == 'half':
    b = b[:len(b) // 2]
elif kind == 'flip':
    for at in sorted({0, len(b) // 3, 2 * len(b) // 3, max(len(b) - 1, 0)}):
        if at < len(b):
            b[at] ^= 0xFF
else:
    r = random.Random(len(b) * 7919 + sum(map(ord, os.path.basename(path))))
    b = bytearray(r.getrandbits(8) for _ in range(len(b)))
open(path, 'wb').write(bytes(b))
PY
}

# One file's row of the table, played in a folder of its own; its faults are told on standard
# error and by the row itself.
row_of() { # FILE
  local f=$1 own kind code outcome row
  own=$(mktemp -d -p "$work")
  row="| \`$f\` |"
  for kind in empty half flip random; do
    rm -rf "$own/data"
    cp -r "$data" "$own/data"
    damage "$own/data/$f" "$kind"
    set +e
    timeout 300 "$headless" --data "$own/data" --input "$work/keys.txt" --frames "$frames" \
      --events "$own/events.json" >"$own/out.txt" 2>"$own/err.txt"
    code=$?
    set -e
    if grep -q -e 'Sanitizer' -e 'runtime error' "$own/err.txt"; then
      outcome="SANITIZER"
      { echo "$f $kind:"; grep -m 5 -e 'ERROR' -e 'runtime error' -e '#[0-4] ' "$own/err.txt" || true; } >&2
    elif [ $code -eq 124 ]; then
      outcome="HANG"
    elif [ $code -ne 0 ]; then
      outcome="CRASH ($code)"
    elif ! grep -q '"messagebox"' "$own/events.json"; then
      outcome="play"
    elif grep -q "\"frame\":$frames,\"event\":\"exit\"" "$own/events.json"; then
      outcome="message, play on"
    else
      outcome="message, end"
    fi
    row="$row $outcome |"
  done
  rm -rf "$own"
  printf '%s\t%s\n' "$f" "$row"
}
export -f row_of damage
export work data headless frames

# DAMAGE_JOBS files are played at a time (default 1); the rows come out in file order.
rows=$(cd "$data" && find . -type f | sed 's|^\./||' | LC_ALL=C sort |
  tr '\n' '\0' | xargs -0 -P "${DAMAGE_JOBS:-1}" -I{} bash -c 'row_of "$1"' _ {} |
  LC_ALL=C sort -t $'\t' -k1,1 | cut -f2-)
echo "| File | empty | cut in half | four bytes flipped | random bytes |"
echo "|---|---|---|---|---|"
echo "$rows"
if grep -q -e 'SANITIZER' -e 'HANG' -e 'CRASH' <<<"$rows"; then
  exit 1
fi
