#!/usr/bin/env python3
"""Writes the level templates of this folder: for each of the ten worlds a start segment, an end segment,
nine middle segments, two boss arenas and two backdrops, plus the enemy, boss, bullet, hazard, effect and
ammunition-icon templates; and the scene controller's lists of them with the magazine size, as the part of
its component that the scene includes (../scenes/MainGame/Course.json). Each file is written whole.

    python3 content/templates/generate.py --sweeptune TOOL [--out DIR] [--jobs N]

DIR is the content folder to write into (this one's parent by default). Change the generator and run it
again (scripts/generate-content runs every generator); do not edit its output by hand.

This script only lays the segments out. Segment rules the game relies on: the root is tagged NodeContainer
and lists its nodes in visiting order; its origin is the ground at the seam with the previous segment and
its end point the ground at the seam with the next; the first node sits 0.6 after the origin and the last
0.6 before the end point, both on a RUN leg, so segments chain in any order. Everything lies at depth 0.
Boss arenas end in repeat nodes.

The aim sweep of every shooting stretch (START_SHOOT to where the aiming ends) is chosen by TOOL, the C++
sweeptune, which plays the laid-out segments in the real game with its built-in player; its actionTime is
the stretch's length as the game runs it. So the rules of play live in the game alone.
"""
import argparse
import json
import math
import os
import random
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# Arrow speed, world units per game second: an arrow lives 0.5 s, so it reaches 12 units, past any row.
ARROW_SPEED = 24.0
# Height of a beam's underside above the ground the runner slides on, world units: clear of a sliding
# runner's head (under 1 m, the spikiest hair included) by a gap that shows, far below a running one's (1.7 m).
SLIDE_BEAM_BOTTOM = 1.25

WORLDS = [
    # name, backdrop layers (shape, colour, parallax, baseline, amplitude, wavelength)
    ("Meadow", [("MOUNTAINS", "#b7cde3", 0.15, -1.4, 3.2, 5.5), ("HILLS", "#8fc79a", 0.4, -3.0, 1.6, 8),
                ("TREES", "#4e9a6a", 0.65, -3.6, 1.2, 2.2)]),
    ("Dunes", [("HILLS", "#f6c177", 0.12, -1.6, 1.6, 12), ("HILLS", "#e9a04f", 0.35, -2.8, 1.2, 10),
               ("HILLS", "#cf7f3a", 0.6, -3.8, 0.8, 7)]),
    ("Glacier", [("MOUNTAINS", "#dcebf7", 0.12, -0.8, 3.8, 4.5), ("MOUNTAINS", "#a9cbe8", 0.35, -2.4, 2.4, 3.5),
                 ("TREES", "#4f7d99", 0.65, -3.8, 1.0, 1.8)]),
    ("Dusk City", [("CITY", "#7a3b6e", 0.15, -1.6, 3.4, 1.6), ("CITY", "#4b2048", 0.4, -2.8, 2.4, 1.2),
                   ("CITY", "#2a1030", 0.7, -4.0, 1.2, 2.0)]),
    ("Jungle", [("HILLS", "#7cc4a4", 0.15, -1.2, 2.8, 6), ("TREES", "#3f8f6a", 0.4, -2.6, 2.4, 1.6),
                ("TREES", "#1f5c41", 0.7, -3.6, 1.8, 1.2)]),
    ("Harbour", [("CITY", "#9fb4c8", 0.12, -1.4, 1.6, 2.2), ("HILLS", "#3d7ea6", 0.3, -3.2, 0.15, 3),
                 ("HILLS", "#2a5f85", 0.55, -3.9, 0.2, 2.2)]),
    ("Neon", [("CITY", "#3a0f5c", 0.12, -1.2, 4.0, 1.3), ("CITY", "#250a40", 0.4, -2.6, 3.0, 1.0),
              ("CITY", "#12051f", 0.7, -3.8, 1.8, 0.9)]),
    ("Volcano", [("MOUNTAINS", "#4a1a14", 0.12, -1.0, 4.2, 7), ("MOUNTAINS", "#2e100d", 0.4, -2.8, 2.6, 4),
                 ("HILLS", "#1a0807", 0.7, -3.9, 1.0, 5)]),
    ("Crystal Night", [("MOUNTAINS", "#1d3b5a", 0.12, -1.0, 3.4, 3.2), ("MOUNTAINS", "#12284a", 0.4, -2.6, 2.2, 2.4),
                       ("HILLS", "#081528", 0.7, -3.8, 1.0, 4)]),
    ("Sky Keep", [("CITY", "#c7b8ea", 0.12, -1.8, 2.6, 3.0), ("HILLS", "#ffffff", 0.35, -3.0, 0.7, 3.5),
                  ("HILLS", "#f3e8ff", 0.6, -3.9, 0.6, 2.6)]),
]


# Each world's look beyond its backdrop: the material of every solid block (a repeated fill picture and a
# strip along its top) and the props that stand about on its ground, as (sprite, width, height[, tint]).
LOOKS = [
    {"fill": "fillMeadow", "top": "topMeadow", "props": [("propTree", 1.6, 2.1), ("propFlowers", 1.0, 0.62)]},
    {"fill": "fillSand", "top": "topSand", "props": [("propCactus", 0.7, 1.6), ("propRock", 1.1, 0.64, "#f3cf96")]},
    {"fill": "fillIce", "top": "topSnow", "props": [("propPine", 1.2, 1.9), ("propSnowman", 0.8, 1.2)]},
    {"fill": "fillBrick", "top": "topCurb", "props": [("propLamp", 0.5, 2.4), ("propHydrant", 0.45, 0.6)]},
    {"fill": "fillMoss", "top": "topLeaves", "props": [("propPalm", 1.8, 2.6), ("propFern", 1.2, 0.8)]},
    {"fill": "fillPlanks", "top": "topDeck", "props": [("propBarrel", 0.6, 0.75), ("propBollard", 0.5, 0.66),
                                                       ("propLamp", 0.5, 2.4)]},
    {"fill": "fillPanel", "top": "topNeon", "props": [("propNeonSign", 1.4, 1.2), ("propPipe", 0.5, 2.0)]},
    {"fill": "fillBasalt", "top": "topBasalt", "props": [("propVent", 1.1, 1.3), ("propRock", 1.0, 0.58, "#6e5a60")]},
    {"fill": "fillCrystal", "top": "topCrystal", "props": [("propCrystal", 0.9, 1.3), ("propCrystal", 0.6, 0.85)]},
    {"fill": "fillCastle", "top": "topCastle", "props": [("propBanner", 0.6, 2.4), ("propTorch", 0.4, 1.0)]},
]
# World units of one repeat of a block's fill picture, and the height and repeat of the strip on its top.
FILL_TILE = 0.8
TOP_HEIGHT = 0.36
TOP_TILE = 0.8
# Props keep this far (world units, along x) from enemies, hazards, switches, crates, mirrors and lifts, so
# that nothing a player must read stands behind a tree.
PROP_CLEARANCE = 1.4


# How quick a person must be for each world's shooting stretches, real seconds from the sight coming onto
# a target to the tap: of the sweeps the built-in player wins, sweeptune takes first one that a person who
# takes PACES[w][0] wins and one who takes PACES[w][1] loses (0: no such need). People take about 0.25 s
# (0.1 to 0.5). The worlds' shapes are not equally hard at the same pace, so each pace is set by measuring
# (scripts/human-curve) for a win rate that falls gently from the first world to the last.
PACES = [(0.50, 0), (0.48, 0.55), (0.36, 0.42), (0.44, 0.51), (0.42, 0.49), (0.44, 0.51), (0.43, 0.50),
         (0.30, 0.36), (0.38, 0.45), (0.32, 0.38)]


def r(v):
    return round(v, 3)


class Segment:
    """One segment template being built: ground, props, hazards, nodes and markers."""

    def __init__(self, name, look):
        self.name = name
        self.look = look
        self.children = []
        self.nodes = []  # dicts: id, x, y, anim, action, fields
        self.enemies = []  # (x, y, facesRight, isBoss)
        self.end_point = None
        self.victims = set()  # (x, y) of enemies a hazard kills: the player shoots the hazard instead
        self.gas_boxes = []  # (x, y) of each box's foot
        self.levers = []  # (x, y) of each switch's lever
        self.blocks = []  # (x0, y0, x1, y1) around every solid block and beam: props stand clear of them
        self.grounds = []  # (x0, x1, top) of each stretch of ground, where props may stand
        self.busy = []  # x of everything a player must read (enemies, hazards, crates, mirrors, lifts)

    # ---- geometry (positions are of the segment's local space, y the top surface) ----
    def _block(self, name, cx, cy, w, h, rotation=0.0, sprite=None, order=0, solid=True, color="#ffffff"):
        """A box centred at (cx, cy); without a `sprite` it is made of the world's material: the fill
        repeated over it and, on a solid one, the top strip along its upper edge."""
        renderer = {"type": "SpriteRenderer", "sprite": sprite or self.look["fill"], "size": [r(w), r(h)],
                    "color": color, "sortingOrder": order}
        if sprite is None:
            renderer["tile"] = [FILL_TILE, FILL_TILE]
        e = {"name": name, "position": [r(cx), r(cy)], "components": [renderer]}
        if rotation:
            e["rotation"] = r(rotation)
        if solid:
            e["components"].append({"type": "BoxCollider", "size": [r(w), r(h)]})
            half = math.hypot(w, h) / 2 if rotation else None
            self.blocks.append((cx - half, cy - half, cx + half, cy + half) if half else
                               (cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2))
            if sprite is None:
                e["children"] = [{"name": "Top", "position": [0, r(h / 2 - TOP_HEIGHT / 2)], "components": [
                    {"type": "SpriteRenderer", "sprite": self.look["top"], "size": [r(w), TOP_HEIGHT],
                     "tile": [TOP_TILE, 0], "color": "#ffffff", "sortingOrder": order + 1}]}]
        self.children.append(e)

    def ground(self, x0, x1, top, depth=7.0):
        """Solid ground from x0 to x1 whose surface is at `top`, reaching `depth` below it."""
        self._block("Ground", (x0 + x1) / 2, top - depth / 2, x1 - x0, depth)
        self.grounds.append((x0, x1, top))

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
        self.busy.append(x)
        self._block("Crate", x, y + size / 2, size, size, sprite="crate", order=1, solid=True, color="#ffffff")

    def mirror(self, x0, y0, x1, y1, thick=0.22):
        """A reflective plate from (x0, y0) to (x1, y1): bullets and the aim line bounce off it."""
        a = math.atan2(y1 - y0, x1 - x0)
        self.busy += [x0, x1]
        e = {"name": "Mirror", "tag": "ReflectObjects", "layer": "Reflect",
             "position": [r((x0 + x1) / 2), r((y0 + y1) / 2)], "rotation": r(math.degrees(a)),
             "components": [
                 {"type": "SpriteRenderer", "sprite": "reflector", "size": [r(math.hypot(x1 - x0, y1 - y0)), thick],
                  "color": "#ffffff", "sortingOrder": 3},
                 {"type": "BoxCollider", "size": [r(math.hypot(x1 - x0, y1 - y0)), thick]}]}
        self.children.append(e)

    def lift(self, x, y0, y1):
        """A lift shaft: two rails and the car at the top, where the ride ends."""
        self.busy.append(x)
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
        self.busy.append(x)
        self.children.append({"name": "GasBox", "tag": "GasBox", "layer": "Hazard", "position": [r(x), r(y + 0.4)],
                              "components": [
                                  {"type": "SpriteRenderer", "sprite": "gasBox", "size": [0.8, 0.8], "color": "#ffffff",
                                   "sortingOrder": 2},
                                  {"type": "BoxCollider", "isTrigger": True, "size": [0.8, 0.8]},
                                  {"type": "GasBox", "explosionRange": "templates/hazards/Blast",
                                   "effectExplosion": "templates/effects/Explosion"}]})

    def lever(self, x, y, item, ground):
        """A switch on a post standing on `ground`, its lever at (x, y); returns the lever's id."""
        self.levers.append((x, y))
        self.busy.append(x)
        k = len(self.children)
        lever_id = "lever%d" % k
        self._block("SwitchPost", x, (ground + y) / 2, 0.14, y - ground, sprite="white", order=1, solid=False,
                    color="#5a5f73")
        self.children.append({"name": "Switch", "position": [r(x), r(y)], "components": [
            {"type": "SpriteRenderer", "sprite": "leverBase", "size": [0.6, 0.3], "color": "#ffffff", "sortingOrder": 3}],
            "children": [{"name": "Lever", "id": lever_id, "layer": "Hazard", "components": [
                {"type": "BoxCollider", "isTrigger": True, "size": [0.6, 0.9], "offset": [0, 0.35]},
                {"type": "SwitchTrigger", "itemType": item}],
                # The handle's foot sits in the base's hub, where it turns, not above the base.
                "children": [{"name": "Handle", "position": [0, 0.07], "components": [
                    {"type": "SpriteRenderer", "sprite": "lever", "size": [0.16, 0.7], "color": "#ffffff",
                     "sortingOrder": 2}]}]}]})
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
        lever_id = self.lever(lever_x, lever_y, "METAL_BALL", ground)
        self.detector(x, y, 2 * radius + 0.4, 2 * radius + 0.4, lever_id)

    def arrow_gun(self, x, y, lever_x, lever_y, ground):
        """An arrow gun at (x, y) on a stand, shooting towards +x, fired by a switch at (lever_x, lever_y)."""
        k = len(self.children)
        self.busy.append(x)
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
        lever_id = self.lever(lever_x, lever_y, "ARROW_GUN", ground)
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

    def shots_needed(self):
        """Shots that clear the segment: one per enemy no hazard kills, one per hazard."""
        return sum(1 for e in self.enemies if e[:2] not in self.victims) + len(self.levers) + \
            (1 if self.gas_boxes else 0)

    def set_sweep(self, node_name, sweep):
        """Gives the START_SHOOT node named `node_name` the sweep the sweep tool chose for its stretch."""
        for n in self.nodes:
            if "N%s" % n["id"][1:] == node_name:
                for key in ("actionTime", "startDegree", "endDegree"):
                    n["fields"][key] = sweep[key]
                return
        raise KeyError("%s has no node %s" % (self.name, node_name))

    # ---- output ----
    def props(self):
        """The world's props along the ground, behind everything, with no collider and on no layer that a
        shot or the sight meets: a few per stretch of ground, clear of what a player must read and of every
        block above. The same segment always gets the same props."""
        rng = random.Random(self.name)
        busy = self.busy + [x for x, _, _, _ in self.enemies]
        out = []
        for x0, x1, top in self.grounds:
            x = x0 + rng.uniform(0.8, 2.0)
            while x < x1 - 0.8:
                sprite, w, h, *tint = rng.choice(self.look["props"])
                clear = all(abs(x - b) > PROP_CLEARANCE + w / 2 for b in busy)
                # Ground it stands on spans its whole foot, and no block cuts into it.
                clear = clear and x - w / 2 > x0 and x + w / 2 < x1 and not any(
                    bx0 < x + w / 2 and bx1 > x - w / 2 and by0 < top + h and by1 > top + 0.05
                    for bx0, by0, bx1, by1 in self.blocks)
                if clear:
                    out.append({"name": "Prop", "position": [r(x), r(top + h / 2 - 0.04)], "components": [
                        {"type": "SpriteRenderer", "sprite": sprite, "size": [r(w), r(h)],
                         "color": tint[0] if tint else "#ffffff", "sortingOrder": -5}]})
                    x += w + rng.uniform(3.0, 6.0)
                else:
                    x += 0.6
        return out

    def json(self):
        assert self.nodes and self.end_point, self.name
        children = self.props() + list(self.children)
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


# ------------------------------------------------------------------------------------------ segments
# Each builder lays out one kind of segment; `p` holds the world's parameters (difficulty 0..9, heights).

def build_start(seg, p):
    step = p["step"]
    # Every other world opens with a leap over a gap instead of over a crate.
    gap = p["d"] % 2 == 1
    seg.ground(-12, 3.0 if gap else (6.8 if step else 16), 0)
    if gap:
        seg.ground(4.3, 6.8 if step else 16, 0)
    seg.crate(-5, 0, 0.9)
    seg.crate(-4.2, 0, 0.6)
    seg.node(0.6, 0)
    seg.node(2.6, 0, "JUMP", jumpForce=1.1, jumpTime=0.6)
    if not gap:
        seg.crate(3.6, 0, 0.7)
    if step:
        seg.ground(6.8, 16, step)
    seg.node(5.2, 0, "JUMP" if step else "RUN", jumpForce=1.0, jumpTime=0.5)
    seg.node(8.0, step, "SLIDE")
    seg.beam(9.0, 10.8, step + SLIDE_BEAM_BOTTOM)
    seg.node(11.8, step)
    seg.node(15.4, step)
    seg.end(16, step)


def leap_time(enemies):
    """Game seconds of a shooting leap at `enemies` enemies: the gun needs half a second between shots and a
    person a moment to see the sight on each, so a third enemy makes the leap longer."""
    return 1.9 if enemies <= 2 else 2.4


def build_end(seg, p):
    # With a third enemy on the crate, a landing less than a unit above the leap's start hides the enemies'
    # hit zones behind one another for all but a moment of the sweep.
    h = max(1.0, abs(p["land"])) if p["d"] >= 3 else p["land"]
    seg.ground(0, 6, 0)
    seg.node(0.6, 0)
    # A plain leap: during a somersault the gun circles the body, and the last stretch of a level is the
    # one place where a shot that only might land is not good enough.
    seg.node(5.4, 0, "JUMP", "START_SHOOT", jumpForce=2.0, jumpTime=leap_time(3 if p["d"] >= 3 else 2))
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
    seg.node(5.4, 0, "JUMP", "START_SHOOT", jumpForce=2.2, jumpTime=leap_time(3 if p["d"] >= 5 else 2))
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
    seg.beam(3.6, 5.8, SLIDE_BEAM_BOTTOM)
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


def build_stepping_stones(seg, p):
    """Floating stones over a chasm: two short leaps up from stone to stone, then a long one to the far
    bank, shooting at the enemies on it and on a ledge above it."""
    seg.ground(0, 5.0, 0)
    seg.node(0.6, 0)
    seg.node(4.4, 0, "JUMP", jumpForce=1.2, jumpTime=0.6)
    seg.ledge(6.6, 8.2, 0.8)
    seg.node(7.4, 0.8, "JUMP", jumpForce=1.2, jumpTime=0.6)
    seg.ledge(9.8, 11.4, 1.6)
    seg.node(10.6, 1.6, "JUMP", "START_SHOOT", jumpForce=2.0, jumpTime=1.9)
    seg.ground(15.0, 24, 0.4)
    seg.node(16.2, 0.4, "RUN", "END_SHOOT")
    seg.enemy(18.4, 0.4)
    seg.ledge(19.8, 22.2, 3.0)
    seg.enemy(21.0, 3.0)
    seg.node(23.4, 0.4)
    seg.end(24, 0.4)


def build_mirror_court(seg, p):
    """An open court with mirrors hung in the air: a tilted one above the run and a standing one behind the
    enemies, so the sight's bounces cross the open sky."""
    seg.ground(0, 24, 0)
    seg.node(0.6, 0)
    seg.node(2.4, 0, "RUN", "START_SHOOT")
    seg.node(9.0, 0, "RUN", "END_SHOOT")
    seg.mirror(5.6, 5.4, 8.8, 4.6)
    seg.enemy(11.8, 0)
    seg.ledge(13.0, 15.6, 3.2)
    seg.enemy(14.3, 3.2)
    seg.mirror(18.0, 1.4, 18.0, 4.4)
    seg.node(23.4, 0)
    seg.end(24, 0)


def build_heights(seg, p):
    """Three steps up to a lookout twice the tower's height, and a long leap down into a yard of enemies."""
    seg.ground(0, 3.0, 0)
    seg.ground(3.0, 5.0, 1.4)
    seg.ground(5.0, 7.0, 2.8)
    seg.ground(7.0, 9.6, 4.2)
    seg.node(0.6, 0)
    seg.node(2.2, 0, "JUMP", jumpForce=0.9, jumpTime=0.5)
    seg.node(4.0, 1.4, "JUMP", jumpForce=0.9, jumpTime=0.5)
    seg.node(6.0, 2.8, "JUMP", jumpForce=0.9, jumpTime=0.5)
    seg.node(7.8, 4.2)
    seg.node(9.2, 4.2, "JUMPLOOKDOWN", "START_SHOOT", jumpForce=1.2, jumpTime=2.0)
    seg.ground(9.6, 24, -0.6)
    seg.node(15.8, -0.6, "RUN", "END_SHOOT")
    seg.enemy(11.8, -0.6)
    seg.enemy(14.4, -0.6)
    seg.enemy(17.8, -0.6)
    seg.node(23.4, -0.6)
    seg.end(24, -0.6)


MIDDLES = [("Pit", build_pit), ("Slide", build_slide), ("Tower", build_tower), ("Switchback", build_switchback),
           ("Lift", build_lift), ("Ramp", build_ramp), ("GasYard", build_gas_yard), ("BallDrop", build_ball_drop),
           ("ArrowRow", build_arrow_row)]
# Middles that only later worlds have, from the world index given on: so that those worlds are more than the
# first one recoloured.
LATER_MIDDLES = [("SteppingStones", build_stepping_stones, 3), ("MirrorCourt", build_mirror_court, 4),
                 ("Heights", build_heights, 6)]


def blast_template():
    """The blast area a gas box leaves half a unit below itself: kills enemies and lights boxes within it."""
    return {"name": "Blast", "layer": "Hazard", "components": [
        {"type": "CircleCollider", "isTrigger": True, "radius": 1.3},
        {"type": "Explosion"}]}


def explosion_effect_template():
    """The visual blast: a starburst that swells and fades, a white-yellow flash over most of the view for a
    sixth of a second (drawn over the world, under the screens), and a shake of the view."""
    return {"name": "ExplosionFlash", "components": [
        {"type": "SpriteRenderer", "sprite": "explosion", "size": [2.6, 2.6], "color": "#ffffff", "sortingOrder": 40},
        {"type": "ExplosionEffect", "lifetime": 0.45, "startScale": 0.4, "endScale": 1.2, "flash": "flash",
         "flashSeconds": 0.16, "flashGrowth": 1.3, "shakeStrength": 0.3, "shakeSeconds": 0.35}],
        "children": [{"name": "Flash", "id": "flash", "components": [
            {"type": "SpriteRenderer", "sprite": "flash", "size": [12, 12], "color": "#fff4ccff",
             "sortingOrder": 60}]}]}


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
    """Flies along its own x axis; its look-ahead sees only the player's layer. A bright red tracer and a
    white-hot head, so that a shot at the player reads at a glance against every sky."""
    return {
        "name": "EnemyBullet",
        "components": [
            {"type": "EnemyBullet", "throwForce": ENEMY_BULLET_SPEED, "collideLayer": ["Player"]},
            {"type": "PolylineRenderer", "useWorldSpace": False, "points": [[-1.5, 0], [0, 0]], "width": 0.12,
             "color": "#ff3b30cc", "sortingOrder": 44},
            {"type": "SpriteRenderer", "sprite": "bulletEnemy", "size": [0.42, 0.42], "sortingOrder": 45}]}


def blood_template():
    """A brief burst: drops thrown out of the wound that fall and settle on the ground (they meet nothing
    else), gone with the enemy 3 s after the kill."""
    rng = random.Random(7)
    drops = []
    # Enough drops, big and fast enough, that a kill reads at a glance on a phone: a burst, not a dribble.
    for i in range(16):
        a = math.radians(rng.uniform(10, 170))
        speed = rng.uniform(2.0, 5.0)
        size = r(rng.uniform(0.12, 0.28))
        drops.append({"name": "Drop%d" % i, "layer": "DisableCollision", "components": [
            {"type": "RigidBody", "gravityScale": 1, "velocity": [r(math.cos(a) * speed), r(math.sin(a) * speed)]},
            {"type": "CircleCollider", "radius": r(size / 2), "friction": 1},
            {"type": "SpriteRenderer", "sprite": "blood", "size": [size, size], "sortingOrder": 30}]})
    return {"name": "Blood", "components": [
        {"type": "SpriteRenderer", "sprite": "blood", "size": [0.8, 0.8], "color": "#ffffffd0",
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


def write(root, path, data):
    full = os.path.join(root, path + ".json")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def course():
    """Every template this script makes, by path, the segments among them, and the scene controller's part:
    its lists of segments, arenas, decorations and characters, and the magazine size."""
    files = {
        "enemies/Enemy": enemy_template(False), "enemies/EnemyRight": enemy_template(True),
        "enemies/Boss": boss_template(), "hazards/Blast": blast_template(),
        "effects/Explosion": explosion_effect_template(), "bullets/PlayerBullet": player_bullet_template(),
        "bullets/EnemyBullet": enemy_bullet_template(), "effects/Blood": blood_template(),
        "ui/BulletIcon": bullet_icon_template(),
    }
    segments = {}  # path -> Segment
    lists = {}
    magazine = 0
    for w, (name, layers) in enumerate(WORLDS):
        d = w
        p = {"d": d, "step": [0, 0.8, 0, 1.0, 0.6, 0, 1.2, 0.8, 0, 1.0][w],
             "land": [0, 0.8, -0.8, 1.2, -1.0, 0.6, -1.2, 1.4, -0.6, 1.0][w]}
        folder = "world%d" % (w + 1)

        def make(kind, builder):
            seg = Segment("W%d %s" % (w + 1, kind), LOOKS[w])
            builder(seg, p)
            segments[folder + "/" + kind] = seg
            return seg

        start, end = make("Start", build_start), make("End", build_end)
        # Every world has all nine kinds of middle (so every movement and both enemy facings turn up in each),
        # built with the world's own heights, gaps and enemy count, later worlds some kinds of their own too,
        # listed in a world-specific order.
        rng = random.Random(100 + w)
        kinds = list(MIDDLES) + [(kind, builder) for kind, builder, first in LATER_MIDDLES if w >= first]
        rng.shuffle(kinds)
        middles = [(kind, make(kind, builder)) for kind, builder in kinds]
        # The magazine reloads only once empty, so it must hold the shots of the hungriest level: the end
        # and two middles (the same one may come twice), one shot per enemy or hazard, and one to miss with.
        middle_shots = max(seg.shots_needed() for _, seg in middles)
        magazine = max(magazine, end.shots_needed() + 2 * middle_shots + 1)
        make("BossYard", build_boss_yard)
        make("BossBalcony", build_boss_balcony)
        for v in range(2):
            files[folder + "/Backdrop%d" % (v + 1)] = backdrop(w, v, layers)
        n = str(w + 1)
        lists["world" + n + "Templates"] = ["templates/%s/%s" % (folder, kind)
                                            for kind in ["Start", "End"] + [k for k, _ in middles]]
        lists["bossWorld" + n + "Templates"] = ["templates/%s/BossYard" % folder, "templates/%s/BossBalcony" % folder]
        lists["world" + n + "BackgroundTemplates"] = ["templates/%s/Backdrop%d" % (folder, v + 1) for v in range(2)]
    lists["bgList"] = ["Background %d" % (w + 1) for w in range(len(WORLDS))]
    lists["worldTemplates"] = lists["world1Templates"]
    lists["bossWorldTemplates"] = lists["bossWorld1Templates"]
    lists["enemyTemplates"] = ["templates/enemies/Enemy"]
    lists["enemyFaceRightTemplates"] = ["templates/enemies/EnemyRight"]
    lists["bossTemplates"] = ["templates/enemies/Boss"]
    lists["totalBullet"] = magazine
    return files, segments, lists


def choose_sweeps(tool, jobs, out, files, segments, lists):
    """Lays everything out in a scratch folder before the content and has the sweep tool play it; returns the
    tool's answer (sweeps by template and node, and its warnings)."""
    with tempfile.TemporaryDirectory(prefix="slowshot-layout-") as draft:
        for path, data in files.items():
            write(os.path.join(draft, "templates"), path, data)
        for path, seg in segments.items():
            write(os.path.join(draft, "templates"), path, seg.json())
        write(draft, "scenes/MainGame/Course", lists)
        answer = os.path.join(draft, "sweeps.json")
        roots = [draft, out, os.path.join(HERE, "..")]
        command = [tool, "--out", answer, "--jobs", str(jobs)] + [arg for root in roots for arg in ("--root", root)]
        for w, (allowed, beaten) in enumerate(PACES):
            command += ["--pace", "%d:%g:%g" % (w + 1, allowed, beaten)]
        if subprocess.run(command).returncode != 0:
            sys.exit("generate.py: %s failed; nothing was written" % tool)
        with open(answer) as f:
            return json.load(f)


def main():
    parser = argparse.ArgumentParser(description="Writes the level templates and the scene controller's lists.")
    parser.add_argument("--out", default=os.path.join(HERE, ".."), help="the content folder to write into")
    parser.add_argument("--sweeptune", required=True, help="the sweep tool (build/release/tools/sweeps/sweeptune)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1, help="plays side by side")
    args = parser.parse_args()
    files, segments, lists = course()
    answer = choose_sweeps(args.sweeptune, args.jobs, args.out, files, segments, lists)
    for path, nodes in answer["sweeps"].items():
        seg = segments.get(path[len("templates/"):])
        if seg is None:
            sys.exit("generate.py: %s answered for %s, which this script does not make" % (args.sweeptune, path))
        for node, sweep in nodes.items():
            seg.set_sweep(node, sweep)
    out = os.path.join(args.out, "templates")
    for path, data in files.items():
        write(out, path, data)
    for path, seg in segments.items():
        write(out, path, seg.json())
    write(args.out, "scenes/MainGame/Course", lists)
    for line in answer["warnings"]:
        print("warning:", line)


if __name__ == "__main__":
    main()
