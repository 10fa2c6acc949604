#!/usr/bin/env python3
# Searches for a key script that wins the demo, for tests/data/demo/win.keys:
#   tests/data/demo/find_win.py [BUILD-FOLDER]    (default: build; JOBS=N runs N at once)
# It starts from a default play (up and down sweeps with the sword's combo, a leap now and then,
# magic into hit points), inserts the attacks some moments ask for (magic into GP, the thrust,
# the diving cut and see-through at the slime king; charged releases at the crystal; the guard at
# the ice giant's first quake; the spin through the frost wall), and wherever the hero falls tries
# other ways and timings just before and keeps the one that lives longest and best. Every
# candidate is played in the real headless runner from the first frame: the runs are
# deterministic. Its working files go to a temporary folder; the script is written to
# BUILD/win.keys (the header comment of tests/data/demo/win.keys is to be kept).
import json, os, subprocess, sys, tempfile, concurrent.futures as cf

B = sys.argv[1] if len(sys.argv) > 1 else 'build'
DATA = B + '/data'
WORK = tempfile.mkdtemp(prefix='find_win-')
END = 19000
PLAY = 420

def default_keys(f):
    """Keys held at frame f by the default play: up and down sweeps with the combo."""
    k = set()
    if f < PLAY:
        if 100 <= f < 110 or 400 <= f < 410:
            k.add('DIK_RETURN')
        return k
    t = f - PLAY
    k.add('DIK_UP' if (t // 55) % 2 == 0 else 'DIK_DOWN')
    if t % 8 < 4:
        k.add('DIK_SPACE')
    # The leap at every third turn from up to down (when the level and the GP allow it).
    if (t // 110) % 5 == 1 and 57 <= t % 110 < 60:
        k.discard('DIK_SPACE'); k.add('DIK_LSHIFT')
    # Magic into hit points now and then.
    if t % 800 < 20 and t > 800:
        k.add('DIK_H'); k.add('DIK_E')
    return k

class PLAN:
    def __init__(self):
        self.over = {}  # frame -> set of keys, replacing the default
    def keys(self, f):
        return self.over.get(f, default_keys(f))
    def copy(self):
        p = PLAN(); p.over = dict(self.over); return p
    def text(self, nEnd=END):
        out = []; held = set()
        for f in range(1, nEnd + 1):
            k = self.keys(f)
            for x in sorted(held - k): out.append(f'{f} -{x}')
            for x in sorted(k - held): out.append(f'{f} +{x}')
            held = k
        return '\n'.join(out) + '\n'

def simulate(plan, nFrames, tag, profile='640', nFrom=0):
    kf = f'{WORK}/{tag}.keys'; sf = f'{WORK}/{tag}.s.json'
    open(kf, 'w').write(plan.text(nFrames))
    for attempt in range(3):
        r = subprocess.run([B + '/quillobar-headless', '--data', DATA, '--profile', profile, '--input', kf,
                            '--frames', str(nFrames), '--state', sf], stdout=subprocess.DEVNULL)
        if r.returncode == 0:
            break
    S = []
    for i, l in enumerate(open(sf)):
        if i + 1 >= nFrom:
            S.append(json.loads(l))
        else:
            S.append(STUB)
    return S

STUB = {'frame': 0, 'bPlay': 0, 'bScreen': 0, 'nStageNo': 0, 'hero': None, 'enemies': [], 'enemyShots': 0}

def death(S):
    for s in S:
        if s is STUB:
            continue
        h = s.get('hero')
        if s['bPlay'] and h and h['bDying']:
            return s['frame']
        if s['frame'] > 500 and not s['bPlay'] and s['bScreen'] == 3:
            return s['frame']
    return None

def score(S, nUntil):
    d = death(S)
    if d is not None:
        return -1e6 + d
    s = S[min(len(S), nUntil) - 1]
    h = s.get('hero') or {}
    v = h.get('nHp', 0) * 3 + s['nStageNo'] * 100000 + h.get('nExp', 0) * 0.05 + h.get('nLevel', 0) * 500
    # Damage done to what must fall: the bosses and the giant and the crystal.
    for e in s['enemies']:
        if e['def'] in (2, 3, 4, 8, 9):
            v -= e['nHp'] * 2
    return v

POOL = cf.ThreadPoolExecutor(max_workers=int(os.environ.get('JOBS', '6')))

def best_of(cands, nUntil, nFrom=0):
    futs = {POOL.submit(simulate, c, nUntil, f'c{i}', '640', nFrom): c for i, c in enumerate(cands)}
    res = []
    for fu, c in futs.items():
        S = fu.result()
        res.append((score(S, nUntil), c, S))
    res.sort(key=lambda r: -r[0])
    return res[0]

def state_at(S, f):
    return S[min(max(f, 1), len(S)) - 1]

def sweep(plan, S, a, b, lo=0, hi=169, xt=None, up=None, swing=True, extra=None):
    """Ping-pong between heights lo and hi from the hero's place at frame a, walking toward x xt."""
    p = plan.copy()
    h = state_at(S, a).get('hero') or {'nX': 40, 'nY': 90}
    y, x = h['nY'], h['nX']
    if up is None:
        up = y > (lo + hi) / 2
    for f in range(a, b):
        k = set()
        if up:
            if y <= lo: up = False
        else:
            if y >= hi: up = True
        k.add('DIK_UP' if up else 'DIK_DOWN')
        y += -3 if up else 3
        y = max(0, min(169, y))
        if xt is not None:
            if x < xt - 2: k.add('DIK_RIGHT'); x += 3
            elif x > xt + 2: k.add('DIK_LEFT'); x -= 3
        if swing and (f - PLAY) % 8 < 4:
            k.add('DIK_SPACE')
        if extra:
            k |= extra(f)
        p.over[f] = k
    return p

def overlay(plan, a, b, add=(), remove=(), only=None):
    p = plan.copy()
    for f in range(a, b):
        k = set(p.keys(f)) if only is None else set(only)
        k -= set(remove); k |= set(add)
        p.over[f] = k
    return p

MOVES = {'DIK_UP', 'DIK_DOWN', 'DIK_LEFT', 'DIK_RIGHT', 'DIK_SPACE'}

def special(plan, f, first, second, n=3):
    """A special: first direction n frames, then second n frames, then Shift, from frame f."""
    p = plan.copy()
    seq = [first] * n + [second] * n + [None] * 3
    for i, d in enumerate(seq):
        k = set(p.keys(f + i)) - MOVES
        if d: k.add(d)
        if i >= 2 * n: k.add('DIK_LSHIFT')
        p.over[f + i] = k
    return p

def rush(plan, f):
    p = plan.copy()
    for i in range(14):
        k = set(p.keys(f + i)) - MOVES
        if i < 11: k.add('DIK_RIGHT')
        if i >= 11: k.add('DIK_LSHIFT')
        p.over[f + i] = k
    return p

def candidates(plan, S, D):
    c = []
    for w in (50, 140):
        a = max(PLAY, D - w); b = D + 30
        for lo, hi, up in ((0, 169, True), (0, 169, False), (0, 80, True), (80, 169, False), (40, 130, True)):
            c.append(sweep(plan, S, a, b, lo, hi, up=up))
        for xt in (10, 120):
            c.append(sweep(plan, S, a, b, xt=xt))
        c.append(overlay(plan, a, a + 25, add={'DIK_H', 'DIK_E'}))
    c.append(overlay(plan, D - 20, D - 12, add={'DIK_C', 'DIK_X'}))
    for k in (6, 14, 30):
        c.append(overlay(plan, D - k - 20, D - k + 10, add={'DIK_LMENU'}, remove={'DIK_SPACE'}))
        c.append(special(plan, D - k - 6, 'DIK_LEFT', 'DIK_RIGHT'))
    return c

def repair_all(plan, nLimit=END, log=print):
    S = simulate(plan, nLimit, 'full')
    nFixes = 0
    while True:
        D = death(S)
        if D is None:
            return plan, S
        nUntil = min(nLimit, D + 500)
        best = best_of(candidates(plan, S, D), nUntil, D - 400)
        d2 = death(best[2])
        log(f'death at {D} (stage {state_at(S, D)["nStageNo"]}); best candidate dies at {d2}, score {best[0]:.0f}')
        plan = best[1]
        import pickle; pickle.dump(plan.over, open(WORK + '/plan.pickle', 'wb'))
        S = simulate(plan, nLimit, 'full')
        nFixes += 1

# ---- Goals: the attacks some foes need, inserted where the play meets them. ----

def first(S, pred, start=0):
    for s in S[start:]:
        if pred(s):
            return s['frame']
    return None

def foe(s, d):
    for e in s['enemies']:
        if e['def'] == d:
            return e
    return None

def hero(s):
    return s.get('hero') or {}

def walk_to(plan, S, a, xt, yt, nMax=120):
    """Keys from frame a that walk the hero from where the state puts it to (xt, yt); returns the
    plan and the frame after the walk."""
    p = plan.copy()
    h = hero(state_at(S, a)); x, y = h.get('nX', 40), h.get('nY', 90)
    f = a
    while f < a + nMax and (abs(x - xt) > 2 or abs(y - yt) > 2):
        k = set()
        if x < xt - 2: k.add('DIK_RIGHT'); x += 3
        elif x > xt + 2: k.add('DIK_LEFT'); x -= 3
        if y < yt - 2: k.add('DIK_DOWN'); y += 3
        elif y > yt + 2: k.add('DIK_UP'); y -= 3
        p.over[f] = k
        f += 1
    return p, f

def hold(plan, a, b, keys):
    p = plan.copy()
    for f in range(a, b):
        p.over[f] = set(keys)
    return p

def magic(plan, a, n, second):
    return overlay(plan, a, a + n, add={'DIK_H', second}, remove={'DIK_SPACE'})

def search(plan, cands, ok, nUntil, log=print, what='', nFrom=0, nBase=10**9):
    """The best candidate that meets ok(S) and lives to nUntil."""
    futs = [POOL.submit(simulate, c, nUntil, f'g{i}', '640', nFrom) for i, c in enumerate(cands)]
    best = None
    for c, fu in zip(cands, futs):
        S = fu.result()
        d = death(S)
        if not ok(S):
            continue
        v = (d is None, d or 0, score(S, nUntil))
        if best is None or v > best[0]:
            best = (v, c, S)
    log(f'{what}: {len(cands)} tried, {"found" if best else "none"}')
    return best

def in_stage3(s):
    return s['bPlay'] and s['nStageNo'] == 3

def gp_topup(plan, S, t, need):
    h = hero(state_at(S, t))
    if h.get('nGp', 0) >= need + 2:
        return plan, t
    return magic(plan, t, 30, 'DIK_A'), t + 30

def goal_crystal(plan, S, log):
    c0 = first(S, lambda s: in_stage3(s) and foe(s, 9) and foe(s, 9)['nX10'] // 10 <= 301)
    if c0 is None:
        return None
    cands = []
    for t in range(c0, c0 + 500, 40):
        p, f = walk_to(plan, S, t, 40, 60)
        p = hold(p, f, f + 72, {'DIK_SPACE'})
        p = hold(p, f + 72, f + 100, set())
        cands.append(p)
        p, f = walk_to(plan, S, t, 40, 60)
        p = hold(p, f, f + 165, {'DIK_SPACE'})
        p = hold(p, f + 165, f + 200, set())
        cands.append(p)
    def ok(S2):
        return first(S2, lambda s: in_stage3(s) and foe(s, 9) and foe(s, 9)['bDying']) is not None
    r = search(plan, cands, ok, c0 + 1200, log, 'crystal', c0 - 300, death(S) or 10**9)
    return r

def goal_quake(plan, S, log):
    q = first(S, lambda s: in_stage3(s) and foe(s, 8) and foe(s, 8)['nCurAni'] == 1 and foe(s, 8)['nPc'] in (3, 5, 7))
    if q is None:
        return None
    cands = []
    for k in range(0, 14, 2):
        for xt in (None, 150):
            p = plan
            if xt:
                p, _ = walk_to(p, S, q - 70, xt, hero(state_at(S, q - 70)).get('nY', 90))
            cands.append(overlay(p, q - k - 4, q + 18, add={'DIK_LMENU'}, remove=MOVES))
    def ok(S2):
        return first(S2, lambda s: in_stage3(s) and foe(s, 8) and foe(s, 8)['nCurAni'] == 1 and hero(s).get('nState') == 18) is not None
    return search(plan, cands, ok, q + 300, log, 'quake guard', q - 300, death(S) or 10**9)

def giant_cands(plan, S, starts):
    """Guarding, up or down to the giant's height and right to the edge; then left, right, down
    and Shift: the diving cut; then back left behind the guard."""
    out = []
    for t in starts:
        p = plan
        h = hero(state_at(S, t - 60))
        if h.get('nGp', 0) < 14:
            p = magic(p, t - 60, 30, 'DIK_A')
        y = hero(state_at(S, t)).get('nY', 90)
        for f in range(t, t + 95):
            k = {'DIK_LMENU', 'DIK_RIGHT'}
            if y < 82: k.add('DIK_DOWN'); y += 3
            elif y > 88: k.add('DIK_UP'); y -= 3
            p.over[f] = k
        f = t + 95
        seq = [{'DIK_LEFT'}, {'DIK_RIGHT'}, {'DIK_RIGHT'}, {'DIK_DOWN'}, {'DIK_DOWN'},
               {'DIK_LSHIFT'}, {'DIK_LSHIFT'}, {'DIK_LSHIFT'}]
        for k in seq:
            p.over[f] = set(k); f += 1
        p = hold(p, f, f + 14, set())
        p = hold(p, f + 14, f + 90, {'DIK_LEFT', 'DIK_LMENU'})
        out.append((t, f, p))
    return out

def goal_giant(plan, S, log):
    g0 = first(S, lambda s: in_stage3(s) and foe(s, 8) and foe(s, 8)['nCurAni'] == 1 and hero(s).get('nState') == 18)
    if g0 is None:
        return None
    starts = [g0 + 20 + 7 * k for k in range(24)]
    def ok(S2):
        return first(S2, lambda s: in_stage3(s) and foe(s, 8) and foe(s, 8)['bDying']) is not None
    nBase = death(S) or 10**9
    cands = giant_cands(plan, S, starts)
    futs = [POOL.submit(simulate, c[2], c[1] + 400, f'g{i}', '640', g0 - 300) for i, c in enumerate(cands)]
    best = None
    for (t, f, p), fu in zip(cands, futs):
        S2 = fu.result()
        d = death(S2)
        if ok(S2) and (d is None or d >= nBase):
            v = score(S2, f + 400)
            if best is None or v > best[0]:
                best = (v, p, S2)
    log(f'giant dive: {"found" if best else "none"}')
    return best

def round_div(d):
    return int(d / 3) if abs(d) > 3 else 0

def wall_window(S2):
    """The frames the frost wall crosses the hero: from the first frame the wisps fire, shots
    start at x 302 and fly 5 pixels a frame; the hero's body spans nX + 3 to nX + 20, a shot's box
    3 pixels either side of it, and the second shot of each wisp is a frame behind the first."""
    w = None
    for i in range(1, len(S2)):
        s = S2[i]
        if in_stage3(s) and foe(s, 7) and foe(s, 7)['nPc'] == 3 and s['enemyShots'] > S2[i - 1]['enemyShots']:
            w = i; break
    if w is None or w + 80 >= len(S2):
        return None
    x = hero(S2[w + 40]).get('nX', 0)
    a = w + (302 - (x + 23)) // 5
    b = w + (302 - x) // 5 + 2
    return a, b

def wall_ok(S2):
    r = wall_window(S2)
    if r is None:
        return False
    a, b = r
    hp = hero(S2[a - 1]).get('nHp')
    for s in S2[a:b + 1]:
        h = hero(s)
        if h.get('bMode') != 32 or h.get('nHp') != hp:
            return False
    return True

def goal_wall(plan, S, log):
    w = first(S, lambda s: in_stage3(s) and foe(s, 7) and foe(s, 7)['nPc'] == 3)
    if w is None:
        return None
    cands = []
    for d in range(36, 64, 1):
        p, t2 = gp_topup(plan, S, w - 130, 15)
        p = hold(p, w - 60, w + d - 7, {'DIK_LEFT'})  # back to the left edge, out of the way
        cands.append(special(p, w + d - 7, 'DIK_LEFT', 'DIK_RIGHT'))
    return search(plan, cands, wall_ok, w + 300, log, 'wall', w - 300, death(S) or 10**9)

def extras_ok(S2):
    seen = set(); ha = se = 0
    for i in range(1, len(S2)):
        s, p = S2[i], S2[i - 1]
        h, q = hero(s), hero(p)
        if not h or not q or not s['bPlay']:
            continue
        if h.get('bMode') == 32: seen.add(h.get('nState'))
        ha += h['nMp'] - q['nMp'] == -1 and h['nGp'] - q['nGp'] == 1
        se += h['nMp'] - q['nMp'] == -15 and h['nVis'] < 100 and not h['bStagger']
    return {13, 15, 16} <= seen and ha > 5 and se > 0

def goal_extras(plan, S, log):
    t0 = first(S, lambda s: s['bPlay'] and s['nStageNo'] == 1 and foe(s, 3) is not None)
    if t0 is None:
        return None
    cands = []
    for t in range(t0 + 60, t0 + 900, 70):
        p = magic(plan, t, 40, 'DIK_A')
        p = rush(p, t + 45)
        p = hold(p, t + 60, t + 90, set())
        p = special(p, t + 90, 'DIK_RIGHT', 'DIK_DOWN')
        p = hold(p, t + 99, t + 120, set())
        p = overlay(p, t + 120, t + 124, add={'DIK_C', 'DIK_X'}, remove={'DIK_SPACE'})
        cands.append(p)
    return search(plan, cands, extras_ok, t0 + 2500, log, 'extras', t0 - 300, death(S) or 10**9)

GOALS = [('extras', goal_extras), ('crystal', goal_crystal), ('quake', goal_quake), ('wall', goal_wall)]

TRIGGERS = {
    'crystal': lambda S: first(S, lambda s: in_stage3(s) and foe(s, 9) is not None),
    'quake': lambda S: first(S, lambda s: in_stage3(s) and foe(s, 8) and foe(s, 8)['nCurAni'] == 1),
    'extras': lambda S: first(S, lambda s: s['bPlay'] and s['nStageNo'] == 1 and foe(s, 3) is not None),
    'wall': lambda S: first(S, lambda s: in_stage3(s) and foe(s, 7) is not None),
}

MET = {
    'crystal': lambda S: first(S, lambda s: in_stage3(s) and foe(s, 9) and foe(s, 9)['bDying']) is not None,
    'quake': lambda S: first(S, lambda s: in_stage3(s) and foe(s, 8) and foe(s, 8)['nCurAni'] == 1 and hero(s).get('nState') == 18) is not None,
    'extras': lambda S: extras_ok(S),
    'wall': lambda S: wall_ok(S),
}

def drive(plan, nLimit=END, log=print):
    import pickle
    done = set()
    while True:
        S = simulate(plan, nLimit, 'full')
        D = death(S) or 10**9
        acted = False
        for name, g in GOALS:
            if name in done:
                continue
            T = TRIGGERS[name](S)
            if T is None or T >= D:
                continue
            if MET[name](S):
                log(f'goal {name}: met'); done.add(name); acted = True; break
            r = g(plan, S, log)
            if r is None:
                log(f'goal {name}: nothing found'); done.add(name)
            else:
                plan = r[1]; done.add(name)
            acted = True
            break
        if not acted:
            if D == 10**9:
                return plan, S
            nUntil = min(nLimit, D + 500)
            best = best_of(candidates(plan, S, D), nUntil, D - 400)
            log(f'death at {D} (stage {state_at(S, D)["nStageNo"]}); best candidate dies at {death(best[2])}')
            plan = best[1]
        pickle.dump(plan.over, open(WORK + '/plan.pickle', 'wb'))
        open(WORK + '/plan.keys', 'w').write(plan.text(nLimit))

if __name__ == '__main__':
    plan, S = drive(PLAN(), END)
    open(B + '/win.keys', 'w').write(plan.text(END))
    print(f'{B}/win.keys written; the game ends in frame {S[-1]["frame"]}')

