#!/usr/bin/env bash
# Makes the seed corpora of the fuzz targets with the project's own tools. Run from the top of
# the checkout after a build: tests/fuzz/make_corpus.sh [BUILD_DIR]
# ok-* seeds must be accepted by their reader, bad-* ones refused; others may go either way.
# The script-play seeds come from the demo's compiled scripts (BUILD_DIR/data) through the
# clang build's fuzz_script_play (FUZZ_BUILD_DIR, default build-fuzz).
set -euo pipefail
build=${1:-build}
fuzzbuild=${2:-build-fuzz}
quill="$build/quill"
out=tests/fuzz/corpus
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$out"/{keyword-table,script-run,pack,animation,sprite,pcx,color-map,script-play,compiler,disasm,manifest,key-script,ani-decode,png,color-list,font,midi,settings}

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
# Script runs of real words: the demo's entries, each as the body of the entry "E".
python3 - "$build/data" "$out/script-run" <<'PY'
import struct, sys
d, out = sys.argv[1], sys.argv[2]
kwi = open(d + '/Kipo.KWI', 'rb').read()
obj = open(d + '/Kipo.O', 'rb').read()
n, s = struct.unpack_from('<II', kwi, 0)
pool = kwi[8:8 + s]
offs = []
for i in range(n):
    name, a1, a2, tag, cls, val, extra = struct.unpack_from('<IIIBhII', kwi, 8 + s + 23 * i)
    if cls == 0:
        offs.append(val)
offs.sort()
for k, o in enumerate(offs[:12]):
    end = offs[k + 1] if k + 1 < len(offs) else len(obj)
    body = obj[o + 5 + obj[o + 4]:end]
    open('%s/demo-%02d.O' % (out, k), 'wb').write(b'\0\0\0\0\x01E' + body)
PY

# Whole game runs: seeds from the demo's stages, and the target's base script alone.
QUILL_FUZZ_SEEDS="$PWD/$build/data,$out/script-play" "$fuzzbuild/fuzz_script_play"
printf '\x0f\x00' > "$out/script-play/base-only"
printf '\x0f\x08\x14\x14\x05\x0a\x28\x1e\x0a\x1f\x1e\x14\x05\x04\x3c\x15\x14\x2a\x14\x2b' \
  > "$out/script-play/base-keys"

# Compiler sources: the demo's and the test data's, and includes of the chain of 300 files,
# of two files including each other and of a file including itself (the target's folder).
for f in content/data/scripts/*.qs; do
  cp "$f" "$out/compiler/demo-$(basename "$f")"
done
cat content/data/scripts/*.qs > "$out/compiler/ok-demo.qs"
cp tests/data/stage/stage.qs "$out/compiler/ok-stage.qs"
cp tests/data/minimal/game.qs "$out/compiler/ok-minimal.qs"
printf 'include "d0.qs";\nentry E { 적[0].HpMax = 깊이; }\n' > "$out/compiler/include-chain-300.qs"
printf 'include "a.qs";\ninclude "b.qs";\nentry E { 적[1].HpMax = 나; }\n' > "$out/compiler/ok-include-pair.qs"
printf 'include "self.qs";\ninclude "self.qs";\n' > "$out/compiler/ok-include-self.qs"
printf 'include "none.qs";\n' > "$out/compiler/bad-include-missing.qs"
printf 'const A = B;\nconst B = A;\n' > "$out/compiler/bad-const-cycle.qs"
printf 'entry E { word(3, 99, 0, 7) char 1, short 2; long 5; string "\\x80"; }\n' \
  > "$out/compiler/ok-words.qs"

# The disassembler's pairs: two length bytes, the keyword table, the script file.
python3 - "$out/disasm" "$build/data" "$build/testdata/stage" <<'PY'
import sys
out = sys.argv[1]
for i, d in enumerate(sys.argv[2:]):
    kwi = open(d + '/Kipo.KWI', 'rb').read()
    obj = open(d + '/Kipo.O', 'rb').read()
    open('%s/ok-pair%d' % (out, i), 'wb').write(bytes([len(kwi) & 255, len(kwi) >> 8]) + kwi + obj)
    open('%s/bad-cut%d' % (out, i), 'wb').write(bytes([len(kwi) & 255, len(kwi) >> 8]) + kwi[:len(kwi) // 2])
PY

# Manifests of the test data and the demo.
for f in tests/data/stage/*.manifest content/data/*.manifest; do
  cp "$f" "$out/manifest/$(basename "$f")"
done
printf 'pack animations\nanimation a ticks=0\n' > "$out/manifest/bad-ticks.manifest"

# Key scripts and a recording's comments.
printf '1 +DIK_RETURN\n5 -DIK_RETURN\n300 +DIK_RETURN\n305 -DIK_RETURN\n' > "$out/key-script/ok-start"
printf '# seed 77\n# frames 900\n120 +RETURN\n135 -RETURN\n400 +DIK_NUMPAD4\n' > "$out/key-script/ok-recording"
printf '10 +DIK_NOSUCH\n' > "$out/key-script/bad-name"
printf '20 +DIK_UP\n10 -DIK_UP\n' > "$out/key-script/order"

# The tools' decoders: 0 and an animation entry, 1 and a hit-box table (the last entry of an
# animation pack).
python3 - "$work/ani.Tdp" "$out/ani-decode" <<'PY'
import struct, sys
b = open(sys.argv[1], 'rb').read()
n = struct.unpack_from('<I', b, 8)[0]
for i in range(n):
    off = struct.unpack_from('<I', b, 12 + 4 * i)[0]
    ln = b[off]
    kind = b[off + 1 + ln]
    size = struct.unpack_from('<I', b, off + 2 + ln)[0]
    data = b[off + 6 + ln:off + 6 + ln + size]
    if kind == 2:
        open(sys.argv[2] + '/ok-ani%d' % i, 'wb').write(b'\0' + data)
    else:
        open(sys.argv[2] + '/hit%d' % i, 'wb').write(b'\1' + data)
PY

# PNG pictures: indexed, grey, RGBA.
cp "$work/pic.png" "$out/png/ok-grey.png"
cp tests/data/stage/pics/digit0.png "$out/png/ok-digit.png"
convert -size 3x2 xc:'rgba(10,20,30,0.5)' "PNG32:$out/png/ok-rgba.png"
head -c 60 "$work/pic.png" > "$out/png/bad-cut.png"

# Colour lists of rgb build.
cp "$work/colours.txt" "$out/color-list/ok-three.txt"
printf '# a comment\n0 0 0\n\n255 0 0 # red\n' > "$out/color-list/ok-comments.txt"
printf '0 0 256\n' > "$out/color-list/bad-range.txt"

# The font: the real file's header and a text of both byte widths.
head -c 8 "$build/share/Tavu.Fnt" > "$out/font/ok-header"
{ head -c 8 "$build/share/Tavu.Fnt"; printf 'Hi \xc7\xd1\xb1\xdb \xff\x81'; } > "$out/font/ok-text"
printf 'QFNT\x02\x00\x08\x10' > "$out/font/bad-version"
# Songs: the demo's, one of another kind with running status, a text event, a system exclusive
# event and an SMPTE division, and a cut copy.
cp "$build/content/music/Clear.Mid" "$out/midi/ok-demo.Mid"
printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\xe7\x28MTrk\x00\x00\x00\x15\x00\xff\x01\x02hi\x00\xf0\x01\xf7\x00\x90\x3c\x40\x60\x3c\x00\x00\xff\x2f\x00' \
  > "$out/midi/ok-smpte.Mid"
head -c 40 "$build/content/music/Clear.Mid" > "$out/midi/bad-cut.Mid"
# Settings files: the documented example, every setting and pad control, line ends and letter
# cases, and files of bad lines (each kind of fault the reader names).
cat > "$out/settings/ok-documented.ini" <<'I'
[display]
mode = window          # window or fullscreen (default fullscreen)
size = 1280x960        # the window's size, 64x48 to 16384x16384 (default: the largest whole
                       # multiple of the picture that fits 90 % of the desktop)
scale = integer        # integer, fit (default) or stretch

[sound]
music = 80             # music volume, 0 to 100 (default 100)
effects = 100          # sound-effect volume, 0 to 100 (default 100)

[keys]
# game key = the keyboard keys that give it, by SDL's key names, separated by commas
LCONTROL = Z, Left Ctrl
LMENU = X
UP = Up, W
LEFT = Left, A
END = P
ESCAPE =               # nothing: the key is not on the keyboard at all

[pad]
# pad button or trigger = the game keys it holds, separated by spaces
a = LCONTROL
b = LMENU
leftshoulder = H E
righttrigger =         # nothing
I
cat > "$out/settings/ok-every-setting.ini" <<'I'
; every setting once, and again in other letter cases
[DISPLAY]
Mode = FullScreen
SIZE = 64X48
size = 16384x16384
scale = fit
Scale = Stretch
[Sound]
music = 0
EFFECTS = 100
[keys]
DIK_RETURN = Return, Keypad 0
SPACE = Space
LSHIFT = Left Shift
RSHIFT = Right Shift
LMENU = Left Alt
TAB = Tab
NUMPAD8 = Keypad 8
NUMPAD4 = Keypad 4
NUMPAD6 = Keypad 6
NUMPAD2 = Keypad 2
DOWN = Down, S
RIGHT = Right, D
N = N
H = 1
E = 2
C = 3
X = 4
END = End, F1
RCONTROL = Right Ctrl
[pad]
a = LCONTROL
b = LMENU
x = LSHIFT
y = RETURN
back = ESCAPE
guide = END
start = DIK_END
leftstick = NUMPAD8
rightstick = NUMPAD2
LeftShoulder = H E
rightshoulder = H A
dpup = UP
dpdown = DOWN
dpleft = LEFT
dpright = RIGHT
lefttrigger = C X
righttrigger = RSHIFT
I
printf '[display]\r\nmode = window\r\n\r\n[keys]\r\nRETURN = K\t# tab, then a comment\r\n;x\r\n' \
  > "$out/settings/ok-crlf.ini"
printf '' > "$out/settings/ok-empty.ini"
printf '[sound]\nmusic = 50' > "$out/settings/ok-no-last-newline.ini"
cat > "$out/settings/bad-lines.ini" <<'I'
# my settings
[display]
scale = sideways
mode = window
volume = 3
[sound]
music = 150
effects = 40
[keys]
JUMP = Space
RETURN = NoSuchKey
ESCAPE = Q
no equals sign
[colours]
sky = blue
[display]
size = 800x400
size = 12
I
cat > "$out/settings/bad-sections.ini" <<'I'
mode = window
[display
mode = window
[]
size = 100x100
[ pad ]
nosuchbutton = RETURN
a = NOSUCHKEY
a = RETURN, X
I
cat > "$out/settings/bad-values.ini" <<'I'
[display]
mode = windowed
size = 63x48
size = 64x47
size = 16385x100
size = x
size = 640x480x2
size = +640x 480
[sound]
music = -1
music = 1e2
effects = 99999999999999999999
effects =
music = 0x10
[keys]
RETURN = F11
LEFT = Left,, A,
DIK_ = A
RIGHT = Keypad 9
I
echo "corpora written to $out"
