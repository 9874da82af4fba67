#!/usr/bin/env python3
"""Writes the skeleton files of this folder: the ten playable characters (player0..player9), the enemy
and the boss. Bones are placed here in skeleton space (metres, y up, the character facing +x) and written
with the local setup values the format wants; run it again after changing anything below (scripts/
generate-content runs every generator); do not edit its output by hand.

    python3 content/skeletons/generate.py [--out DIR]

DIR is the content folder to write into (this one's parent by default).
"""
import argparse
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
# Where the files go: skeletons/ of the content folder given on the command line.
OUT = HERE


def rot(dx, dy, deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return dx * c - dy * s, dx * s + dy * c


class Skeleton:
    def __init__(self):
        self.bones = []
        self.world = {}  # name -> (x, y, rotation) in skeleton space
        self.slots = []
        self.ik = []
        self.animations = {}

    def bone(self, name, parent, x, y, rotation, length=0.0):
        """A bone whose origin is at (x, y) in skeleton space, its x axis at `rotation` degrees."""
        b = {"name": name}
        if parent:
            px, py, pr = self.world[parent]
            lx, ly = rot(x - px, y - py, -pr)
            b.update({"parent": parent, "x": round(lx, 4), "y": round(ly, 4), "rotation": round(rotation - pr, 3)})
        elif rotation:
            b["rotation"] = rotation
        if length:
            b["length"] = length
        self.bones.append(b)
        self.world[name] = (x, y, rotation)
        return (x + length * math.cos(math.radians(rotation)), y + length * math.sin(math.radians(rotation)))

    def chain(self, upper, lower, parent, start, target, l1, l2, bend):
        """Two bones from `start` reaching `target` as the two-bone IK will solve them; returns the tip."""
        dx, dy = target[0] - start[0], target[1] - start[1]
        d = math.hypot(dx, dy)
        c = max(-1.0, min(1.0, (d * d - l1 * l1 - l2 * l2) / (2 * l1 * l2)))
        t2 = math.acos(c) * bend
        t1 = math.atan2(dy, dx) - math.atan2(l2 * math.sin(t2), l1 + l2 * math.cos(t2))
        elbow = self.bone(upper, parent, start[0], start[1], math.degrees(t1), l1)
        return self.bone(lower, upper, elbow[0], elbow[1], math.degrees(t1 + t2), l2)

    def slot(self, name, bone, color, **attachment):
        self.slots.append({"name": name, "bone": bone, "color": color, "attachment": attachment})

    def parent_rotation(self, bone):
        for b in self.bones:
            if b["name"] == bone:
                return self.world[b["parent"]][2] if "parent" in b else 0.0
        raise KeyError(bone)

    def anim(self, name, duration, tracks):
        """tracks: bone -> {"rotate": [(t, deg)], "translate": [(t, dx, dy)] in skeleton-space offsets,
        "scale": [(t, sx, sy)]}; a key may end with a curve ("stepped" or [c1x, c1y, c2x, c2y])."""
        bones = {}
        for bone, props in tracks.items():
            out = {}
            pr = self.parent_rotation(bone)
            for prop, keys in props.items():
                lst = []
                for k in keys:
                    key = {"time": k[0]}
                    rest = list(k[1:])
                    curve = None
                    if rest and isinstance(rest[-1], (str, list)):
                        curve = rest.pop()
                    if prop == "rotate":
                        key["angle"] = rest[0]
                    elif prop == "translate":
                        lx, ly = rot(rest[0], rest[1], -pr)
                        key["x"], key["y"] = round(lx, 4), round(ly, 4)
                    else:
                        key["x"], key["y"] = rest[0], rest[1]
                    if curve is not None:
                        key["curve"] = curve
                    lst.append(key)
                out[prop] = lst
            bones[bone] = out
        self.animations[name] = {"duration": duration, "bones": bones}

    def write(self, path, about):
        data = {"_about": about, "bones": self.bones, "slots": self.slots, "ik": self.ik, "animations": self.animations}
        os.makedirs(OUT, exist_ok=True)
        with open(os.path.join(OUT, path), "w") as f:
            json.dump(data, f, indent=1)
            f.write("\n")


EASE = [0.42, 0, 0.58, 1]  # ease in and out


def humanoid(s, p, height=1.0, gun=True):
    """Bones and slots of a person facing +x; `p` is the palette and look, `height` scales everything."""
    h = height
    hip = s.bone("root", None, 0, 0, 90, 0.8 * h)
    s.bone("pelvis", "root", hip[0], hip[1], 0)
    neck = s.bone("torso", "pelvis", 0, 0.8 * h, 90, 0.5 * h)
    s.bone("head", "torso", neck[0], neck[1], 0, 0.25 * h)
    s.bone("face", "pelvis", 0.6 * h, neck[1], 0)
    shoulder = (0.0, 1.25 * h)
    # Back arm: animated by rotation.
    back = s.bone("upperArm1", "torso", shoulder[0] - 0.02 * h, shoulder[1], -105, 0.28 * h)
    s.bone("foreArm1", "upperArm1", back[0], back[1], -75, 0.26 * h)
    # Gun arm: reaches for hand2, the aim target.
    hand = (0.36 * h, 1.02 * h)
    s.bone("hand2", "pelvis", hand[0], hand[1], 0)
    s.ik.append({"name": "gunArm", "bones": ["upperArm2", "foreArm2"], "target": "hand2", "bend": 1, "mix": 1})
    wrist = s.chain("upperArm2", "foreArm2", "torso", (shoulder[0] + 0.02 * h, shoulder[1]), hand, 0.28 * h, 0.26 * h, 1)
    fore = s.world["foreArm2"][2]
    if gun:
        s.bone("pistol", "foreArm2", wrist[0], wrist[1], fore, 0.2 * h)
        mx, my = rot(0.24 * h, 0.045 * h, fore)
        s.bone("Gun", "pistol", wrist[0] + mx, wrist[1] + my, fore)
    s.ik.append({"name": "look", "bones": ["head"], "target": "face", "bend": 1, "mix": 0.8})
    # Legs: each foot target is where its leg reaches.
    for side, x in (("1", -0.05 * h), ("2", 0.07 * h)):
        target = (x, 0.06 * h)
        s.bone("foot" + side, "pelvis", target[0], target[1], 0)
        s.ik.append({"name": "leg" + side, "bones": ["thigh" + side, "shin" + side], "target": "foot" + side, "bend": -1, "mix": 1})
        s.chain("thigh" + side, "shin" + side, "pelvis", (0.0, 0.8 * h), target, 0.42 * h, 0.42 * h, -1)

    r = lambda v: round(v * h, 4)
    limb, pants, skin, shoe = p["shirt"], p["pants"], p["skin"], p["shoes"]
    # Back to front.
    s.slot("upperArm1", "upperArm1", p["shirtBack"], type="capsule", length=r(0.28), radius=r(0.065))
    s.slot("foreArm1", "foreArm1", p["skinBack"], type="capsule", length=r(0.26), radius=r(0.055))
    s.slot("hand1", "foreArm1", p["skinBack"], type="circle", x=r(0.27), radius=r(0.06))
    s.slot("thigh1", "thigh1", p["pantsBack"], type="capsule", length=r(0.42), radius=r(0.085))
    s.slot("shin1", "shin1", p["pantsBack"], type="capsule", length=r(0.42), radius=r(0.07))
    s.slot("shoe1", "shin1", p["shoesBack"], type="capsule", x=r(0.43), y=r(-0.02), rotation=90, length=r(0.12), radius=r(0.05))
    s.slot("torso", "torso", limb, type="capsule", x=r(0.05), length=r(0.42), radius=r(0.17))
    s.slot("belt", "torso", p["belt"], type="box", x=r(0.06), width=r(0.06), height=r(0.34))
    s.slot("neck", "torso", skin, type="capsule", x=r(0.44), length=r(0.08), radius=r(0.06))
    s.slot("head", "head", skin, type="circle", x=r(0.05), y=r(0.17), radius=r(0.19))
    for i, part in enumerate(p["hair"]):
        s.slot("hair%d" % i, "head", p["hairColor"], **{k: (r(v) if k in ("x", "y", "radius", "width", "height", "length") else v) for k, v in part.items()})
    s.slot("eye", "head", "#1d1d28", type="circle", x=r(0.16), y=r(0.2), radius=r(0.028))
    s.slot("mouth", "head", p.get("mouth", "#8c4a3c"), type="box", x=r(0.17), y=r(0.08), width=r(0.07), height=r(0.018))
    for i, part in enumerate(p.get("extras", [])):
        s.slot("extra%d" % i, "head", part.pop("color"), **{k: (r(v) if k in ("x", "y", "radius", "width", "height", "length") else v) for k, v in part.items()})
    s.slot("thigh2", "thigh2", pants, type="capsule", length=r(0.42), radius=r(0.085))
    s.slot("shin2", "shin2", pants, type="capsule", length=r(0.42), radius=r(0.07))
    s.slot("shoe2", "shin2", shoe, type="capsule", x=r(0.43), y=r(-0.02), rotation=90, length=r(0.12), radius=r(0.05))
    if gun:
        s.slot("pistolGrip", "pistol", "#30343c", type="box", x=r(0.02), y=r(-0.05), rotation=-15, width=r(0.06), height=r(0.11))
        s.slot("pistolBody", "pistol", p.get("gun", "#4a505c"), type="box", x=r(0.11), y=r(0.045), width=r(0.26), height=r(0.08))
    s.slot("upperArm2", "upperArm2", limb, type="capsule", length=r(0.28), radius=r(0.065))
    s.slot("foreArm2", "foreArm2", skin, type="capsule", length=r(0.26), radius=r(0.055))
    s.slot("hand2", "foreArm2", skin, type="circle", x=r(0.27), radius=r(0.06))


def shade(hex_colour, f):
    c = [int(hex_colour[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join("%02x" % max(0, min(255, int(v * f))) for v in c)


def palette(shirt, pants, skin, hairColor, shoes, hair, belt="#2b2b33", extras=None, gun=None):
    p = {"shirt": shirt, "pants": pants, "skin": skin, "hairColor": hairColor, "shoes": shoes, "hair": hair,
         "belt": belt, "extras": extras or []}
    if gun:
        p["gun"] = gun
    for k in ("shirt", "pants", "skin", "shoes"):
        p[k + "Back"] = shade(p[k], 0.72)
    return p


def player_animations(s, h=1.0):
    """Every animation the player controller plays; "Jump360" and "Jump360Backward" last exactly 3 s."""
    y = lambda v: v * h
    s.anim("Idle", 1.6, {
        "pelvis": {"translate": [(0, 0, 0, EASE), (0.8, 0, y(-0.015), EASE), (1.6, 0, 0)]},
        "torso": {"rotate": [(0, 0, EASE), (0.8, 2, EASE), (1.6, 0)]},
        "hand2": {"translate": [(0, 0, 0, EASE), (0.8, 0, y(-0.02), EASE), (1.6, 0, 0)]},
        "upperArm1": {"rotate": [(0, 0, EASE), (0.8, 3, EASE), (1.6, 0)]},
    })
    # One stride of each leg in 0.6 s; feet trace a loop under the pelvis, which bobs twice.
    stride = [(0.0, 0.26, 0.0), (0.15, 0.02, -0.02), (0.3, -0.26, 0.06), (0.45, 0.02, 0.26), (0.6, 0.26, 0.0)]
    def foot(shift, x0):
        pts = {}
        for t, fx, fy in stride[:-1]:
            pts[round((t + shift) % 0.6, 4)] = (x0 + y(fx), y(fy))
        times = sorted(pts)
        if times[0] > 0:
            # Close the loop at t = 0 between the last key and the first.
            a, b = times[-1], times[0]
            f = (0.6 - a) / (0.6 - a + b)
            pts[0.0] = tuple(pa + (pb - pa) * f for pa, pb in zip(pts[a], pts[b]))
        pts[0.6] = pts[0.0]
        return {"translate": [(t, pts[t][0], pts[t][1]) for t in sorted(pts)]}
    s.anim("Run", 0.6, {
        "pelvis": {"translate": [(0, 0, 0), (0.15, 0, y(0.05)), (0.3, 0, 0), (0.45, 0, y(0.05)), (0.6, 0, 0)]},
        "torso": {"rotate": [(0, -12), (0.15, -10), (0.3, -12), (0.45, -10), (0.6, -12)]},
        "foot2": foot(0.0, 0),
        "foot1": foot(0.3, 0),
        "upperArm1": {"rotate": [(0, -40, EASE), (0.3, 45, EASE), (0.6, -40)]},
        "foreArm1": {"rotate": [(0, 10), (0.3, 30), (0.6, 10)]},
        "hand2": {"translate": [(0, y(0.04), y(0.02), EASE), (0.3, y(-0.03), y(-0.02), EASE), (0.6, y(0.04), y(0.02))]},
        "head": {"rotate": [(0, 4), (0.3, 6), (0.6, 4)]},
    })
    tuck = {
        "foot1": {"translate": [(0, 0, 0, EASE), (0.12, y(0.04), y(0.3))]},
        "foot2": {"translate": [(0, 0, 0, EASE), (0.12, y(0.12), y(0.38))]},
        "upperArm1": {"rotate": [(0, 0, EASE), (0.15, -70)]},
        "foreArm1": {"rotate": [(0, 0, EASE), (0.15, 40)]},
    }
    s.anim("Jump", 0.6, dict(tuck, torso={"rotate": [(0, 0, EASE), (0.15, -8)]}))
    s.anim("JumpLookDown", 0.6, dict(tuck, torso={"rotate": [(0, 0, EASE), (0.15, -18)]},
                                     head={"rotate": [(0, 0, EASE), (0.2, -30)]},
                                     face={"translate": [(0, 0, 0, EASE), (0.2, y(-0.1), y(-0.45))]}))
    flip_tuck = {
        "foot1": {"translate": [(0, 0, 0, EASE), (0.3, y(0.12), y(0.42)), (2.6, y(0.12), y(0.42), EASE), (3.0, 0, 0)]},
        "foot2": {"translate": [(0, 0, 0, EASE), (0.3, y(0.2), y(0.46)), (2.6, y(0.2), y(0.46), EASE), (3.0, 0, 0)]},
        "upperArm1": {"rotate": [(0, 0, EASE), (0.3, 60), (2.6, 60, EASE), (3.0, 0)]},
        "pelvis": {"translate": [(0, 0, 0, EASE), (0.4, 0, y(0.25)), (2.6, 0, y(0.25), EASE), (3.0, 0, 0)]},
    }
    # The turn is about the hips (the pelvis bone), so the body tumbles about its middle.
    def flip(turn):
        tracks = dict(flip_tuck)
        tracks["pelvis"] = dict(flip_tuck["pelvis"], rotate=[(0, 0, EASE), (3.0, turn)])
        return tracks
    s.anim("Jump360", 3.0, flip(-360))
    s.anim("Jump360Backward", 3.0, flip(360))
    # Low enough to pass under a beam (its underside 1.25 m up, SLIDE_BEAM_BOTTOM in templates/generate.py)
    # with room to see: the hips drop to 0.3 m and the back leans 60 degrees, which keeps the top of the
    # head, the spikiest hair included, under 1 m. The look target drops with the hips, so the face looks
    # ahead; the free arm trails behind.
    s.anim("Slide", 0.8, {
        "pelvis": {"translate": [(0, 0, 0, EASE), (0.2, y(-0.05), y(-0.5))]},
        "torso": {"rotate": [(0, 0, EASE), (0.2, 60)]},
        # Feet hang from the pelvis, which drops 0.5: they rise as much to stay on the ground.
        "foot2": {"translate": [(0, 0, 0, EASE), (0.2, y(0.62), y(0.5))]},
        "foot1": {"translate": [(0, 0, 0, EASE), (0.2, y(0.2), y(0.48))]},
        "upperArm1": {"rotate": [(0, 0, EASE), (0.2, -100)]},
        "foreArm1": {"rotate": [(0, 0, EASE), (0.2, -20)]},
        "head": {"rotate": [(0, 0, EASE), (0.2, -40)]},
        "face": {"translate": [(0, 0, 0, EASE), (0.2, 0, y(-0.2))]},
        "hand2": {"translate": [(0, 0, 0, EASE), (0.2, y(-0.25), y(0.0))]},
    })
    # Track 1, over the others: only the pistol moves, so a held last pose leaves the arm to track 0.
    s.anim("Reload", 0.7, {
        "pistol": {"rotate": [(0, 0, [0.3, 0, 0.4, 1]), (0.55, -360), (0.7, -360)]},
    })
    s.anim("Shoot", 0.25, {
        "pistol": {"rotate": [(0, 0), (0.04, 24, EASE), (0.25, 0)],
                   "translate": [(0, 0, 0), (0.04, -0.05, 0, EASE), (0.25, 0, 0)]},
    })


HAIR = {
    "crop": [{"type": "capsule", "x": -0.08, "y": 0.27, "rotation": 10, "length": 0.2, "radius": 0.09}],
    "spiky": [{"type": "polygon", "points": [[-0.15, 0.2], [-0.1, 0.42], [-0.02, 0.3], [0.04, 0.45], [0.1, 0.3], [0.2, 0.36], [0.18, 0.22]]}],
    "long": [{"type": "capsule", "x": -0.12, "y": 0.3, "rotation": -100, "length": 0.3, "radius": 0.09},
             {"type": "capsule", "x": -0.08, "y": 0.28, "rotation": 10, "length": 0.22, "radius": 0.1}],
    "cap": [{"type": "capsule", "x": -0.12, "y": 0.27, "rotation": 5, "length": 0.2, "radius": 0.11},
            {"type": "box", "x": 0.16, "y": 0.29, "rotation": -5, "width": 0.2, "height": 0.05}],
    "bun": [{"type": "capsule", "x": -0.08, "y": 0.28, "rotation": 10, "length": 0.2, "radius": 0.09},
            {"type": "circle", "x": -0.16, "y": 0.37, "radius": 0.08}],
    "mohawk": [{"type": "capsule", "x": -0.12, "y": 0.3, "rotation": 30, "length": 0.18, "radius": 0.05}],
    "helmet": [{"type": "capsule", "x": -0.1, "y": 0.25, "rotation": 5, "length": 0.24, "radius": 0.13}],
    "bandana": [{"type": "capsule", "x": -0.08, "y": 0.27, "rotation": 10, "length": 0.2, "radius": 0.09},
                {"type": "capsule", "x": -0.14, "y": 0.24, "rotation": -150, "length": 0.12, "radius": 0.03}],
}

CHARACTERS = [
    palette("#3f7fd0", "#2f3848", "#f0c8a0", "#4a3020", "#1e1e24", HAIR["crop"]),
    palette("#d04a3f", "#3a3a44", "#e8b890", "#1e1e1e", "#f0f0f0", HAIR["spiky"]),
    palette("#39a869", "#4a3a2a", "#c68c5e", "#2a1a10", "#5a3a20", HAIR["bandana"], extras=[
        {"type": "box", "x": 0.1, "y": 0.23, "width": 0.16, "height": 0.05, "color": "#1d1d28"}]),
    palette("#8a4fc8", "#26262e", "#f5d2b5", "#e8c050", "#8a4fc8", HAIR["long"]),
    palette("#e89a2a", "#2e4a6a", "#9c6a44", "#101010", "#2a2a2a", HAIR["cap"]),
    palette("#e0e0e6", "#50505a", "#f0c8a0", "#a03020", "#c03030", HAIR["bun"], belt="#c03030"),
    palette("#2a2a30", "#1a1a20", "#d8a880", "#2a2a2a", "#101014", HAIR["mohawk"], gun="#c8a040", extras=[
        {"type": "box", "x": 0.13, "y": 0.2, "width": 0.14, "height": 0.06, "color": "#e04040"}]),
    palette("#5a6a3a", "#4a4a32", "#e0b080", "#3a3a28", "#3a3022", HAIR["helmet"]),
    palette("#1fa0b0", "#f0f0f0", "#7a4a2e", "#0a0a0a", "#1fa0b0", HAIR["crop"], extras=[
        {"type": "circle", "x": 0.0, "y": 0.01, "radius": 0.1, "color": "#0a0a0a"}]),
    palette("#f05a9a", "#3a2a4a", "#f8dcc8", "#f8f0f0", "#f8f0f0", HAIR["long"], gun="#e0e0f0"),
]

ABOUT_PLAYER = ("Playable character %d. Bones the game relies on: root, hand2 (the gun-hand aim target), Gun "
                "(the muzzle), face (the head's look target). IK: gunArm, look, leg1, leg2. Animations: Idle, Run, "
                "Jump, JumpLookDown, Jump360 and Jump360Backward (3 s each), Slide, Reload and Shoot (track 1).")


def players():
    for i, p in enumerate(CHARACTERS):
        s = Skeleton()
        humanoid(s, p)
        player_animations(s)
        s.write("player%d.json" % i, ABOUT_PLAYER % i)


def enemy():
    s = Skeleton()
    p = palette("#7a2e2e", "#2a2a2e", "#9ab070", "#1a1a1a", "#141414", HAIR["helmet"], belt="#141414", extras=[
        {"type": "box", "x": 0.12, "y": 0.22, "width": 0.17, "height": 0.06, "color": "#f0d040"}])
    humanoid(s, p)
    s.anim("idle", 1.4, {
        "pelvis": {"translate": [(0, 0, 0, EASE), (0.7, 0, -0.02, EASE), (1.4, 0, 0)]},
        "torso": {"rotate": [(0, 0, EASE), (0.7, -3, EASE), (1.4, 0)]},
        "hand2": {"translate": [(0, 0, 0, EASE), (0.7, 0, -0.02, EASE), (1.4, 0, 0)]},
    })
    # Raises the gun to the shoulder, fires, and holds the aim.
    s.anim("shoot", 0.5, {
        "hand2": {"translate": [(0, 0, 0, EASE), (0.2, 0.16, 0.22), (0.5, 0.16, 0.22)]},
        "face": {"translate": [(0, 0, 0, EASE), (0.2, 0, 0.05), (0.5, 0, 0.05)]},
        "pistol": {"rotate": [(0, 0), (0.2, 0), (0.24, 22, EASE), (0.45, 0), (0.5, 0)]},
        "torso": {"rotate": [(0, 0, EASE), (0.2, -4), (0.24, 3, EASE), (0.5, -4)]},
    })
    s.write("enemy.json", "Ordinary enemy, facing +x (mirror the entity to face left). Bones as the player's; "
            "animations: idle (loops) and shoot (holds its last pose). Ragdoll from \"root\".")


def boss():
    s = Skeleton()
    h = 1.7
    p = palette("#4a2a5a", "#2a1e30", "#7a9a5a", "#1a1010", "#1a1418", [
        {"type": "polygon", "points": [[-0.05, 0.3], [-0.2, 0.52], [0.0, 0.36]]},
        {"type": "polygon", "points": [[0.1, 0.33], [0.16, 0.56], [0.2, 0.32]]}], belt="#c0a030", extras=[
        {"type": "box", "x": 0.15, "y": 0.21, "width": 0.1, "height": 0.035, "color": "#e03030"},
        {"type": "box", "x": 0.02, "y": 0.05, "rotation": 10, "width": 0.26, "height": 0.05, "color": "#2a1a10"}])
    humanoid(s, p, height=h)
    # Armour over the chest and shoulders makes him read as a heavy.
    s.slots.insert(len(s.slots) - 3, {"name": "armour", "bone": "torso", "color": "#8a8a96",
                                       "attachment": {"type": "box", "x": 0.5, "y": 0.0, "width": 0.42, "height": 0.56}})
    s.slots.insert(len(s.slots) - 3, {"name": "pauldron", "bone": "upperArm2", "color": "#a0a0ac",
                                       "attachment": {"type": "circle", "x": 0.02, "radius": 0.16}})
    s.anim("idle", 2.0, {
        "pelvis": {"translate": [(0, 0, 0, EASE), (1.0, 0, -0.04, EASE), (2.0, 0, 0)]},
        "torso": {"rotate": [(0, 0, EASE), (1.0, -4, EASE), (2.0, 0)]},
        "head": {"rotate": [(0, 0, EASE), (1.0, 5, EASE), (2.0, 0)]},
        "hand2": {"translate": [(0, 0, 0, EASE), (1.0, 0, -0.05, EASE), (2.0, 0, 0)]},
        "upperArm1": {"rotate": [(0, 0, EASE), (1.0, 6, EASE), (2.0, 0)]},
    })
    s.anim("hit", 0.4, {
        "torso": {"rotate": [(0, 0), (0.06, 16, EASE), (0.4, 0)]},
        "head": {"rotate": [(0, 0), (0.06, 22, EASE), (0.4, 0)]},
        "pelvis": {"translate": [(0, 0, 0), (0.06, -0.12, 0, EASE), (0.4, 0, 0)]},
        "hand2": {"translate": [(0, 0, 0), (0.06, -0.1, 0.15, EASE), (0.4, 0, 0)]},
        "upperArm1": {"rotate": [(0, 0), (0.06, -35, EASE), (0.4, 0)]},
    })
    s.write("boss.json", "Boss, about 2.9 m tall, facing +x. Animations: idle (loops) and hit (a flinch; queue "
            "idle after it). Ragdoll from \"root\".")


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description="Writes the characters', the enemy's and the boss's skeletons.")
    parser.add_argument("--out", default=os.path.join(HERE, ".."), help="the content folder to write into")
    OUT = os.path.join(parser.parse_args().out, "skeletons")
    players()
    enemy()
    boss()
