#!/usr/bin/env python3
"""Writes maze_data.cpp: the maze walk's two wall maps and its camera path.

The path is a script of walks, turns on the spot, walking turns and pauses
(one record per display frame); the maze is carved around it: the cells the
camera passes and a few halls are opened, the rest of the walled interior
(cells 2..61 x 2..61) becomes a fixed-seed random maze joined to the walk by
side openings, and a sealed region right of vertical line 47 takes up the
slack so that the maps hold exactly the wall counts the renderer was tuned
for.

The maze was carved around a first layout of the walk, which turned at the
ends of corridors one cell wide, half a cell from the wall ahead: there the
wall filled the screen. The walk now turns on the spot only in halls, where
every wall it faces during the turn stands far enough to leave floor and
ceiling in view, and drifts sideways in halls with the heading kept where it
passes close by the border walls (out to y = 3948 and x = 149). Its maze
is the first layout's maze with those halls and the changed legs opened on
top, the counts settled again in the sealed region, so that every frame that
sees nothing of the changes is drawn as before, the closing spin among them.
Checked here: every record keeps a quarter of a cell from every wall, and
every frame has some column whose wall leaves floor and ceiling in view.
Generated once and kept; run again only to re-check the output.
"""
import copy
import math
import pathlib
import random

THETA = 2 * math.pi / 1536
RECORDS = 1304


# ----------------------------------------------------------------- the path

class Path:
    def __init__(self):
        self.records = []
        self.fx = self.fy = 0.0

    def put(self, x, y, h):
        self.records.append((x, y, h % 1536))
        self.fx, self.fy = float(x), float(y)

    @property
    def last(self):
        return self.records[-1]

    def stand(self, n):
        for _ in range(n):
            self.put(*self.last)

    def turn(self, steps):
        x, y, h = self.last
        for s in steps:
            h += s
            self.records.append((x, y, h % 1536))

    def turn_by(self, delta):
        step = 16 if delta > 0 else -16
        steps = [step] * (abs(delta) // 16)
        if abs(delta) % 16:
            steps.append(delta - sum(steps))
        self.turn(steps)

    def walk_heading(self, n, speed):
        # Free walk along a heading: the exact position accumulates, the
        # record takes it floored.
        x, y, h = self.last
        for _ in range(n):
            self.fx += speed * math.cos(h * THETA)
            self.fy += speed * math.sin(h * THETA)
            self.records.append((math.floor(self.fx), math.floor(self.fy), h))

    def walk_axis(self, target, moves):
        # Straight walk along the current axis heading to `target` on that axis.
        x, y, h = self.last
        assert h % 384 == 0, h
        along_x = h in (0, 768)
        start = x if along_x else y
        length = target - start
        assert (length > 0) == (h in (0, 384)), (h, start, target)
        for i in range(1, moves + 1):
            p = start + round(length * i / moves)
            self.records.append((p, y, h) if along_x else (x, p, h))
        self.fx, self.fy = map(float, self.last[:2])

    def slide(self, side_steps, along=16):
        # Walks `along` units a record along the current axis heading while
        # the camera drifts sideways by the given steps, its heading kept: a
        # way to pass close by a wall without turning near it.
        x, y, h = self.last
        assert h % 384 == 0, h
        forward = 1 if h in (0, 384) else -1
        for side in side_steps:
            if h in (0, 768):
                x, y = x + forward * along, y + side
            else:
                x, y = x + side, y + forward * along
            self.records.append((x, y, h))
        self.fx, self.fy = float(x), float(y)

    def slide_to(self, target, side_steps):
        # Walks along the current axis heading to `target` on that axis while
        # the camera drifts sideways by the given steps, its heading kept:
        # each record moves about 16 units, the part along the axis shrinking
        # as the sideways part grows.
        x, y, h = self.last
        assert h % 384 == 0, h
        along_x = h in (0, 768)
        start = x if along_x else y
        weights = [math.sqrt(16 ** 2 - s ** 2) for s in side_steps]
        done, side = 0.0, 0
        for w, s in zip(weights, side_steps):
            done += w
            side += s
            a = start + round((target - start) * done / sum(weights))
            self.records.append((a, y + side, h) if along_x else (x + side, a, h))
        assert self.last[0 if along_x else 1] == target
        self.fx, self.fy = map(float, self.last[:2])

    def arc(self, sign, n=24, speed=16.0):
        # Walking turn: the heading moves 16 a record while the camera walks.
        x, y, h = self.last
        for _ in range(n):
            h += 8 * sign
            self.fx += speed * math.cos(h * THETA)
            self.fy += speed * math.sin(h * THETA)
            h += 8 * sign
            px, py = self.records[-1][:2]
            best = None
            for cx in (math.floor(self.fx), math.ceil(self.fx)):
                for cy in (math.floor(self.fy), math.ceil(self.fy)):
                    d = math.hypot(cx - px, cy - py)
                    err = math.hypot(cx - self.fx, cy - self.fy)
                    if 14.75 <= d <= 17.25 and (best is None or err < best[0]):
                        best = (err, cx, cy)
            assert best, (self.fx, self.fy)
            self.records.append((best[1], best[2], h % 1536))
        # land the exact position on the record so the next leg runs straight
        self.fx, self.fy = map(float, self.last[:2])


def moves_for(length):
    return max(1, round(abs(length) / 16))


def eased(total, n, power=1.0):
    # n whole steps adding up to `total`, slow at both ends and fastest in the
    # middle (a half sine, raised to `power`: the higher, the more of the
    # total the middle steps take).
    shape = [math.sin(math.pi * (i + 0.5) / n) ** power for i in range(n)]
    marks = [round(total * sum(shape[:i + 1]) / sum(shape)) for i in range(n)]
    return [b - a for a, b in zip([0] + marks, marks)]


def build_path(first_layout=False):
    p = Path()
    p.put(320, 320, 0)
    p.stand(5)                                   # records 0-5
    p.turn([16] * 12 + [14, 11, 9, 8, 7, 6, 5, 3, 1, 1, 1])   # records 6-28 to 258
    p.stand(8)                                   # records 29-36
    p.walk_heading(4, 15.0)                      # from record 37 (327, 333)
    p.turn_by(384 - p.last[2])                   # face +y

    def leg(target, extra=0):
        x, y, h = p.last
        start = x if h in (0, 768) else y
        p.walk_axis(target, moves_for(target - start) + extra)

    # The route; each leg ends on a cell's centre line unless it walks up to a wall.
    leg(1067, -1)               # +y down the first corridor
    p.arc(-1)                   # walking turn in the first hall to +x
    p.turn_by(-p.last[2] if p.last[2] < 768 else 1536 - p.last[2])
    leg(1504, -2)               # +x
    p.turn_by(384)              # +y
    leg(1760)
    p.turn_by(-384)             # +x
    leg(2815, -4)               # into the doorway of line 44
    p.stand(10)
    p.turn_by(768)              # about face: -x
    leg(2272)
    p.turn_by(-384)             # +y
    leg(2604)
    p.arc(1, 120)               # once round the second hall's pillar, then on to -x
    p.turn_by(768 - p.last[2])
    leg(1888)
    p.turn_by(-384)             # +y
    if first_layout:
        # (kept to carve the maze) turning in the maze's last row and first
        # column, half a cell from the wall ahead
        leg(3936, -2)               # down to the middle of the maze's last row
        p.turn_by(384)              # -x along the last row, a door at its end behind
        # sliding out to 5 units from the border wall at line 62 and back
        p.slide([3, 4, 5, 5, 5, 5, -5, -5, -5, -5, -4, -3])
        p.turn_by(384)              # -y
        leg(3680, 1)
        p.turn_by(-384)             # -x
        leg(1120, 2)
        p.turn_by(384)              # -y
        leg(3296)
        p.turn_by(-384)             # -x
        leg(160, -2)                # to the middle of the maze's first column
        p.turn_by(384)              # -y up the first column
        # sliding out to 21 units from the border wall at line 2 and back
        p.slide([-3, -4, -4, 0, 0, 0, 0, 0, 0, 4, 4, 3])
    else:
        leg(3872, 4)            # into the hall along the maze's last rows
        p.turn_by(384)          # -x
        # drifting sideways toward the border wall at line 62, out to 20
        # units from it, and back, the heading kept; the drift lengthens the
        # way to about 16 units a record
        out = eased(76, 12, 1.5)
        p.slide_to(1568, out + [-s for s in out])
        p.turn_by(384)          # -y
        leg(3680)
        p.turn_by(-384)         # -x
        leg(1120, 1)
        p.turn_by(384)          # -y
        leg(3424, 1)
        p.turn_by(-384)         # -x
        leg(224, 3)             # into the hall beside the maze's first column
        p.turn_by(384)          # -y
        # drifting sideways out to 21 units from the border wall at line 2
        # and back, the heading kept
        p.slide_to(3104, [-s for s in eased(75, 11)] + eased(75, 11))
    p.turn_by(384)              # +x
    leg(666)
    p.arc(-1, 120)              # once round the third hall's pillar, then on to -y
    p.turn_by(1152 - p.last[2])
    leg(2480, 1)
    p.turn_by(-57)              # 1152 down to 1095
    p.records.append(CLOSING_SPIN)
    return p


def path_properties(records):
    stays = 0
    for a, b in zip(records, records[1:]):
        d = math.hypot(b[0] - a[0], b[1] - a[1])
        dh = min((b[2] - a[2]) % 1536, (a[2] - b[2]) % 1536)
        assert dh <= 19, (a, b)
        if d == 0:
            stays += 1
        else:
            assert 14.75 <= d <= 17.25, (a, b, d)
    return stays


CLEARANCE = 16        # a quarter of a cell
FLOOR_DISTANCE = 51   # the nearest wall that leaves floor and ceiling in view (235 rows tall)
CLOSING_SPIN = (906, 2464, 1095)


def wall_distance(m, x, y):
    # Distance from (x, y) to the nearest wall face (a segment on a grid line).
    best = float("inf")
    cx, cy = x // 64, y // 64
    for a in range(max(0, cy - 2), min(64, cy + 3)):
        for b in range(max(0, cx - 2), min(64, cx + 3)):
            if m.vx[a][b]:   # vertical line b within cell row a
                best = min(best, math.hypot(64 * b - x, max(64 * a - y, 0, y - 64 * a - 64)))
    for a in range(max(0, cy - 2), min(64, cy + 3)):
        for b in range(max(0, cx - 2), min(64, cx + 3)):
            if m.hy[a][b]:   # horizontal line a within cell column b
                best = min(best, math.hypot(64 * a - y, max(64 * b - x, 0, x - 64 * b - 64)))
    return best


def check_clearance(m, records):
    # Every record keeps a quarter of a cell from every wall, sideways too.
    nearest = math.inf
    for n, (x, y, _) in enumerate(records):
        d = wall_distance(m, x, y)
        assert d >= CLEARANCE, (n, x, y, d)
        nearest = min(nearest, d)
    return nearest


def cast(m, x, y, a):
    # Follows the ray from (x, y) at angle a across the grid lines as the
    # ray caster does (from a point on a line, a ray toward -x or -y tests
    # that line first); returns the distance to the first wall and the faces
    # the ray crosses up to it, ("x", row, line) or ("y", line, column).
    dx, dy = math.cos(a * THETA), math.sin(a * THETA)
    best, tested = math.inf, []
    for along, across, d_along, d_across, kind, grid in (
            (x, y, dx, dy, "x", m.vx), (y, x, dy, dx, "y", m.hy)):
        if abs(d_along) < 1e-9:
            continue
        line = along // 64 + 1 if d_along > 0 else along // 64
        step = 1 if d_along > 0 else -1
        while 0 <= line < 64:
            t = (64 * line - along) / d_along
            k = math.floor((across + t * d_across) / 64)
            if not 0 <= k < 64:
                break
            tested.append((t, (kind, k, line) if kind == "x" else (kind, line, k)))
            if (grid[k][line] if kind == "x" else grid[line][k]):
                best = min(best, t)
                break
            line += step
    return best, [face for t, face in tested if t <= best]


def floor_columns(m, x, y, heading):
    # Screen columns whose wall lies far enough to leave floor and ceiling in
    # view (the ray caster's corrected distance, rounded, above 50; a wall
    # at 50 is 240 rows tall).
    n = 0
    for c in range(256):
        d, _ = cast(m, x, y, heading - 128 + c)
        n += d * math.cos((c - 128) * THETA) >= FLOOR_DISTANCE
    return n


def check_floor_shows(m, records):
    fewest = min(floor_columns(m, *r) for r in records)
    assert fewest > 0
    return fewest


def check_closing_spin_unchanged(first, m):
    # Every face a ray of the closing spin tests holds what it held in the
    # first maze, so the spin draws the same frames.
    x, y, _ = CLOSING_SPIN
    for angle in range(1536):
        for kind, a, b in cast(first, x, y, angle)[1]:
            g, f = (m.vx, first.vx) if kind == "x" else (m.hy, first.hy)
            assert g[a][b] == f[a][b], (kind, a, b)


def make_path(first_layout=False):
    p = build_path(first_layout)
    assert p.last == CLOSING_SPIN
    p.turn([-16] * 81)
    assert len(p.records) == RECORDS, len(p.records)
    return p.records


# ----------------------------------------------------------------- the maze

class Maze:
    """Faces on grid lines: vx[r][L] on vertical line L in cell row r,
    hy[L][k] on horizontal line L in cell column k; 1 = wall, 0 = open."""

    def __init__(self):
        self.vx = [[1] * 64 for _ in range(64)]
        self.hy = [[1] * 64 for _ in range(64)]

    def open_between(self, a, b):
        (ax, ay), (bx, by) = a, b
        if ay == by and abs(ax - bx) == 1:
            self.vx[ay][max(ax, bx)] = 0
        elif ax == bx and abs(ay - by) == 1:
            self.hy[max(ay, by)][ax] = 0
        else:
            raise ValueError((a, b))

    def is_open(self, a, b):
        (ax, ay), (bx, by) = a, b
        if ay == by:
            return self.vx[ay][max(ax, bx)] == 0
        return self.hy[max(ay, by)][ax] == 0

    def open_rect(self, x0, y0, x1, y1):
        for cy in range(y0, y1 + 1):
            for cx in range(x0, x1 + 1):
                if cx < x1:
                    self.open_between((cx, cy), (cx + 1, cy))
                if cy < y1:
                    self.open_between((cx, cy), (cx, cy + 1))


HIDDEN_FROM = 47   # cells x >= 47 lie behind a solid vertical line 47


START_HALL = (4, 4, 6, 6)        # cells round the crossing (320, 320)
CLOSING_ROOM = (12, 36, 16, 40)  # cells round the closing spin at (906, 2464)


def in_hall(hall, x, y):
    return hall[0] <= x // 64 <= hall[2] and hall[1] <= y // 64 <= hall[3]


def carve(records):
    m = Maze()
    walk_cells = set()
    halls = [START_HALL, CLOSING_ROOM]
    # halls around the walking turns: every record of an arc and a margin
    for i in range(1, len(records)):
        (ax, ay, ah), (bx, by, bh) = records[i - 1], records[i]
        if (ax, ay) != (bx, by) and ah != bh:
            halls.append((bx // 64 - 1, by // 64 - 1, bx // 64 + 1, by // 64 + 1))
    for h in halls:
        m.open_rect(*h)
        for cy in range(h[1], h[3] + 1):
            for cx in range(h[0], h[2] + 1):
                walk_cells.add((cx, cy))
    walk_cells |= open_crossings(m, records)
    return m, walk_cells


def open_crossings(m, records):
    # Opens every face the camera crosses, at 1-unit resolution; returns the
    # cells it passes.
    walk_cells = set()
    for (ax, ay, _), (bx, by, _) in zip(records, records[1:]):
        steps = max(abs(bx - ax), abs(by - ay))
        prev = (ax // 64, ay // 64)
        walk_cells.add(prev)
        for s in range(1, steps + 1):
            x = ax + (bx - ax) * s // steps
            y = ay + (by - ay) * s // steps
            c = (x // 64, y // 64)
            if c != prev:
                if c[0] != prev[0] and c[1] != prev[1]:
                    mid = (c[0], prev[1])
                    m.open_between(prev, mid)
                    m.open_between(mid, c)
                    walk_cells.add(mid)
                else:
                    m.open_between(prev, c)
                walk_cells.add(c)
                prev = c
    return walk_cells


def fill_random_maze(m, walk_cells, rng):
    # Recursive backtracker over every interior cell the walk leaves free,
    # left of the sealed region.
    free = {(x, y) for x in range(2, HIDDEN_FROM) for y in range(2, 62)} - walk_cells
    fill_random_maze_region(m, free, rng)
    # side openings from the walk into the maze beside it
    for c in sorted(walk_cells):
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            n = (c[0] + dx, c[1] + dy)
            if n in free and rng.random() < 0.22:
                m.open_between(c, n)


def hidden_faces():
    # faces wholly inside the sealed region (vertical lines 48..61, all
    # horizontal faces of columns 47..61 between rows 2..61)
    vx = [(r, L) for r in range(2, 62) for L in range(HIDDEN_FROM + 1, 62)]
    hy = [(L, k) for L in range(3, 62) for k in range(HIDDEN_FROM, 62)]
    return vx, hy


TARGET_X = {0: 1596, 1: 2256, 2: 152, 3: 33, 4: 24, 5: 35}
TARGET_Y = {0: 1574, 1: 2267, 2: 165, 3: 26, 4: 26, 5: 38}


def counts(grid):
    c = {v: 0 for v in range(6)}
    for row in grid:
        for v in row:
            c[v] += 1
    return c


def settle_open_counts(m, rng):
    hvx, hhy = hidden_faces()
    for grid, faces, target in ((m.vx, hvx, TARGET_X[0]), (m.hy, hhy, TARGET_Y[0])):
        faces = faces[:]
        rng.shuffle(faces)
        have = counts(grid)[0]
        for (a, b) in faces:
            if have == target:
                break
            if have < target and grid[a][b] == 1:
                grid[a][b] = 0
                have += 1
            elif have > target and grid[a][b] == 0:
                grid[a][b] = 1
                have -= 1
        assert have == target, (have, target)


def paint(m, records, walk_cells, rng):
    # Textures on the walls the camera sees: green stone along some legs,
    # wooden doors on the walls it walks up to, metal panels and tiles in
    # the halls; every other wall is brick. The sealed region takes the rest.
    def paint_cell_walls(c, v, chance=1.0):
        x, y = c
        for (g, a, b) in ((m.vx, y, x), (m.vx, y, x + 1), (m.hy, y, x), (m.hy, y + 1, x)):
            if g[a][b] == 1 and rng.random() < chance:
                g[a][b] = v

    stone_legs = [(12, 16, 2, 60), (24, 30, 2, 62)]   # x-cell and y-cell ranges
    for c in sorted(walk_cells):
        if any(x0 <= c[0] <= x1 and y0 <= c[1] <= y1 for (x0, x1, y0, y1) in stone_legs):
            paint_cell_walls(c, 2, 0.55)
    # metal panels and tiles in the halls
    for c in sorted(walk_cells):
        if 4 <= c[0] <= 6 and 4 <= c[1] <= 6:
            paint_cell_walls(c, 4, 0.5)
    for i, c in enumerate(sorted(walk_cells)):
        if i % 23 == 0:
            paint_cell_walls(c, 5, 0.4)
    for i, c in enumerate(sorted(walk_cells)):
        if i % 31 == 7:
            paint_cell_walls(c, 4, 0.4)

    settle_texture_counts(m, rng)


def settle_texture_counts(m, rng):
    # The sealed region's plain walls take the textures the rest leaves
    # short; where the rest holds more, as many of the sealed region's walls
    # of that texture become plain.
    hvx, hhy = hidden_faces()
    for grid, faces, target in ((m.vx, hvx, TARGET_X), (m.hy, hhy, TARGET_Y)):
        have = counts(grid)
        for v in (5, 4, 3, 2):
            spare = [(a, b) for (a, b) in faces if grid[a][b] == v]
            while have[v] > target[v]:
                a, b = spare.pop()
                grid[a][b] = 1
                have[v] -= 1
                have[1] += 1
        walls = [(a, b) for (a, b) in faces if grid[a][b] == 1]
        rng.shuffle(walls)
        for v in (2, 3, 4, 5):
            while have[v] < target[v]:
                a, b = walls.pop()
                grid[a][b] = v
                have[v] += 1
                have[1] -= 1
        assert counts(grid) == target, (counts(grid), target)


def border(m):
    for r in range(64):
        for L in range(64):
            if r in (0, 1, 62, 63) or L in (0, 1, 2, 62, 63):
                assert m.vx[r][L] != 0
    for L in range(64):
        for k in range(64):
            if L in (0, 1, 2, 62, 63) or k in (0, 1, 62, 63):
                assert m.hy[L][k] != 0
    # the sealed line: vertical line 47 is wall in every row
    for r in range(64):
        assert m.vx[r][HIDDEN_FROM] != 0


def make_first_maze(records, rng):
    # The maze as carved around the walk's first layout.
    m, walk_cells = carve(records)
    fill_random_maze(m, walk_cells, rng)
    for r in range(64):
        m.vx[r][HIDDEN_FROM] = 1
    # The far right of the walk turns in a doorway of line 44, with a
    # wooden door in the next line ahead; wooden doors also close the
    # corridor that meets the last row and the corridor that ends at line 2.
    m.vx[1760 // 64][44] = 0
    m.vx[1760 // 64][45] = 3
    m.hy[62][1888 // 64] = 3
    m.vx[3296 // 64][2] = 3
    add_pillars(m, records, walk_cells)
    # the sealed region: a random maze of its own
    fill_hidden = {(x, y) for x in range(HIDDEN_FROM, 62) for y in range(2, 62)}
    fill_random_maze_region(m, fill_hidden, rng)
    settle_open_counts(m, rng)
    paint(m, records, walk_cells, rng)
    border(m)
    return m


# Halls opened for the slides past the border walls: along the maze's last
# rows (the walk turns at either end, a cell and a half from the wall) and
# beside its first column.
SLIDE_HALLS = [(23, 59, 30, 61), (2, 47, 4, 54)]


def make_maze(first_records, records):
    # The maze carved around the walk's first layout, opened further for the
    # walk as it is: a hall of 3 x 3 cells round every place where it turns
    # on the spot outside the start hall and the closing room, the slide
    # halls, and the faces its changed legs cross; the counts are then
    # settled again in the sealed region.
    rng = random.Random(1536)
    m = make_first_maze(first_records, rng)
    first = copy.deepcopy(m)
    halls = list(SLIDE_HALLS)
    for (ax, ay, ah), (bx, by, bh) in zip(records, records[1:]):
        if (ax, ay) == (bx, by) and ah != bh and not any(in_hall(h, bx, by) for h in (START_HALL, CLOSING_ROOM)):
            cx, cy = bx // 64, by // 64
            halls.append((max(cx - 1, 2), max(cy - 1, 2), min(cx + 1, HIDDEN_FROM - 1), min(cy + 1, 61)))
    for h in sorted(set(halls)):
        m.open_rect(*h)
    open_crossings(m, records)
    # the hall beside the first column faces a door, as the first layout's
    # corridor there did
    m.vx[3424 // 64][2] = 3
    settle_open_counts(m, rng)
    settle_texture_counts(m, rng)
    border(m)
    check_closing_spin_unchanged(first, m)
    return m


def add_pillars(m, records, walk_cells):
    # Stone pillars in the open cells the camera passes at a distance, so the
    # halls have something near to show.
    points = sorted({(x, y) for x, y, _ in records})
    for cx, cy in sorted(walk_cells):
        if (cx + cy) % 2 != 0:
            continue
        x0, y0, x1, y1 = 64 * cx, 64 * cy, 64 * cx + 63, 64 * cy + 63
        near = min(math.hypot(max(x0 - px, 0, px - x1), max(y0 - py, 0, py - y1)) for px, py in points)
        if near < 56:
            continue
        m.vx[cy][cx] = m.vx[cy][cx + 1] = 2
        m.hy[cy][cx] = m.hy[cy + 1][cx] = 2


def fill_random_maze_region(m, cells, rng):
    # Recursive backtracker over the cells, opening walls between neighbours.
    seen = set()
    for seed in sorted(cells):
        if seed in seen:
            continue
        stack = [seed]
        seen.add(seed)
        while stack:
            c = stack[-1]
            nbrs = [(c[0] + dx, c[1] + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))]
            nbrs = [n for n in nbrs if n in cells and n not in seen]
            if not nbrs:
                stack.pop()
                continue
            n = rng.choice(nbrs)
            m.open_between(c, n)
            seen.add(n)
            stack.append(n)


# ----------------------------------------------------------------- output

def block(ctype, name, size, values, per_row=16):
    rows = []
    for i in range(0, len(values), per_row):
        rows.append("    " + ", ".join(str(v) for v in values[i:i + per_row]) + ",")
    return f"const std::array<{ctype}, {size}> {name} = {{{{\n" + "\n".join(rows) + "\n}};\n"


def main():
    records = make_path()
    stays = path_properties(records)
    xs = [r[0] for r in records]
    ys = [r[1] for r in records]
    print("records", len(records), "stays", stays, "x", min(xs), max(xs), "y", min(ys), max(ys))
    m = make_maze(make_path(first_layout=True), records)
    print("nearest wall", check_clearance(m, records))
    print("fewest columns showing floor and ceiling in a frame", check_floor_shows(m, records))
    vx = [m.vx[r][L] for r in range(64) for L in range(64)] + [0] * 128
    hy = [m.hy[L][k] for L in range(64) for k in range(64)] + [0] * 128
    flat = [v for rec in records for v in rec]
    out = ["// Generated by generate_maze.py; stored data, do not edit by hand.",
           '#include "parts/showone/maze_walk/tables/maze_data.h"', "", "namespace maze_walk {", "",
           "// Entry 64 r + L: vertical grid line L within cell row r.",
           block("std::uint16_t", "wall_map_x", "kWallMapWords", vx, 32),
           "// Entry 64 L + k: horizontal grid line L within cell column k.",
           block("std::uint16_t", "wall_map_y", "kWallMapWords", hy, 32),
           "// Records of (x, y, heading).",
           block("std::uint16_t", "camera_path_words", "kCameraPathRecords * 3", flat, 12),
           "}  // namespace maze_walk"]
    pathlib.Path(__file__).with_name("maze_data.cpp").write_text("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
