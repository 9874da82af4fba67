"""A frame-by-frame model of one shooting stretch, used by generate.py to choose aim sweeps.

It plays the stretch the way the game and the built-in player do, in segment-local coordinates:
- the aim turns from startDegree to endDegree over the stretch, from a pivot that moves with the player;
- the drawn line bounces off mirrors (8-unit casts, 12 units when the first cast meets none);
- the shoot-back watch casts 8 units along each watched segment against enemy bodies, through ground: the
  first enemy it meets is put on alert, and once the watch meets nothing it fires 0.3 s later unless dead;
- the player taps while the shot (along the drawn line, stopped by solid ground) would first meet a living
  enemy's hit zone, a gas box beside a living enemy or an unused lever, and the gun is ready (0.5 s since
  the last shot, counted only while aiming and carried over from the previous stretch);
- bullets fly at 30 units per second; hazards kill their victims a moment after they are set off;
- the stretch ends early once every enemy within reach is dead, and at its end every living enemy within
  reach fires.
A stretch is lost as soon as any enemy fires. The model is pessimistic about the carried-over shot delay
(it tries several) and optimistic about everything a bullet does after it meets its target.
"""
import math

SLOW_FRAME = 0.3 / 60  # game seconds per frame in slow motion
# The frame that reaches the starting node still runs at normal speed: the aim's first turn and the shot
# delay's first count are a whole 1/60 s.
FIRST_FRAME = 1 / 60
SHOOT_DELAY = 0.5
SHOOT_BACK_DELAY = 0.3
WATCH_LENGTH = 8.0
LINE_LENGTH = 12.0
BULLET_SPEED = 30.0
SHOT_FLIGHT_GUARD = 0.5  # the player leaves a target to the shot in flight this long
# Where the gun's muzzle sits from the aim pivot while aiming, facing right, as measured in play: still
# while running or jumping, low while sliding, and on a circle around the body during a somersault.
MUZZLE = (0.3, -0.18)
MUZZLE_SLIDING = (0.16, -0.81)
SOMERSAULT_CENTRE = (-0.3, -0.25)
SOMERSAULT_RADIUS = 0.66
SOMERSAULT_START = math.radians(4.0)


def muzzle(anim, u):
    """Offset of the muzzle from the pivot (facing right) at fraction u of a leg with animation `anim`."""
    if anim == "SLIDE":
        return MUZZLE_SLIDING
    if anim == "JUMP360":
        # The somersault eases in and out: a smoothstep of a smoothstep fits the measured turn.
        e = u * u * (3 - 2 * u)
        e = e * e * (3 - 2 * e)
        a = SOMERSAULT_START - 2 * math.pi * e
        return SOMERSAULT_CENTRE[0] + SOMERSAULT_RADIUS * math.cos(a), SOMERSAULT_CENTRE[1] + SOMERSAULT_RADIUS * math.sin(a)
    return MUZZLE
EDGE_MARGIN = 0.1
BULLET_CLEARANCE = 0.12
# Where a shot grazes something, what it really meets is a matter of hundredths: the "loose" reading lets a
# bullet meet whatever it passes this close to, and a sweep must win under both readings.
LOOSE_MARGIN = -0.12
LOOSE_CLEARANCE = 0.04
GAS_REACH = 1.5
GAS_FUSE = 0.1
BLAST_RADIUS = 1.3
BLAST_BELOW = 0.5
GRAVITY = 9.81
ARROW_SPEED = 24.0
# The trigger area of the enemies within reach, relative to the player's feet, for a player facing right.
REACH_OFFSET = (5.5, 1.0)
REACH_SIZE = (15.0, 12.0)


class Box:
    """An oriented box: centre, half extents, angle in radians."""

    def __init__(self, cx, cy, hw, hh, angle=0.0):
        self.cx, self.cy, self.hw, self.hh, self.angle = cx, cy, hw, hh, angle
        self.c, self.s = math.cos(angle), math.sin(angle)
        self.lo_x, self.lo_y, self.hi_x, self.hi_y = self.bounds()

    def cast(self, ox, oy, dx, dy, length):
        """(distance, normal) where the ray first enters the box within `length`; None when it misses or
        starts inside (as the physics engine reports casts)."""
        rx, ry = ox - self.cx, oy - self.cy
        lx, ly = rx * self.c + ry * self.s, -rx * self.s + ry * self.c
        ldx, ldy = dx * self.c + dy * self.s, -dx * self.s + dy * self.c
        if abs(lx) <= self.hw and abs(ly) <= self.hh:
            return None
        t0, t1, axis, sign = 0.0, length, -1, 0.0
        for k, (o, d, h) in enumerate(((lx, ldx, self.hw), (ly, ldy, self.hh))):
            if abs(d) < 1e-12:
                if o < -h or o > h:
                    return None
                continue
            u, v = (-h - o) / d, (h - o) / d
            s = -1.0
            if u > v:
                u, v, s = v, u, 1.0
            if u > t0:
                t0, axis, sign = u, k, s
            t1 = min(t1, v)
            if t0 > t1:
                return None
        if axis < 0:
            return None
        nx, ny = (sign, 0.0) if axis == 0 else (0.0, sign)
        return t0, (nx * self.c - ny * self.s, nx * self.s + ny * self.c)

    def near(self, lo_x, lo_y, hi_x, hi_y):
        """Whether the box's bounds meet the given ones: a cheap test before casting."""
        return self.lo_x <= hi_x and lo_x <= self.hi_x and self.lo_y <= hi_y and lo_y <= self.hi_y

    def bounds(self):
        ex = abs(self.hw * self.c) + abs(self.hh * self.s)
        ey = abs(self.hw * self.s) + abs(self.hh * self.c)
        return self.cx - ex, self.cy - ey, self.cx + ex, self.cy + ey


def enters_aabb(ax, ay, bx, by, lo_x, lo_y, hi_x, hi_y):
    """Where along a→b (0..1) the segment enters the axis-aligned box, or None."""
    t0, t1 = 0.0, 1.0
    for a, d, lo, hi in ((ax, bx - ax, lo_x, hi_x), (ay, by - ay, lo_y, hi_y)):
        if abs(d) < 1e-12:
            if a < lo or a > hi:
                return None
            continue
        u, v = (lo - a) / d, (hi - a) / d
        if u > v:
            u, v = v, u
        t0, t1 = max(t0, u), min(t1, v)
        if t0 > t1:
            return None
    return t0


def shrunk(box, margin=EDGE_MARGIN):
    lo_x, lo_y, hi_x, hi_y = box
    mx = min(margin, (hi_x - lo_x) * 0.25)
    my = min(margin, (hi_y - lo_y) * 0.25)
    return lo_x + mx, lo_y + my, hi_x - mx, hi_y - my


class Enemy:
    def __init__(self, x, y, boss):
        k = 1.5 if boss else 1.0
        self.x, self.y, self.boss = x, y, boss
        self.body = (x - 0.4 * k, y, x + 0.4 * k, y + 1.8 * k)
        self.body_box = Box(x, y + 0.9 * k, 0.4 * k, 0.9 * k)
        self.zones = [(x - 0.25 * k, y + 1.3 * k, x + 0.25 * k, y + 1.8 * k),
                      (x - 0.35 * k, y + 0.3 * k, x + 0.35 * k, y + 1.4 * k)]


class Course:
    """What a stretch is played against: the segment's solids, mirrors, enemies and hazards."""

    def __init__(self, solids, mirrors, enemies, gas_boxes, levers):
        self.solids = solids  # [Box]
        self.mirrors = mirrors  # [Box]
        self.enemies = [Enemy(x, y, boss) for x, y, boss in enemies]
        self.gas_boxes = gas_boxes  # [(x, y)] of the box's foot
        # levers: (x, y) of the lever's pivot, and what it sets off: ("METAL_BALL", bx, by, radius) or
        # ("ARROW_GUN", gx, gy)
        self.levers = levers


def reach_box(px, py, facing):
    cx = px + REACH_OFFSET[0] * facing
    cy = py + REACH_OFFSET[1]
    return cx - REACH_SIZE[0] / 2, cy - REACH_SIZE[1] / 2, cx + REACH_SIZE[0] / 2, cy + REACH_SIZE[1] / 2


def overlaps(a, b):
    return a[0] <= b[2] and b[0] <= a[2] and a[1] <= b[3] and b[1] <= a[3]


class Outcome:
    def __init__(self, won, slack, exit_carry, reason="", spared=0):
        self.won, self.slack, self.exit_carry, self.reason = won, slack, exit_carry, reason
        # Enemies that came within reach and were left alive: harmless, but a kill (and its pay) missed.
        self.spared = spared


def play(course, samples, t_end, end_pos, s0, s1, carry, step=SLOW_FRAME, tilt=0.0, loose=False):
    """Plays one stretch with the sweep s0 → s1 (turned by `tilt` degrees, to try the model's own error)
    and the gun ready after SHOOT_DELAY - carry; `loose` reads grazing shots the other way (LOOSE_MARGIN).

    samples(t) gives (x, y, facing, animation, fraction of the leg) of the player's feet; end_pos is (x, y, facing) at the stretch's end
    node. Returns an Outcome: won, the smallest margin between a kill and the shot it prevented, and the
    shot delay carried into the next stretch."""
    enemies = course.enemies
    alive = [True] * len(enemies)
    entered = [False] * len(enemies)
    alert_at = {}  # enemy index -> time it fires
    watched = None  # the enemy on alert under the watch
    levers_used = [False] * len(course.levers)
    gas_lit = [False] * len(course.gas_boxes)
    events = []  # (time, kind, index)
    guard_target, guard_until = None, -1.0
    count = carry
    slack = 1.0
    t = 0.0
    prev_path = None

    def kill(i, when):
        nonlocal slack
        if not alive[i]:
            return
        alive[i] = False
        if i in alert_at:
            slack = min(slack, alert_at.pop(i) - when)

    def resolve(until):
        """Applies bullet arrivals and hazard effects up to `until`; returns False when an enemy fired."""
        events.sort()
        while events and events[0][0] <= until:
            when, kind, index = events.pop(0)
            if kind == "enemy":
                kill(index, when)
            elif kind == "gas":
                if gas_lit[index]:
                    continue
                gas_lit[index] = True
                gx, gy = course.gas_boxes[index]
                bx, by = gx, gy + 0.4 - BLAST_BELOW
                for i, e in enumerate(enemies):
                    nx = min(max(bx, e.body[0]), e.body[2])
                    ny = min(max(by, e.body[1]), e.body[3])
                    if math.hypot(nx - bx, ny - by) <= BLAST_RADIUS:
                        kill(i, when + GAS_FUSE)
                for j, (hx, hy) in enumerate(course.gas_boxes):
                    if not gas_lit[j] and math.hypot(hx - bx, hy + 0.4 - by) <= BLAST_RADIUS + 0.4:
                        events.append((when + GAS_FUSE, "gas", j))
                events.sort()
            elif kind == "lever":
                effect = course.levers[index][2]
                if effect[0] == "METAL_BALL":
                    _, bx, by, radius = effect
                    for i, e in enumerate(enemies):
                        if abs(e.x - bx) < radius + 0.4:
                            drop = max(0.0, by - radius - e.body[3])
                            events.append((when + math.sqrt(2 * drop / GRAVITY) + 0.02, "enemy", i))
                else:
                    _, gx, gy = effect
                    for i, e in enumerate(enemies):
                        if e.x > gx and e.body[1] <= gy <= e.body[3]:
                            events.append((when + max(0.0, e.body[0] - gx - 0.3) / ARROW_SPEED, "enemy", i))
                events.sort()
        for i, when in list(alert_at.items()):
            if when <= until and alive[i]:
                return False
        return True

    def standing():
        return [i for i in range(len(enemies)) if alive[i]]

    while t < t_end:
        dt = FIRST_FRAME if t == 0.0 else step
        t += dt
        count += dt
        px, py, facing, anim, u = samples(t)
        theta = math.radians(s0 + (s1 - s0) * min(t, t_end) / t_end + tilt)
        dx, dy = math.cos(theta) * facing, math.sin(theta)
        ox, oy = px + 0.3 * facing, py + 1.3
        reach = reach_box(px, py, facing)
        for i, e in enumerate(enemies):
            if overlaps(reach, e.body):
                entered[i] = True

        # The drawn line and the watch.
        path = [(ox, oy)]

        def cast(x, y, vx, vy, boxes, length):
            best = None
            for b in boxes:
                h = b.cast(x, y, vx, vy, length)
                if h and (best is None or h[0] < best[0]):
                    best = h
            return best

        def watch(x, y, vx, vy):
            nonlocal watched
            best, who = None, None
            for i in standing():
                h = enemies[i].body_box.cast(x, y, vx, vy, WATCH_LENGTH)
                if h and (best is None or h[0] < best):
                    best, who = h[0], i
            if who is not None:
                if watched is None:
                    watched = who
            elif watched is not None:
                if alive[watched] and watched not in alert_at:
                    alert_at[watched] = t + SHOOT_BACK_DELAY
                watched = None

        hit = cast(ox, oy, dx, dy, course.mirrors, WATCH_LENGTH)
        if hit is None:
            watch(ox, oy, dx, dy)
            path.append((ox + dx * LINE_LENGTH, oy + dy * LINE_LENGTH))
        else:
            x, y, vx, vy = ox, oy, dx, dy
            for _ in range(8):
                hx, hy = x + vx * hit[0], y + vy * hit[0]
                path.append((hx, hy))
                nx, ny = hit[1]
                d = vx * nx + vy * ny
                vx, vy = vx - 2 * d * nx, vy - 2 * d * ny
                x, y = hx + vx * 1e-4, hy + vy * 1e-4
                watch(x, y, vx, vy)
                hit = cast(x, y, vx, vy, course.mirrors, WATCH_LENGTH)
                if hit is None:
                    path.append((x + vx * WATCH_LENGTH, y + vy * WATCH_LENGTH))
                    break

        if not resolve(t):
            return Outcome(False, slack, count, "shot back while aiming at %.2f" % t)

        # The player looks at last frame's line, as the built-in player does.
        target = first_target(course, prev_path, alive, levers_used, gas_lit) if prev_path else None
        prev_path_shot = prev_path
        # The bullet leaves the muzzle, parallel to the line's first segment.
        mx, my = muzzle(anim, u)
        mx *= facing
        prev_path = [(path[0][0] + mx, path[0][1] + my), (path[1][0] + mx, path[1][1] + my)] + path[2:]
        if target and target[:2] != guard_target or (target and t >= guard_until):
            if count >= SHOOT_DELAY:
                count = 0.0
                if loose:
                    target = first_target(course, prev_path_shot, alive, levers_used, gas_lit, LOOSE_MARGIN,
                                          LOOSE_CLEARANCE) or target
                kind, index, distance = target
                arrive = t + distance / BULLET_SPEED
                if kind == "lever":
                    levers_used[index] = True
                events.append((arrive, kind, index))
                guard_target, guard_until = (kind, index), t + SHOT_FLIGHT_GUARD
        if not resolve(t):
            return Outcome(False, slack, count, "shot back at %.2f" % t)
        # The last kill within reach ends the stretch early.
        if any(entered) and all(not alive[i] for i in range(len(enemies)) if entered[i]):
            break

    # At the end node every living enemy within reach fires; bullets still in flight may yet land.
    ex, ey, efacing = end_pos
    reach = reach_box(ex, ey, efacing)
    for i, e in enumerate(enemies):
        if alive[i] and overlaps(reach, e.body) and i not in alert_at:
            alert_at[i] = t + SHOOT_BACK_DELAY
    if not resolve(t + SHOOT_BACK_DELAY + 1.0):
        return Outcome(False, slack, count, "shot back at the end")
    return Outcome(True, slack, count, spared=sum(1 for i in range(len(enemies)) if entered[i] and alive[i]))


def first_target(course, path, alive, levers_used, gas_lit, margin=EDGE_MARGIN, clearance=BULLET_CLEARANCE):
    """(kind, index, distance) of what a shot along `path` (from the muzzle) meets first, or None."""
    shapes = []
    standing = [e for i, e in enumerate(course.enemies) if alive[i]]
    for i, e in enumerate(course.enemies):
        if alive[i]:
            for z in e.zones:
                shapes.append(("enemy", i, shrunk(z, margin)))
    for j, (gx, gy) in enumerate(course.gas_boxes):
        if gas_lit[j]:
            continue
        px, py = gx, gy + 0.4
        if any(math.hypot(max(e.body[0] - px, 0, px - e.body[2]), max(e.body[1] - py, 0, py - e.body[3])) <= GAS_REACH
               for e in standing):
            shapes.append(("gas", j, shrunk((gx - 0.4, gy, gx + 0.4, gy + 0.8), margin)))
    for k, (lx, ly, _) in enumerate(course.levers):
        if not levers_used[k]:
            shapes.append(("lever", k, shrunk((lx - 0.3, ly - 0.1, lx + 0.3, ly + 0.8), margin)))
    if not shapes:
        return None
    travelled = 0.0
    for (ax, ay), (bx, by) in zip(path, path[1:]):
        length = math.hypot(bx - ax, by - ay)
        if length <= 0:
            continue
        ux, uy = (bx - ax) / length, (by - ay) / length
        stop, blocked = length, False
        sx, sy = -uy * clearance, ux * clearance
        c = clearance
        lo_x, hi_x = min(ax, bx) - c, max(ax, bx) + c
        lo_y, hi_y = min(ay, by) - c, max(ay, by) + c
        for b in course.solids:
            if not b.near(lo_x, lo_y, hi_x, hi_y):
                continue
            for ox, oy in ((ax, ay), (ax + sx, ay + sy), (ax - sx, ay - sy)):
                h = b.cast(ox, oy, ux, uy, length)
                if h and h[0] < stop:
                    stop, blocked = h[0], True
        ex, ey = ax + ux * stop, ay + uy * stop
        best = None
        for kind, index, (lo_x, lo_y, hi_x, hi_y) in shapes:
            f = enters_aabb(ax, ay, ex, ey, lo_x, lo_y, hi_x, hi_y)
            if f is not None and (best is None or f < best[0]):
                best = (f, kind, index)
        if best:
            return best[1], best[2], travelled + best[0] * stop
        if blocked:
            return None
        travelled += length
    return None
