#!/usr/bin/env bash
# Makes the seed corpora of the fuzz targets with the project's own tools. Run from the top of
# the checkout after a build: tests/fuzz/make_corpus.sh [BUILD_DIR]
# ok-* seeds must be accepted by their reader, bad-* ones refused; others may go either way.
set -euo pipefail
build=${1:-build}
quill="$build/quill"
out=tests/fuzz/corpus
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$out"/{keyword-table,script-run,pack,animation,sprite,pcx,color-map}

# Pictures and packs.
printf 'P2\n4 3\n255\n0 1 2 3\n4 5 6 7\n8 9 10 11\n' > "$work/pic.pgm"
pnmtopng "$work/pic.pgm" > "$work/pic.png" 2>/dev/null || convert "$work/pic.pgm" "$work/pic.png"
cat > "$work/spr.manifest" <<M
sprite a pic.png transparent=0
sprite b pic.png transparent=5
M
"$quill" pack build "$work/spr.manifest" -o "$work/spr.Tdp"
cat > "$work/ani.manifest" <<M
sprites spr.manifest
animation walk ticks=2
frame sound=step.wav
piece 0 x=-2 y=1
piece 1 trans=8
frame
piece 1
M
"$quill" pack build "$work/ani.manifest" -o "$work/ani.Tdp"
cp "$work/spr.Tdp" "$out/pack/ok-sprites.Tdp"
cp "$work/ani.Tdp" "$out/pack/ok-animations.Tdp"
head -c 30 "$work/ani.Tdp" > "$out/pack/bad-cut.Tdp"
printf 'TDPL\x02\x00\x00\x00\x00\x00\x00\x00' > "$out/pack/bad-version.Tdp"

# The data of single entries, sliced out of the packs by their directory.
python3 - "$work" "$out" <<'PY'
import struct, sys
work, out = sys.argv[1], sys.argv[2]
def entries(path):
    b = open(path, 'rb').read()
    n = struct.unpack_from('<I', b, 8)[0]
    for i in range(n):
        off = struct.unpack_from('<I', b, 12 + 4 * i)[0]
        ln = b[off]
        kind = b[off + 1 + ln]
        size = struct.unpack_from('<I', b, off + 2 + ln)[0]
        start = off + 6 + ln
        yield kind, b[start:start + size]
for k, d in entries(work + '/spr.Tdp'):
    open(out + '/sprite/ok-%d.spr' % len(d), 'wb').write(d)
    open(out + '/sprite/bad-cut.spr', 'wb').write(d[:len(d) // 2])
for k, d in entries(work + '/ani.Tdp'):
    if k == 2:
        open(out + '/animation/ok-walk.ani', 'wb').write(d)
        open(out + '/animation/cut.ani', 'wb').write(d[:7])
PY

# PCX pictures and colour maps.
"$quill" pcx from-png "$work/pic.png" "$out/pcx/ok-ours.pcx"
ppmtopcx -8bit < <(pgmtoppm white < "$work/pic.pgm") > "$out/pcx/ok-netpbm.pcx" 2>/dev/null
head -c 100 "$out/pcx/ok-ours.pcx" > "$out/pcx/bad-cut.pcx"
printf '0 0 0\n255 255 255\n128 64 32\n' > "$work/colours.txt"
"$quill" rgb build "$work/colours.txt" -o "$out/color-map/ok-list.RGB"
head -c 500 "$out/color-map/ok-list.RGB" > "$out/color-map/bad-cut.RGB"

# Keyword tables and script files.
cat > "$work/main.qs" <<Q
인물 잔벨 = 0;
entry Zanbel.주인공설정 {}
entry Zanbel.시작 { 무대.음악("Open.Mid"); }
Q
"$quill" script build "$work/main.qs" -o "$work/kipo"
cp "$work/kipo/Kipo.KWI" "$out/keyword-table/ok-small.KWI"
head -c 9 "$work/kipo/Kipo.KWI" > "$out/keyword-table/bad-cut.KWI"
# The run target reads an entry named "E" at offset 0: header, name, a skipped word, end.
printf '\x00\x00\x00\x00\x01E\x02\x00\x00\x00\x01\x00\x00\x00' > "$out/script-run/ok-entry.O"
printf '\x00\x00\x00\x00\x01E\x02\x00\x00\x00' > "$out/script-run/bad-no-end.O"
printf '\x03\x00\x00\x00\x01E\x01\x00\x00\x00' > "$out/script-run/bad-header-kind.O"
echo "corpora written to $out"
