#!/usr/bin/env bash
# Plays a data folder for a long time with random keys and watches memory and descriptors:
# tests/fuzz/soak.sh HEADLESS DATA SEEDS FRAMES [FIRST [STAGE]]
# HEADLESS is a quillobar-headless built with the sanitizers (LeakSanitizer on; AddressSanitizer's
# quarantine of freed memory kept at 16 MB, so the samples show the game's own memory), DATA a
# built data folder. Each of SEEDS runs (seeds FIRST, FIRST + 1, ...; FIRST defaults to 1) plays
# up to FRAMES worked frames: Return through the logo and title, then a random key change every 1
# to 40 frames (arrows, swing, missile, guard, specials; Escape left out, so play goes on until
# the game itself ends it). Every half second the run's resident memory and open descriptors are
# sampled. With STAGE, each run begins play at that stage of the stage list (its name or number,
# as the runner's --stage) instead of the logo and the title. One line a run: seed, frames worked,
# exit code, sanitizer report or not, the first memory sample after 10 seconds and the greatest,
# the least and greatest number of descriptors.
# Exit status 1 when a run ends in a fault.
set -euo pipefail
headless=$(realpath "$1")
data=$(realpath "$2")
seeds=$3
frames=$4
first_seed=${5:-1}
stage=()
if [ -n "${6:-}" ]; then
  stage=(--stage "$6")
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:exitcode=99:quarantine_size_mb=16
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=99
status=0
printf '%-5s %-8s %-5s %-10s %-12s %-12s %s\n' seed frames exit sanitizer "rss-first" "rss-peak" "fds"
for seed in $(seq "$first_seed" $((first_seed + seeds - 1))); do
  python3 - "$seed" "$frames" > "$work/keys.txt" <<'PY'
import random, sys
seed, frames = int(sys.argv[1]), int(sys.argv[2])
r = random.Random(seed)
keys = ['DIK_UP', 'DIK_DOWN', 'DIK_LEFT', 'DIK_RIGHT', 'DIK_SPACE', 'DIK_LCONTROL',
        'DIK_LSHIFT', 'DIK_A', 'DIK_C', 'DIK_X', 'DIK_RETURN', 'DIK_TAB', 'DIK_H', 'DIK_N']
print('1 +DIK_RETURN\n5 -DIK_RETURN\n300 +DIK_RETURN\n305 -DIK_RETURN')
held = set()
f = 320
while f < frames:
    k = r.choice(keys)
    print('%d %s%s' % (f, '-' if k in held else '+', k))
    held ^= {k}
    f += r.randint(1, 40)
PY
  "$headless" --data "$data" --input "$work/keys.txt" --frames "$frames" --seed "$seed" \
    "${stage[@]}" --events "$work/events.json" >/dev/null 2>"$work/err.txt" &
  pid=$!
  first="" peak=0 fdmin="" fdmax=0 t=0
  while kill -0 "$pid" 2>/dev/null; do
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
    fds=$(ls "/proc/$pid/fd" 2>/dev/null | wc -l || true)
    if [ -n "$rss" ] && [ "$t" -ge 20 ]; then
      [ -z "$first" ] && first=$rss
      [ "$rss" -gt "$peak" ] && peak=$rss
    fi
    if [ -n "$rss" ] && [ "${fds:-0}" -gt 0 ]; then
      [ -z "$fdmin" ] || [ "$fds" -lt "$fdmin" ] && fdmin=$fds
      [ "$fds" -gt "$fdmax" ] && fdmax=$fds
    fi
    sleep 0.5
    t=$((t + 1))
  done
  set +e
  wait "$pid"
  code=$?
  set -e
  worked=$(sed -n 's/.*"frame":\([0-9]*\),"event":"exit".*/\1/p' "$work/events.json" | tail -1)
  san=no
  if grep -q -e 'Sanitizer' -e 'runtime error' "$work/err.txt"; then
    san=yes
    status=1
    grep -m 5 -e ERROR -e 'runtime error' -e '#[0-4] ' "$work/err.txt" >&2 || true
  fi
  [ "$code" -ne 0 ] && status=1
  printf '%-5s %-8s %-5s %-10s %-12s %-12s %s\n' "$seed" "${worked:-?}" "$code" "$san" \
    "${first:-?} kB" "$peak kB" "${fdmin:-?}-$fdmax"
done
exit $status
