#!/usr/bin/env python3
"""Writes the level templates of this folder: for each of the ten worlds a start segment, an end segment,
six middle segments, two boss arenas and two backdrops, plus the enemy and boss placeholders; then puts
the lists and the magazine size into the scene controller of ../scenes/MainGame.json (only those fields
are touched).

    python3 content/templates/generate.py

Segment rules the game relies on: the root is tagged NodeContainer and lists its nodes in visiting order;
its origin is the ground at the seam with the previous segment and its end point the ground at the seam
with the next; the first node sits 0.6 after the origin and the last 0.6 before the end point, both on a
RUN leg, so segments chain in any order. Everything lies at depth 0. Boss arenas end in repeat nodes.

Every shooting stretch (START_SHOOT to the next NONE or END_SHOOT) is simulated here with the player's
speed and aim pivot, and its aim sweep is chosen so that the sweeping aim crosses every enemy of the
stretch once, with the crossings about a shot delay (0.5 s) apart: a careful player can hit them all.
"""
import json
import math
import os
import random
from multiprocessing import Pool

import phase_model

HERE = os.path.dirname(os.path.abspath(__file__))
SCENE = os.path.join(HERE, "..", "scenes", "MainGame.json")

# Values of the scene that the simulation needs (MainGame.json: PlayerController and its AimRotation).
PLAYER_SPEED = 4.5
AIM_PIVOT = (0.3, 1.3)
# Where a shot aims at an enemy: the middle of its body zone above its feet, for a boss scaled 1.5.
ENEMY_AIM_HEIGHT = 1.0
BOSS_AIM_HEIGHT = 1.5
# Arrow speed, world units per game second: an arrow lives 0.5 s, so it reaches 12 units, past any row.
ARROW_SPEED = 24.0
# Crossings closer than one shot delay still leave time: an enemy's body spans a few degrees, so the aim
# rests on it for a while around the moment of crossing.
CROSSING_SPACING = 0.42
# A crossing farther than this from the pivot is hard to see coming (the drawn aim line is 12 long).
MAX_SHOT_DISTANCE = 11.0

WORLDS = [
    # name, ground tint, backdrop layers (shape, colour, parallax, baseline, amplitude, wavelength)
    ("Meadow", "#ffffff", [("MOUNTAINS", "#b7cde3", 0.15, -1.4, 3.2, 5.5), ("HILLS", "#8fc79a", 0.4, -3.0, 1.6, 8),
                           ("TREES", "#4e9a6a", 0.65, -3.6, 1.2, 2.2)]),
    ("Dunes", "#ffd89a", [("MOUNTAINS", "#e9a46b", 0.12, -1.0, 2.6, 7), ("HILLS", "#d98c52", 0.35, -2.8, 1.2, 10),
                          ("HILLS", "#b8683a", 0.6, -3.8, 0.9, 6)]),
    ("Glacier", "#e8f4ff", [("MOUNTAINS", "#c9ddf2", 0.12, -0.8, 3.6, 4.5), ("MOUNTAINS", "#9dbfe0", 0.35, -2.4, 2.2, 3.5),
                            ("TREES", "#5d7fa3", 0.65, -3.8, 1.0, 1.8)]),
    ("Dusk City", "#c9b6e4", [("CITY", "#6b3f7a", 0.15, -1.6, 3.4, 1.6), ("CITY", "#4b2a5e", 0.4, -2.8, 2.4, 1.2),
                              ("HILLS", "#2f1b3d", 0.7, -4.0, 0.8, 9)]),
    ("Jungle", "#b8f0c0", [("HILLS", "#9bd4b8", 0.15, -1.2, 2.4, 6), ("TREES", "#4f9d7e", 0.4, -2.6, 2.0, 1.6),
                           ("TREES", "#2e6b52", 0.7, -3.6, 1.6, 1.2)]),
    ("Harbour", "#d9d2b4", [("CITY", "#7d8ea3", 0.12, -1.6, 2.2, 2.2), ("HILLS", "#4d6378", 0.4, -3.0, 1.2, 7),
                            ("CITY", "#2f3e4f", 0.7, -3.9, 1.4, 1.4)]),
    ("Neon", "#ff9ecf", [("CITY", "#5a189a", 0.12, -1.2, 4.0, 1.3), ("CITY", "#3c096c", 0.4, -2.6, 3.0, 1.0),
                         ("CITY", "#240046", 0.7, -3.8, 1.8, 0.9)]),
    ("Canyon", "#f2c38a", [("MOUNTAINS", "#c98b52", 0.12, -1.0, 3.8, 6), ("MOUNTAINS", "#9c5b2e", 0.4, -2.8, 2.6, 4),
                           ("HILLS", "#6b3a1e", 0.7, -3.9, 1.0, 5)]),
    ("Ice Night", "#a8e6e4", [("MOUNTAINS", "#3a506b", 0.12, -1.0, 3.4, 5), ("MOUNTAINS", "#1c2541", 0.4, -2.6, 2.2, 3.8),
                              ("TREES", "#0b132b", 0.7, -3.8, 1.2, 1.6)]),
    ("Sky Keep", "#f3c4ff", [("HILLS", "#e0aaff", 0.12, -1.6, 1.8, 9), ("CITY", "#9d4edd", 0.4, -2.6, 2.6, 2.4),
                             ("HILLS", "#5a189a", 0.7, -3.8, 1.0, 7)]),
]


def r(v):
    return round(v, 3)


class Segment:
    """One segment template being built: ground, props, nodes, markers and shooting stretches."""

    def __init__(self, name, tint):
        self.name = name
        self.tint = tint
        self.children = []
        self.nodes = []  # dicts: id, x, y, anim, action, fields
        self.enemies = []  # (x, y, facesRight, isBoss)
        self.end_point = None
        self.aims = []  # (x, y) of switches and gas boxes the aim sweep must cross
        self.victims = set()  # (x, y) of enemies a hazard kills: the sweep aims at the hazard instead
        # What the stretch model plays against (phase_model.Course).
        self.solids = []
        self.mirrors = []
        self.gas_boxes = []
        self.levers = []

    # ---- geometry (positions are of the segment's local space, y the top surface) ----
    def _block(self, name, cx, cy, w, h, rotation=0.0, sprite="platform", order=0, solid=True, color=None):
        e = {"name": name, "position": [r(cx), r(cy)], "components": [
            {"type": "SpriteRenderer", "sprite": sprite, "size": [r(w), r(h)], "color": color or self.tint,
             "sortingOrder": order}]}
        if rotation:
            e["rotation"] = r(rotation)
        if solid:
            e["components"].append({"type": "BoxCollider", "size": [r(w), r(h)]})
            self.solids.append(phase_model.Box(cx, cy, w / 2, h / 2, math.radians(rotation)))
        self.children.append(e)

    def ground(self, x0, x1, top, depth=7.0):
        """Solid ground from x0 to x1 whose surface is at `top`, reaching `depth` below it."""
        self._block("Ground", (x0 + x1) / 2, top - depth / 2, x1 - x0, depth)

    def ledge(self, x0, x1, top, thick=0.45):
        """A floating platform with its surface at `top`."""
        self._block("Ledge", (x0 + x1) / 2, top - thick / 2, x1 - x0, thick)

    def ramp(self, x0, y0, x1, y1, thick=0.5):
        """A plank whose top edge runs from (x0, y0) to (x1, y1), with ground below its lower end."""
        a = math.atan2(y1 - y0, x1 - x0)
        n = (-math.sin(a), math.cos(a))
        mx, my = (x0 + x1) / 2 - n[0] * thick / 2, (y0 + y1) / 2 - n[1] * thick / 2
        self._block("Ramp", mx, my, math.hypot(x1 - x0, y1 - y0) + 0.2, thick, math.degrees(a))
        low_x, low_y, high_x = (x0, y0, x1) if y0 < y1 else (x1, y1, x0)
        lo, hi = min(low_x, high_x), max(low_x, high_x)
        self._block("RampFill", (lo + hi) / 2, low_y - 3.5, hi - lo, 7.0, solid=False)

    def beam(self, x0, x1, bottom, thick=0.5):
        """An overhead beam to slide under, on posts."""
        self._block("Beam", (x0 + x1) / 2, bottom + thick / 2, x1 - x0, thick, order=2)

    def crate(self, x, y, size=0.8):
        self._block("Crate", x, y + size / 2, size, size, sprite="crate", order=1, solid=True, color="#ffffff")

    def mirror(self, x0, y0, x1, y1, thick=0.22):
        """A reflective plate from (x0, y0) to (x1, y1): bullets and the aim line bounce off it."""
        a = math.atan2(y1 - y0, x1 - x0)
        e = {"name": "Mirror", "tag": "ReflectObjects", "layer": "Reflect",
             "position": [r((x0 + x1) / 2), r((y0 + y1) / 2)], "rotation": r(math.degrees(a)),
             "components": [
                 {"type": "SpriteRenderer", "sprite": "reflector", "size": [r(math.hypot(x1 - x0, y1 - y0)), thick],
                  "color": "#ffffff", "sortingOrder": 3},
                 {"type": "BoxCollider", "size": [r(math.hypot(x1 - x0, y1 - y0)), thick]}]}
        self.children.append(e)
        self.mirrors.append(phase_model.Box((x0 + x1) / 2, (y0 + y1) / 2, math.hypot(x1 - x0, y1 - y0) / 2, thick / 2, a))

    def lift(self, x, y0, y1):
        """A lift shaft: two rails and the car at the top, where the ride ends."""
        for dx in (-0.55, 0.55):
            self._block("Rail", x + dx, (y0 + y1) / 2 + 1.0, 0.12, y1 - y0 + 2.0, sprite="white", order=-1,
                        solid=False, color="#5a5f73")
        self._block("LiftCar", x, y1 - 0.15, 1.3, 0.3, order=1)

    # ---- hazards (templates/hazards/*; ids are unique within the segment) ----
    def victim(self, x, y):
        """An enemy placed for a hazard to kill."""
        self.enemies.append((x, y, False, False))
        self.victims.add((x, y))

    def gas_box(self, x, y):
        """A gas box standing on the ground at (x, y); its blast reaches about 1.3 around its foot."""
        self.gas_boxes.append((x, y))
        self.children.append({"name": "GasBox", "tag": "GasBox", "layer": "Hazard", "position": [r(x), r(y + 0.4)],
                              "components": [
                                  {"type": "SpriteRenderer", "sprite": "gasBox", "size": [0.8, 0.8], "color": "#ffffff",
                                   "sortingOrder": 2},
                                  {"type": "BoxCollider", "isTrigger": True, "size": [0.8, 0.8]},
                                  {"type": "GasBox", "explosionRange": "templates/hazards/Blast",
                                   "effectExplosion": "templates/effects/Explosion"}]})

    def lever(self, x, y, item, ground, effect):
        """A switch on a post standing on `ground`, its lever at (x, y); returns the lever's id. `effect` is
        what it sets off, for the stretch model."""
        self.levers.append((x, y, effect))
        k = len(self.children)
        lever_id = "lever%d" % k
        self._block("SwitchPost", x, (ground + y) / 2, 0.14, y - ground, sprite="white", order=1, solid=False,
                    color="#5a5f73")
        self.children.append({"name": "Switch", "position": [r(x), r(y)], "components": [
            {"type": "SpriteRenderer", "sprite": "leverBase", "size": [0.6, 0.3], "color": "#ffffff", "sortingOrder": 3}],
            "children": [{"name": "Lever", "id": lever_id, "layer": "Hazard", "components": [
                {"type": "BoxCollider", "isTrigger": True, "size": [0.6, 0.9], "offset": [0, 0.35]},
                {"type": "SwitchTrigger", "itemType": item}],
                "children": [{"name": "Handle", "position": [0, 0.35], "components": [
                    {"type": "SpriteRenderer", "sprite": "lever", "size": [0.16, 0.7], "color": "#ffffff",
                     "sortingOrder": 2}]}]}]})
        self.aims.append((x, y + 0.35))
        return lever_id

    def detector(self, x, y, w, h, lever_id):
        self.children.append({"name": "SwitchDetector", "layer": "Detector", "position": [r(x), r(y)], "components": [
            {"type": "BoxCollider", "isTrigger": True, "size": [r(w), r(h)]},
            {"type": "SwitchFindItem", "mSwitch": lever_id}]})

    def metal_ball(self, x, y, lever_x, lever_y, ground, radius=0.7):
        """A heavy ball held at (x, y) under a beam, dropped by a switch at (lever_x, lever_y)."""
        k = len(self.children)
        self.beam(x - 1.0, x + 1.0, y + radius + 0.15)
        self.children.append({"name": "MetalBallRig", "position": [r(x), r(y)],
                              "components": [{"type": "MetalBall", "mBall": "ball%d" % k}],
                              "children": [
                                  {"name": "Hook", "position": [0, r(radius / 2 + 0.1)], "components": [
                                      {"type": "SpriteRenderer", "sprite": "white", "size": [0.08, r(radius + 0.2)],
                                       "color": "#5a5f73", "sortingOrder": 1}]},
                                  {"name": "Ball", "id": "ball%d" % k, "tag": "MetalBall", "layer": "Hazard",
                                   "components": [
                                       {"type": "RigidBody", "bodyType": "Kinematic"},
                                       {"type": "CircleCollider", "radius": radius, "density": 30, "friction": 0.3},
                                       {"type": "SpriteRenderer", "sprite": "metalBall", "size": [2 * radius, 2 * radius],
                                        "color": "#ffffff", "sortingOrder": 4},
                                       {"type": "MetalBallCollideCheck"}]}]})
        lever_id = self.lever(lever_x, lever_y, "METAL_BALL", ground, ("METAL_BALL", x, y, radius))
        self.detector(x, y, 2 * radius + 0.4, 2 * radius + 0.4, lever_id)

    def arrow_gun(self, x, y, lever_x, lever_y, ground):
        """An arrow gun at (x, y) on a stand, shooting towards +x, fired by a switch at (lever_x, lever_y)."""
        k = len(self.children)
        self._block("GunStand", x, (ground + y) / 2, 0.2, y - ground, sprite="white", order=1, solid=False,
                    color="#5a5f73")
        self.children.append({"name": "ArrowGunRig", "position": [r(x), r(y)],
                              "components": [{"type": "ArrowGun", "arrow": "arrow%d" % k, "laucher": "launcher%d" % k}],
                              "children": [
                                  {"name": "GunBody", "tag": "ArrowGun", "layer": "Hazard", "components": [
                                      {"type": "BoxCollider", "isTrigger": True, "size": [1.0, 0.5]}]},
                                  {"name": "Launcher", "id": "launcher%d" % k, "components": [
                                      {"type": "SpriteRenderer", "sprite": "arrowGun", "size": [1.0, 0.5],
                                       "color": "#ffffff", "sortingOrder": 3}]},
                                  {"name": "Arrow", "id": "arrow%d" % k, "position": [0.3, 0], "components": [
                                      {"type": "SpriteRenderer", "sprite": "arrow", "size": [0.8, 0.16],
                                       "color": "#ffffff", "sortingOrder": 4},
                                      {"type": "GunArrowBullet", "collideLayer": ["Enemy"], "throwForce": ARROW_SPEED}]}]})
        lever_id = self.lever(lever_x, lever_y, "ARROW_GUN", ground, ("ARROW_GUN", x, y))
        self.detector(x, y, 1.2, 0.8, lever_id)

    # ---- path ----
    def node(self, x, y, anim="RUN", action="NONE", **fields):
        i = len(self.nodes)
        self.nodes.append({"id": "n%d" % i, "x": x, "y": y, "anim": anim, "action": action, "fields": fields})
        return i

    def enemy(self, x, y, faces_right=False):
        self.enemies.append((x, y, faces_right, False))

    def boss(self, x, y):
        self.enemies.append((x, y, False, True))

    def end(self, x, y):
        self.end_point = (x, y)

    # ---- simulation of the shooting stretches ----
    def legs(self):
        """(start node, end node, duration, position(t)) of each leg inside the segment."""
        out = []
        for a, b in zip(self.nodes, self.nodes[1:]):
            out.append((a, b) + leg_motion(a, b))
        if self.nodes and self.nodes[-1]["fields"].get("isRepeat"):
            first = next(n for n in self.nodes if n["fields"].get("isRepeat"))
            out.append((self.nodes[-1], first) + leg_motion(self.nodes[-1], first))
        return out

    def stretches(self):
        """(START_SHOOT node, legs up to the next NONE or END_SHOOT node) of every shooting stretch."""
        legs = self.legs()
        out = []
        for k, (a, _, _, _) in enumerate(legs):
            if a["action"] != "START_SHOOT":
                continue
            stretch = []
            for leg in legs[k:]:
                stretch.append(leg)
                if leg[1]["action"] in ("NONE", "END_SHOOT"):
                    break
            else:
                stretch = None
            out.append((a, stretch))
        return out

    def shots_needed(self):
        """Shots that clear the segment: one per enemy no hazard kills, one per hazard."""
        return sum(1 for e in self.enemies if e[:2] not in self.victims) + len(self.levers) + \
            (1 if self.gas_boxes else 0)

    def course(self):
        return phase_model.Course(self.solids, self.mirrors, [(x, y, boss) for x, y, _, boss in self.enemies],
                                  self.gas_boxes, self.levers)

    def tune_sweeps(self):
        """Chooses startDegree, endDegree and actionTime of every START_SHOOT node; returns warnings."""
        warnings = []
        boss = any(e[3] for e in self.enemies)
        for a, stretch in self.stretches():
            if stretch is None:
                warnings.append("%s: the stretch from %s never ends" % (self.name, a["id"]))
                continue
            t_end = sum(leg[2] for leg in stretch)
            a["fields"]["actionTime"] = r(t_end)
            if not boss and self.enemies:
                best = choose_robust_sweep(self.course(), stretch, t_end)
                if best is None:
                    warnings.append("%s: no sweep from %s wins the stretch" % (self.name, a["id"]))
                    continue
                robust, s0, s1, steady = best
                a["fields"]["startDegree"] = s0
                a["fields"]["endDegree"] = s1
                if not steady:
                    warnings.append("%s: the stretch from %s is lost when its sweep is turned by a degree"
                                    % (self.name, a["id"]))
                if robust < len(CARRIES):
                    warnings.append("%s: the stretch from %s is won only with the gun ready %.2f s after it starts"
                                    % (self.name, a["id"], phase_model.SHOOT_DELAY - CARRIES[robust - 1]))
                continue
            x0, x1 = stretch[0][0]["x"], stretch[-1][1]["x"]
            lo, hi = min(x0, x1) - 1.0, max(x0, x1) + 9.5
            targets = [e for e in self.enemies if lo <= e[0] <= hi and (e[0] - x0) * (x1 - x0 or 1) >= -1.0]
            if not targets:
                a["fields"].setdefault("startDegree", -10)
                a["fields"].setdefault("endDegree", 20)
                continue
            best = choose_sweep(stretch, t_end, targets)
            if best is None:
                warnings.append("%s: no sweep from %s crosses all %d enemies" % (self.name, a["id"], len(targets)))
                continue
            spacing, s0, s1 = best
            a["fields"]["startDegree"] = s0
            a["fields"]["endDegree"] = s1
            if spacing < CROSSING_SPACING:
                warnings.append("%s: crossings from %s only %.2f s apart" % (self.name, a["id"], spacing))
        return warnings

    # ---- output ----
    def json(self):
        assert self.nodes and self.end_point, self.name
        children = list(self.children)
        for n in self.nodes:
            comp = {"type": "Node", "animationType": n["anim"], "actionType": n["action"]}
            comp.update(n["fields"])
            children.append({"name": "N%s" % n["id"][1:], "id": n["id"], "position": [r(n["x"]), r(n["y"])],
                             "components": [comp]})
        for x, y, right, boss in self.enemies:
            tag = "BossSpawnPos" if boss else ("EnemySpawnPosRight" if right else "EnemySpawnPos")
            children.append({"name": tag, "tag": tag, "position": [r(x), r(y)]})
        children.append({"name": "EndPoint", "id": "end", "position": [r(self.end_point[0]), r(self.end_point[1])]})
        return {"name": self.name, "tag": "NodeContainer",
                "components": [{"type": "NodeContainer", "nodeList": [n["id"] for n in self.nodes], "endPoint": "end"}],
                "children": children}


def leg_motion(a, b):
    """Duration (game seconds) and position(t) of the leg from node a to node b."""
    ax, ay, bx, by = a["x"], a["y"], b["x"], b["y"]
    if a["anim"] in ("JUMP", "JUMP360", "JUMPLOOKDOWN"):
        h = a["fields"].get("jumpForce", 1.5)
        d = a["fields"].get("jumpTime", 1.0)

        def pos(t):
            u = min(max(t / d, 0.0), 1.0) if d > 0 else 1.0
            return ax + (bx - ax) * u, ay + (by - ay) * u + 4 * h * u * (1 - u)
        return d, pos
    dist = math.hypot(bx - ax, by - ay)
    d = dist / PLAYER_SPEED

    def pos(t):
        u = min(max(t / d, 0.0), 1.0) if d > 0 else 1.0
        return ax + (bx - ax) * u, ay + (by - ay) * u
    return d, pos


def choose_sweep(stretch, t_end, targets):
    """(smallest spacing between crossings, startDegree, endDegree) of the sweep that crosses every target
    once within the stretch with the widest spacing, or None."""
    steps = 120
    samples = []  # per sample: (t, [angle to each target], [distance to each target])
    elapsed = 0.0
    facing = 1
    for a, b, d, pos in stretch:
        facing = 1 if b["x"] >= a["x"] else -1
        for i in range(steps):
            t = d * i / steps
            px, py = pos(t)
            pivot = (px + AIM_PIVOT[0] * facing, py + AIM_PIVOT[1])
            angles, dists = [], []
            for ex, ey, _, boss in targets:
                dx = ex - pivot[0]
                dy = ey + (BOSS_AIM_HEIGHT if boss else ENEMY_AIM_HEIGHT) - pivot[1]
                ahead = dx * facing > 0.3 and math.hypot(dx, dy) > 1.0
                # Behind the player the angle wraps around; those samples never count as a crossing.
                angles.append(math.degrees(math.atan2(dy, dx * facing)) if ahead else None)
                dists.append(math.hypot(dx, dy))
            samples.append((elapsed + t, angles, dists))
        elapsed += d
    best = None
    for s0 in range(-80, 61, 5):
        for s1 in range(-80, 61, 5):
            if s0 == s1:
                continue
            times = []
            for j in range(len(targets)):
                crossing = None
                for (t0, a0, d0), (t1, a1, _) in zip(samples, samples[1:]):
                    if a0[j] is None or a1[j] is None:
                        continue
                    f0 = s0 + (s1 - s0) * t0 / t_end - a0[j]
                    f1 = s0 + (s1 - s0) * t1 / t_end - a1[j]
                    if f0 == 0 or (f0 < 0) != (f1 < 0):
                        if 0.15 <= t0 <= t_end - 0.1 and d0[j] <= MAX_SHOT_DISTANCE:
                            crossing = t0
                        break
                if crossing is None:
                    break
                times.append(crossing)
            if len(times) != len(targets):
                continue
            times.sort()
            spacing = min([b - a for a, b in zip(times, times[1:])] + [t_end])
            # Prefer wide spacing, then gentle sweeps.
            key = (min(spacing, 1.1), -abs(s1 - s0))
            if best is None or key > best[0]:
                best = (key, spacing, s0, s1)
    return None if best is None else best[1:]


# Shot delay carried into a stretch from the one before, seconds of aiming since the last shot: a full
# delay (the level's first stretch, or a quiet one before) down to none (a shot just before it ended).
CARRIES = [0.5, 0.3, 0.15, 0.0]


def stretch_motion(stretch):
    """samples(t) -> (x, y, facing, animation, fraction of the leg) of the player's feet along the stretch,
    and (x, y, facing) at its end."""
    legs = []
    t0 = 0.0
    for a, b, d, pos in stretch:
        legs.append((t0, d, pos, 1 if b["x"] >= a["x"] else -1, a["anim"]))
        t0 += d

    def samples(t):
        for start, d, pos, facing, anim in legs:
            if t <= start + d:
                x, y = pos(t - start)
                return x, y, facing, anim, (t - start) / d if d > 0 else 1.0
        start, d, pos, facing, anim = legs[-1]
        x, y = pos(d)
        return x, y, facing, anim, 1.0

    last = stretch[-1]
    return samples, (last[1]["x"], last[1]["y"], legs[-1][3])


# The model is a model: a sweep is only taken when it also wins turned this many degrees either way, and
# with grazing shots read the other way.
TILTS = [-1.0, 1.0]


def choose_robust_sweep(course, stretch, t_end):
    """(how many of CARRIES it wins from the first, startDegree, endDegree, whether it also wins turned by
    TILTS) of the sweep that the stretch model wins for the most carried-over shot delays, sparing the
    fewest enemies, with the widest margins, preferring those that also win turned; None when none wins."""
    samples, end_pos = stretch_motion(stretch)

    def play(pair, carry, tilt=0.0, loose=False):
        return phase_model.play(course, samples, t_end, end_pos, pair[0], pair[1], carry, tilt=tilt, loose=loose)

    pairs = [(s0, s1) for s0 in range(-80, 61, 5) for s1 in range(-80, 61, 5) if s0 != s1]
    # The hardest case first: most sweeps fail it early, and only those that pass need the others.
    hardest = [pair for pair in pairs if play(pair, CARRIES[-1]).won]
    ranked = []
    for pair in hardest or pairs:
        won, slack, exit_carry, spared = 0, 1.0, 0.0, 0
        for carry in CARRIES:
            outcome = play(pair, carry)
            if not outcome.won:
                break
            if carry == CARRIES[0]:
                exit_carry = outcome.exit_carry
            spared = max(spared, outcome.spared)
            won += 1
            slack = min(slack, outcome.slack)
        if won:
            ranked.append(((won, -spared, min(slack, 0.3), min(exit_carry, 0.5), -abs(pair[1] - pair[0])), won,
                           pair))
    ranked.sort(reverse=True)
    for _, won, pair in ranked:
        if all(play(pair, carry, tilt, loose).won for tilt in TILTS + [0.0] for loose in (False, True)
               for carry in CARRIES[:won] if tilt or loose):
            return won, pair[0], pair[1], True
    return (ranked[0][1],) + ranked[0][2] + (False,) if ranked else None


# ------------------------------------------------------------------------------------------ segments
# Each builder lays out one kind of segment; `p` holds the world's parameters (difficulty 0..9, heights).

def build_start(seg, p):
    step = p["step"]
    seg.ground(-12, 6.8 if step else 16, 0)
    seg.crate(-5, 0, 0.9)
    seg.crate(-4.2, 0, 0.6)
    seg.node(0.6, 0)
    seg.node(2.6, 0, "JUMP", jumpForce=1.1, jumpTime=0.6)
    seg.crate(3.6, 0, 0.7)
    if step:
        seg.ground(6.8, 16, step)
    seg.node(5.2, 0, "JUMP" if step else "RUN", jumpForce=1.0, jumpTime=0.5)
    seg.node(8.0, step, "SLIDE")
    seg.beam(9.0, 10.8, step + 1.05)
    seg.node(11.8, step)
    seg.node(15.4, step)
    seg.end(16, step)


def build_end(seg, p):
    h = p["land"]
    seg.ground(0, 6, 0)
    seg.node(0.6, 0)
    # A plain leap: during a somersault the gun circles the body, and the last stretch of a level is the
    # one place where a shot that only might land is not good enough.
    seg.node(5.4, 0, "JUMP", "START_SHOOT", jumpForce=2.0, jumpTime=1.9)
    seg.ground(9.4, 22, h)
    seg.node(10.6, h, "ROLL360", "END_SHOOT", actionTime=0.6)
    seg.enemy(12.8, h)
    seg.ledge(14.6, 17.2, h + 2.7)
    seg.enemy(16.0, h + 2.7)
    seg.crate(18.8, h, 1.0)
    if p["d"] >= 3:
        seg.enemy(18.8, h + 1.0)
    seg.node(12.6, h)
    seg.node(17.0, h, "JUMP", jumpForce=1.3, jumpTime=0.6)
    seg.node(20.4, h, "RUN", "WIN")
    seg.end(21, h)


def build_pit(seg, p):
    h = -p["land"]
    gap = 3.6 + 0.15 * p["d"]
    seg.ground(0, 6, 0)
    seg.node(0.6, 0)
    seg.node(5.4, 0, "JUMP", "START_SHOOT", jumpForce=2.2, jumpTime=1.9)
    seg.ground(6 + gap, 22, h)
    land = 6 + gap + 1.0
    seg.node(land, h, "RUN", "END_SHOOT")
    seg.enemy(land + 2.2, h)
    seg.ledge(land + 3.6, land + 6.2, h + 2.4)
    seg.enemy(land + 5.0, h + 2.4)
    seg.crate(land + 7.0, h, 0.8)
    if p["d"] >= 5:
        seg.enemy(land + 7.0, h + 0.8)
    seg.node(land + 6.0, h, "JUMP", jumpForce=1.1, jumpTime=0.6)
    seg.node(land + 8.2, h)
    seg.node(21.4, h)
    seg.end(22, h)


def build_slide(seg, p):
    seg.ground(0, 20, 0)
    seg.node(0.6, 0)
    seg.node(2.6, 0, "SLIDE")
    seg.beam(3.6, 5.8, 1.05)
    seg.node(6.6, 0, "SLIDE", "START_SHOOT")
    seg.node(12.2, 0, "RUN", "END_SHOOT")
    seg.enemy(13.6, 0)
    seg.ledge(13.6, 16.0, 2.5)
    seg.enemy(14.8, 2.5)
    seg.mirror(10.0, 4.6, 13.0, 4.6)
    seg.node(19.4, 0)
    seg.end(20, 0)


def build_tower(seg, p):
    low = -0.8 - 0.1 * p["d"]
    seg.ground(0, 3.2, 0)
    seg.ground(3.2, 5.6, 1.4)
    seg.ground(5.6, 8.6, 2.8)
    seg.ground(8.6, 21, low)
    seg.node(0.6, 0)
    seg.node(2.4, 0, "JUMP", jumpForce=0.9, jumpTime=0.5)
    seg.node(4.2, 1.4, "JUMP", jumpForce=0.9, jumpTime=0.5)
    seg.node(6.2, 2.8)
    seg.node(8.2, 2.8, "JUMPLOOKDOWN", "START_SHOOT", jumpForce=1.2, jumpTime=1.9)
    seg.node(14.6, low, "RUN", "END_SHOOT")
    seg.enemy(10.6, low)
    seg.enemy(13.6, low)
    if p["d"] >= 4:
        seg.enemy(16.4, low)
    seg.mirror(19.6, low + 2.4, 19.6, low + 5.4)
    seg.node(20.4, low)
    seg.end(21, low)


def build_switchback(seg, p):
    # A long run-up keeps the enemies on the lower ledge out of reach of the segment before: they face the
    # seam and would fire at a player still ending the shooting stretch there.
    o = 9.0
    exit_y = 1.0
    seg.ground(0, o + 14.2, 0)
    seg.ledge(o + 0.8, o + 12.2, 2.7)
    seg.ledge(o + 4.8, o + 16.2, 5.3)
    seg.ground(o + 16.8, o + 24, exit_y)
    seg.node(0.6, 0)
    seg.node(o + 13.4, 0, "JUMP", jumpForce=1.5, jumpTime=0.6)
    seg.node(o + 11.4, 2.7, "RUN", "START_SHOOT")
    seg.node(o + 5.6, 2.7, "ROLL360BACKWARD", "END_SHOOT", actionTime=0.5)
    seg.enemy(o + 1.4, 2.7, faces_right=True)
    if p["d"] >= 1:
        seg.enemy(o + 2.9, 2.7, faces_right=True)
    seg.node(o + 3.6, 2.7, "JUMP", jumpForce=1.6, jumpTime=0.6)
    seg.node(o + 6.0, 5.3)
    seg.node(o + 15.4, 5.3, "JUMP360", "START_SHOOT", jumpForce=1.4, jumpTime=1.4)
    seg.node(o + 20.2, exit_y, "RUN", "END_SHOOT")
    seg.enemy(o + 21.8, exit_y)
    if p["d"] >= 6:
        seg.enemy(o + 18.4, exit_y)
    seg.node(o + 23.4, exit_y)
    seg.end(o + 24, exit_y)


def build_lift(seg, p):
    top = 3.6
    seg.ground(0, 23, 0)
    seg.node(0.6, 0)
    seg.lift(6.6, 0, top)
    seg.node(6.6, 0, "IDLE")
    seg.node(6.6, top, "JUMP", "START_SHOOT", jumpForce=1.8, jumpTime=1.6)
    seg.ledge(11.8, 15.4, 2.0)
    seg.node(12.8, 2.0, "RUN", "END_SHOOT")
    seg.enemy(10.0, 0)
    seg.enemy(14.8, 2.0)
    seg.node(15.6, 2.0, "FALL")
    seg.node(16.2, 0, "ROLL360", actionTime=0.5)
    if p["d"] >= 3:
        seg.node(18.4, 0, "JUMP", jumpForce=1.1, jumpTime=0.6)
        seg.crate(19.6, 0, 0.8)
        seg.node(20.8, 0)
    else:
        seg.node(18.4, 0)
    seg.node(22.4, 0)
    seg.end(23, 0)


def build_ramp(seg, p):
    top = 1.8 + 0.1 * p["d"]
    seg.ground(0, 3.0, 0)
    seg.ramp(3.0, 0, 7.0, top)
    seg.ground(7.0, 13.4, top)
    seg.ramp(13.4, top, 16.4, 0.6)
    seg.ground(16.4, 24, 0.6)
    seg.node(0.6, 0)
    seg.node(3.0, 0)
    seg.node(7.0, top, "RUN", "START_SHOOT")
    seg.node(13.4, top, "SLIDE", "END_SHOOT")
    seg.enemy(16.6, 0.6)
    seg.ledge(18.0, 20.4, 3.0)
    seg.enemy(19.2, 3.0)
    seg.mirror(22.6, 3.4, 22.6, 6.4)
    seg.node(16.4, 0.6, "ROLL360", actionTime=0.5)
    seg.node(18.4, 0.6)
    seg.node(23.4, 0.6)
    seg.end(24, 0.6)


def build_boss_yard(seg, p):
    """Flat yard, the boss on a stage at the far end; the loop jumps toward it and runs back."""
    seg.ground(-0.5, 24, 0)
    seg.ground(15.5, 24, 1.2)
    seg.mirror(9.0, 6.0, 13.0, 6.6)
    seg.boss(18.5, 1.2)
    seg.node(0.6, 0)
    seg.node(2.4, 0, "RUN", isRepeat=True)
    seg.node(4.6, 0, "JUMP", "START_SHOOT", isRepeat=True, jumpForce=2.0, jumpTime=1.6)
    seg.node(10.4, 0, "RUN", "END_SHOOT", isRepeat=True)
    seg.node(7.0, 0, "ROLL360BACKWARD", isRepeat=True, actionTime=0.6)
    seg.end(24, 1.2)


def build_boss_balcony(seg, p):
    """The boss below in a courtyard; the loop climbs a balcony and shoots down while leaping off it."""
    seg.ground(-0.5, 9.6, 0)
    seg.ledge(6.5, 9.2, 2.6)
    seg.ground(9.6, 24, -0.6)
    seg.boss(19.0, -0.6)
    seg.node(0.6, 0)
    seg.node(2.6, 0, "RUN", isRepeat=True)
    seg.node(5.2, 0, "JUMP", isRepeat=True, jumpForce=1.2, jumpTime=0.6)
    seg.node(6.9, 2.6, "RUN", isRepeat=True)
    seg.node(8.8, 2.6, "JUMPLOOKDOWN", "START_SHOOT", isRepeat=True, jumpForce=1.6, jumpTime=1.8)
    seg.node(13.6, -0.6, "RUN", "END_SHOOT", isRepeat=True)
    seg.node(10.4, -0.6, "JUMP", isRepeat=True, jumpForce=0.9, jumpTime=0.6)
    seg.node(8.4, 0, "RUN", isRepeat=True)
    seg.end(24, -0.6)


def build_gas_yard(seg, p):
    """A chain of gas boxes among enemies: two boxes in even worlds, three in odd ones, each within the
    blast of the one before."""
    seg.ground(0, 22, 0)
    seg.node(0.6, 0)
    seg.node(2.6, 0, "RUN", "START_SHOOT")
    seg.node(9.4, 0, "RUN", "END_SHOOT")
    chain = 3 if p["d"] % 2 else 2
    for i in range(chain):
        seg.gas_box(12.0 + 1.6 * i, 0)
    seg.aims.append((12.0, 0.4))
    seg.victim(11.2, 0)
    for i in range(chain - 1):
        seg.victim(12.8 + 1.6 * i, 0)
    seg.node(21.4, 0)
    seg.end(22, 0)


def build_ball_drop(seg, p):
    """Two enemies under a hanging metal ball; a switch on a post before them drops it."""
    seg.ground(0, 22, 0)
    seg.node(0.6, 0)
    seg.node(2.6, 0, "RUN", "START_SHOOT")
    seg.node(9.0, 0, "RUN", "END_SHOOT")
    seg.victim(13.55, 0)
    seg.victim(14.45, 0)
    seg.metal_ball(14.0, 3.0, 11.4, 2.2, 0)
    seg.node(21.4, 0)
    seg.end(22, 0)


def build_arrow_row(seg, p):
    """A row of enemies in front of an arrow gun that a switch on a post above the gun fires."""
    seg.ground(0, 22, 0)
    seg.node(0.6, 0)
    seg.node(1.8, 0, "RUN", "START_SHOOT")
    seg.node(8.6, 0, "RUN", "END_SHOOT")
    seg.arrow_gun(10.6, 0.9, 9.8, 2.4, 0)
    for i in range(3 if p["d"] >= 1 else 2):
        seg.victim(12.6 + 1.4 * i, 0)
    seg.node(21.4, 0)
    seg.end(22, 0)


MIDDLES = [("Pit", build_pit), ("Slide", build_slide), ("Tower", build_tower), ("Switchback", build_switchback),
           ("Lift", build_lift), ("Ramp", build_ramp), ("GasYard", build_gas_yard), ("BallDrop", build_ball_drop),
           ("ArrowRow", build_arrow_row)]


def blast_template():
    """The blast area a gas box leaves half a unit below itself: kills enemies and lights boxes within it."""
    return {"name": "Blast", "layer": "Hazard", "components": [
        {"type": "CircleCollider", "isTrigger": True, "radius": 1.3},
        {"type": "Explosion"}]}


def explosion_effect_template():
    """The visual blast: a flash that swells and fades."""
    return {"name": "ExplosionFlash", "components": [
        {"type": "SpriteRenderer", "sprite": "explosion", "size": [2.6, 2.6], "color": "#ffffff", "sortingOrder": 40},
        {"type": "ExplosionEffect", "lifetime": 0.45, "startScale": 0.4, "endScale": 1.2}]}


# ------------------------------------------------------------------------------------------ the rest

def enemy_template(faces_right):
    sx = 1 if faces_right else -1
    return {
        "name": "EnemyRight" if faces_right else "Enemy", "tag": "Enemy", "layer": "Enemy", "scale": [sx, 1],
        "components": [
            {"type": "SkeletonAnimation", "skeletonData": "skeletons/enemy", "animationName": "idle"},
            {"type": "SkeletonRenderer"},
            {"type": "BoxCollider", "size": [0.8, 1.8], "offset": [0, 0.9]},
            {"type": "Ragdoll2D", "rootMass": 8, "rotationLimit": 25, "massFalloffFactor": 0.3,
             "colliderLayer": "Ragdoll", "stopBoneNames": ["Gun"]},
            {"type": "Enemy1", "bloodTemplate": "templates/effects/Blood",
             "enemyBulletTemplate": "templates/bullets/EnemyBullet"}],
        "children": [
            {"name": "HeadShot", "layer": "HitZone", "position": [0, 1.55],
             "components": [{"type": "BoxCollider", "isTrigger": True, "size": [0.5, 0.5]},
                            {"type": "HeadShotCheck"}]},
            {"name": "BodyShot", "layer": "HitZone", "position": [0, 0.85],
             "components": [{"type": "BoxCollider", "isTrigger": True, "size": [0.7, 1.1]},
                            {"type": "BodyShotCheck"}]}]}


# Player bullet speed, world units per game second: fast enough to look like a shot even in slow motion
# (9 units of real-time travel per second), slow enough for the continuous collision to be cheap.
PLAYER_BULLET_SPEED = 30.0
# Enemy bullets are slower than the player's so a shot back reads as a threat on its way.
ENEMY_BULLET_SPEED = 9.0


def player_bullet_template():
    """Tag Bullet (hit zones test for it); a weightless dynamic body keeps the velocity PlayerBullet sets; the
    trail is a short line behind it along its own x axis, which the bullet keeps turned to its heading."""
    return {
        "name": "PlayerBullet", "tag": "Bullet", "layer": "PlayerBullet",
        "components": [
            {"type": "RigidBody", "gravityScale": 0, "fixedRotation": True, "continuous": True},
            {"type": "CircleCollider", "radius": 0.04, "friction": 0, "bounciness": 1, "density": 0.5},
            {"type": "PlayerBullet", "throwForce": PLAYER_BULLET_SPEED, "attackDamage": 5},
            {"type": "PolylineRenderer", "useWorldSpace": False, "points": [[-0.9, 0], [0, 0]], "width": 0.05,
             "color": "#ffe8a060", "sortingOrder": 44},
            {"type": "SpriteRenderer", "sprite": "bulletPlayer", "size": [0.32, 0.12], "sortingOrder": 45}]}


def enemy_bullet_template():
    """Flies along its own x axis; its look-ahead sees only the player's layer."""
    return {
        "name": "EnemyBullet",
        "components": [
            {"type": "EnemyBullet", "throwForce": ENEMY_BULLET_SPEED, "collideLayer": ["Player"]},
            {"type": "PolylineRenderer", "useWorldSpace": False, "points": [[-0.7, 0], [0, 0]], "width": 0.06,
             "color": "#7ef9ff55", "sortingOrder": 44},
            {"type": "SpriteRenderer", "sprite": "bulletEnemy", "size": [0.34, 0.14], "sortingOrder": 45}]}


def blood_template():
    """A brief burst: drops thrown out of the wound that fall and settle on the ground (they meet nothing
    else), gone with the enemy 3 s after the kill."""
    rng = random.Random(7)
    drops = []
    for i in range(7):
        a = math.radians(rng.uniform(20, 160))
        speed = rng.uniform(1.5, 3.5)
        size = r(rng.uniform(0.08, 0.18))
        drops.append({"name": "Drop%d" % i, "layer": "DisableCollision", "components": [
            {"type": "RigidBody", "gravityScale": 1, "velocity": [r(math.cos(a) * speed), r(math.sin(a) * speed)]},
            {"type": "CircleCollider", "radius": r(size / 2), "friction": 1},
            {"type": "SpriteRenderer", "sprite": "blood", "size": [size, size], "sortingOrder": 30}]})
    return {"name": "Blood", "components": [
        {"type": "SpriteRenderer", "sprite": "blood", "size": [0.45, 0.45], "color": "#ffffffc0",
         "sortingOrder": 29}], "children": drops}


def bullet_icon_template():
    """One icon of the ammunition strip: the empty casing, with the bullet on top while it is loaded."""
    return {"name": "BulletIcon", "components": [
        {"type": "SpriteWidget", "sprite": "bulletIconEmpty", "size": [26, 56]},
        {"type": "BulletUI", "bulletAvailableUI": "full"}],
        "children": [{"name": "Full", "id": "full", "components": [
            {"type": "SpriteWidget", "sprite": "bulletIcon", "size": [26, 56]}]}]}


# Hit points of every world's boss: four hits of the player's 5-damage bullets.
BOSS_HP = 20


def boss_template():
    return {
        "name": "Boss", "tag": "Enemy", "layer": "Enemy", "scale": [-1.5, 1.5],
        "components": [
            {"type": "SkeletonAnimation", "skeletonData": "skeletons/boss", "animationName": "idle"},
            {"type": "SkeletonRenderer", "outlineWidth": 0.04},
            {"type": "BoxCollider", "size": [0.9, 1.9], "offset": [0, 0.95]},
            {"type": "Ragdoll2D", "rootMass": 20, "rotationLimit": 25, "massFalloffFactor": 0.3,
             "colliderLayer": "Ragdoll", "stopBoneNames": ["Gun"]},
            {"type": "Boss", "totalHP": BOSS_HP, "bloodTemplate": "templates/effects/Blood",
             "enemyBulletTemplate": "templates/bullets/EnemyBullet"}],
        "children": [
            {"name": "HeadShot", "layer": "HitZone", "position": [0, 1.6],
             "components": [{"type": "BoxCollider", "isTrigger": True, "size": [0.55, 0.55]},
                            {"type": "HeadShotCheck"}]},
            {"name": "BodyShot", "layer": "HitZone", "position": [0, 0.9],
             "components": [{"type": "BoxCollider", "isTrigger": True, "size": [0.8, 1.2]},
                            {"type": "BodyShotCheck"}]}]}


def backdrop(world_index, variant, layers):
    rng = random.Random(world_index * 10 + variant)
    out = []
    for i, (shape, colour, parallax, baseline, amplitude, wavelength) in enumerate(layers):
        out.append({"shape": shape, "color": colour, "parallax": parallax, "baseline": baseline,
                    "amplitude": r(amplitude * (0.85 + 0.3 * variant)), "wavelength": wavelength,
                    "seed": rng.randrange(1, 1000)})
    sun = world_index not in (3, 6, 8)  # the night and neon skies have no sun
    return {"name": "W%d Backdrop %d" % (world_index + 1, variant + 1), "position": [0, 0, 8],
            "components": [{"type": "ParallaxBackground", "sky": False, "sun": sun,
                            "sunPosition": [-4.0 + 7.5 * variant, 2.6], "sunRadius": 0.8, "layers": out}]}


def write(path, data):
    full = os.path.join(HERE, path + ".json")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def reach_warnings(before, after):
    """Enemies of one segment within reach when the player ends a shooting stretch in its neighbour: every
    segment of `before` may be followed by every segment of `after`."""
    warnings = []

    def covered(seg, enemies, dx):
        for node in seg.nodes:
            if node["action"] != "END_SHOOT":
                continue
            i = seg.nodes.index(node)
            prev = seg.nodes[i - 1] if i else node
            facing = 1 if node["x"] >= prev["x"] else -1
            box = phase_model.reach_box(node["x"], node["y"], facing)
            for x, y, _, _ in enemies:
                if phase_model.overlaps(box, (x + dx - 0.4, y, x + dx + 0.4, y + 1.8)):
                    yield node["id"], x, y

    for a in before:
        for b in after:
            ex, ey = a.end_point
            shifted_b = [(x, y + ey, f, k) for x, y, f, k in b.enemies]
            shifted_a = [(x, y - ey, f, k) for x, y, f, k in a.enemies]
            for node, x, y in covered(a, shifted_b, ex):
                warnings.append("%s enemy at (%g, %g) is within reach of %s/%s" % (b.name, x, y - ey, a.name, node))
            for node, x, y in covered(b, shifted_a, -ex):
                warnings.append("%s enemy at (%g, %g) is within reach of %s/%s" % (a.name, x, y + ey, b.name, node))
    return warnings


def scene_mismatches(scene):
    """The scene values the stretch model copies, where the scene has since changed."""
    found = {}

    def visit(entities):
        for e in entities:
            for c in e.get("components", []):
                if e.get("name") == "EnemyInRange" and c.get("type") == "BoxCollider":
                    found["reach"] = (tuple(c.get("offset", [0, 0])), tuple(c.get("size", [1, 1])))
                if c.get("type") == "PlayerController":
                    found["speed"] = c.get("playerSpeed")
            if e.get("name") == "AimRotation":
                found["pivot"] = tuple(e.get("position", [0, 0])[:2])
            visit(e.get("children", []))

    visit(scene.get("entities", []))
    expected = {"reach": (phase_model.REACH_OFFSET, phase_model.REACH_SIZE), "speed": PLAYER_SPEED,
                "pivot": AIM_PIVOT}
    return ["the scene's %s is %s, the stretch model assumes %s: update generate.py" % (k, found.get(k), v)
            for k, v in expected.items() if found.get(k) != v]


def tuned_segment(seg):
    warnings = seg.tune_sweeps()
    return seg, warnings


def main():
    warnings = []
    lists = {}
    segments = []  # (path, Segment) to tune and write
    magazine = 0
    write("enemies/Enemy", enemy_template(False))
    write("enemies/EnemyRight", enemy_template(True))
    write("enemies/Boss", boss_template())
    write("hazards/Blast", blast_template())
    write("effects/Explosion", explosion_effect_template())
    write("bullets/PlayerBullet", player_bullet_template())
    write("bullets/EnemyBullet", enemy_bullet_template())
    write("effects/Blood", blood_template())
    write("ui/BulletIcon", bullet_icon_template())
    for w, (name, tint, layers) in enumerate(WORLDS):
        d = w
        p = {"d": d, "step": [0, 0.8, 0, 1.0, 0.6, 0, 1.2, 0.8, 0, 1.0][w],
             "land": [0, 0.8, -0.8, 1.2, -1.0, 0.6, -1.2, 1.4, -0.6, 1.0][w]}
        folder = "world%d" % (w + 1)

        def make(kind, builder):
            seg = Segment("W%d %s" % (w + 1, kind), tint)
            builder(seg, p)
            segments.append((folder + "/" + kind, seg))
            return "templates/" + folder + "/" + kind

        first = len(segments)
        start = make("Start", build_start)
        end = make("End", build_end)
        # Every world has all six kinds of middle (so every movement and both enemy facings turn up in each),
        # built with the world's own heights, gaps and enemy count, listed in a world-specific order.
        rng = random.Random(100 + w)
        kinds = list(MIDDLES)
        rng.shuffle(kinds)
        middles = [make(kind, builder) for kind, builder in kinds]
        world_segments = [seg for _, seg in segments[first:]]
        # The magazine reloads only once empty, so it must hold the shots of the hungriest level: the end
        # and two middles (the same one may come twice), one shot per enemy or hazard, and one to miss with.
        middle_shots = sorted(seg.shots_needed() for seg in world_segments[2:])
        magazine = max(magazine, world_segments[1].shots_needed() + 2 * middle_shots[-1] + 1)
        warnings.extend(reach_warnings(world_segments[:1] + world_segments[2:], world_segments[1:]))
        bosses = [make("BossYard", build_boss_yard), make("BossBalcony", build_boss_balcony)]
        decorations = []
        for v in range(2):
            write(folder + "/Backdrop%d" % (v + 1), backdrop(w, v, layers))
            decorations.append("templates/" + folder + "/Backdrop%d" % (v + 1))
        n = str(w + 1)
        lists["world" + n + "Templates"] = [start, end] + middles
        lists["bossWorld" + n + "Templates"] = bosses
        lists["world" + n + "BackgroundTemplates"] = decorations
    # Tuning plays every stretch many times over: one segment per process.
    with Pool() as pool:
        tuned = pool.map(tuned_segment, [seg for _, seg in segments], chunksize=1)
    for (path, _), (seg, seg_warnings) in zip(segments, tuned):
        warnings.extend(seg_warnings)
        write(path, seg.json())
    lists["bgList"] = ["Background %d" % (w + 1) for w in range(len(WORLDS))]
    lists["worldTemplates"] = lists["world1Templates"]
    lists["bossWorldTemplates"] = lists["bossWorld1Templates"]
    lists["enemyTemplates"] = ["templates/enemies/Enemy"]
    lists["enemyFaceRightTemplates"] = ["templates/enemies/EnemyRight"]
    lists["bossTemplates"] = ["templates/enemies/Boss"]
    lists["totalBullet"] = magazine

    if os.path.exists(SCENE):
        with open(SCENE) as f:
            scene = json.load(f)
        warnings.extend(scene_mismatches(scene))
        for e in scene["entities"]:
            for c in e.get("components", []):
                if c.get("type") == "GameController":
                    c.update(lists)
        with open(SCENE, "w") as f:
            json.dump(scene, f, indent=1)
            f.write("\n")
    else:
        warnings.append("no scene at %s: the lists were not written into it" % SCENE)
    for line in warnings:
        print("warning:", line)


if __name__ == "__main__":
    main()
