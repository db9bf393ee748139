#!/usr/bin/env python3
"""Seeded random actions against the desktop program, sent as real X events with xdotool:
menu shortcuts, field edits with bad text, clicks and drags on the plots, the dial and the
rollers, the spinner arrows, stray keys, and station files opened through the file chooser
(empty, a folder, binary junk, CR-only line ends, NaN, huge numbers, missing). After every
action the program must still answer: it must be running, its window mapped, and a click on
the zoom dial must reach its callback within the time limit. Ctrl+Q must then end it with
status 0.

usage: random_actions.py PROGRAM STATION_FILE WORK_FOLDER
environment: ORVANTA_RANDOM_SEED (default 13), ORVANTA_RANDOM_ACTIONS (default 300),
             ORVANTA_RANDOM_TIMEOUT (seconds an action may take, default 30)
exit status: 0 passed, 1 failed (the seed and the action number are named), 77 no display.
"""
import os
import random
import shutil
import subprocess
import sys
import time

SKIP = 77

# Widget rectangles of the main window (x, y, w, h), as gui/orvanta_relax.cpp lays them out.
PLOTS = {"field plot": (5, 35, 200, 230), "fitted plot": (5, 267, 200, 230),
         "model view": (302, 2, 496, 380)}
DIAL = (630, 395, 50, 50)
ROLLERS = {"V. roller": (285, 200, 15, 85, "vertical"),
           "H. roller": (500, 386, 85, 15, "horizontal")}
LOG_BROWSER = (210, 405, 400, 76)
AJUSTE = (249, 153)
# The two points of the dial that the probe clicks: their values differ, so at least one of
# the two clicks changes the value and the dial's callback prints it.
PROBE_POINTS = ((640, 440), (670, 440))
# Where the pointer rests when a dialog opens: the toolkit centres dialogs on the pointer.
DIALOG_ANCHOR = (400, 250)
# The OK and Cancel buttons of the file chooser.
CHOOSER_OK, CHOOSER_CANCEL = (343, 357), (443, 357)

# Rede spinners: input centre, arrows' x, top y, range, step. Typed text goes through the
# toolkit's integer filter and is clamped to the range when committed; the arrows wrap.
SPINNERS = {"passo": (190, 1, 500, 1), "nx": (227, 1, 500, 1), "ny": (264, 1, 500, 1),
            "nz": (301, 2, 20, 1), "iter": (338, 8, 720, 8)}
# Cubes above this take long on two cores; the program runs every grid of its controls that
# fits in memory, up to 5,000,000 cubes.
QUICK_CUBES = 1500

# Text typed into each field: mostly values in range, and the bad kinds: letters, signs,
# zero, huge and non-finite numbers, hexadecimal. Grid sizes stay small.
BAD_TEXT = ["abc", "", "-3", "0", "1e999", "nan", "-1e999", "0x10", "+", "12abc", " 7", "1e-320"]
FIELD_TEXT = {
    "Grade x": (228, 50, lambda r: str(r.randint(10, 300)), ["99999", "1e155"]),
    "Grade y": (228, 75, lambda r: str(r.randint(10, 300)), ["99999", "1e155"]),
    "Grade z": (228, 100, lambda r: str(r.randint(2, 60)), ["99999"]),
    "passo": (225, 190, lambda r: str(r.randint(1, 20)), ["99999"]),
    "nx": (225, 227, lambda r: str(r.randint(1, 12)), ["99999"]),
    "ny": (225, 264, lambda r: str(r.randint(1, 12)), ["99999"]),
    "nz": (225, 301, lambda r: str(r.randint(2, 6)), ["99999"]),
    "iter": (225, 338, lambda r: str(r.choice([8, 16, 40, 80, 200, 720])), ["99999"]),
    "Exa": (615, 470, lambda r: r.choice(["0.5", "1", "2.5", "5"]), ["99", "0.01"]),
    "Vôo": (736, 404, lambda r: r.choice(["0.0002", "0.1", "1", "5"]), ["-2", "1e155"]),
}
# Keys that move the focus or the cursor, and keys that edit whatever field has the focus.
MOVING_KEYS = ["Tab", "shift+Tab", "Left", "Right", "Home", "End", "Page_Up", "Page_Down"]
EDITING_KEYS = ["Up", "Down", "BackSpace", "Delete", "space", "Return", "KP_Enter", "9", "0",
                "minus", "period", "e", "x", "a", "ctrl+a", "ctrl+z", "ctrl+x", "ctrl+v"]

# Good surveys come more often than bad files, so that plots and inversions have data to use.
STATION_FILES = {"stations.xyz": 4, "small.xyz": 3, "empty.xyz": 1, "folder.xyz": 1,
                 "junk.xyz": 1, "cr_only.xyz": 1, "nan.xyz": 1, "huge.xyz": 1, "missing.xyz": 1}


class Failure(Exception):
    pass


def xdotool(*args, timeout=10):
    """Runs one chain of xdotool commands (starting a process is what costs on a busy machine);
    its complaints about the focus without a window manager are dropped."""
    args = [a for arg in args for a in (arg if isinstance(arg, list) else [arg])]
    try:
        done = subprocess.run(["xdotool", *map(str, args)], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise Failure("xdotool %s did not return in %d s" % (" ".join(map(str, args)), timeout))
    return done.stdout.split()


def make_station_files(sample, rng):
    lines = open(sample).read().splitlines()
    shutil.copy(sample, "stations.xyz")
    open("small.xyz", "w").write("\n".join(lines[:40]) + "\n")
    open("empty.xyz", "w").close()
    os.mkdir("folder.xyz")
    open("junk.xyz", "wb").write(bytes(rng.randrange(256) for _ in range(4096)))
    open("cr_only.xyz", "w", newline="").write("\r".join(lines[:60]) + "\r")
    with_nan = lines[:60]
    with_nan[7] = "12.5 30.25 nan"
    open("nan.xyz", "w").write("\n".join(with_nan) + "\n")
    open("huge.xyz", "w").write("".join("%d 1e155 %g\n" % (i, 1e40 * i) for i in range(1, 30)))


# Pieces of an xdotool command chain. A typed text ends its chain: "type" takes the rest.
def click(window, x, y, button=1):
    return ["mousemove", "--window", window, x, y, "click", button]


def drag(window, points, button):
    chain = ["mousemove", "--window", window, *points[0], "mousedown", button]
    for x, y in points[1:]:
        chain += ["mousemove", "--window", window, x, y, "sleep", 0.02]
    return chain + ["mouseup", button]


def key(window, *keys):
    return ["key", "--window", window, *keys]


def typing(window, text, delay=30):
    return ["type", "--window", window, "--delay", delay, text] if text else []


class Session:
    def __init__(self, program, seed, timeout):
        self.rng = random.Random(seed)
        self.seed = seed
        self.timeout = timeout
        self.stdout = open("stdout.txt", "w+b")
        self.stderr = open("stderr.txt", "w+b")
        self.process = subprocess.Popen([program], stdout=self.stdout, stderr=self.stderr)
        self.main = self.wait_window("^Orvanta$", 20)
        if self.main is None:
            raise Failure("the main window never appeared")
        self.probe_side = 0
        self.spinner = {"passo": 5, "nx": 10, "ny": 10, "nz": 2, "iter": 40}
        self.grid_certain = True
        self.expected_cubes = None
        self.inversions_seen = 0
        self.log = open("actions.log", "w")

    # --- windows and pointer

    def wait_window(self, name, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            found = xdotool("search", "--onlyvisible", "--maxdepth", 1, "--name", name)
            if found:
                return found[0]
            time.sleep(0.1)
        return None

    def dialogs(self):
        """Top-level windows of the program other than the main window."""
        found = xdotool("search", "--onlyvisible", "--maxdepth", 1, "--class", "FLTK")
        return [w for w in found if w != self.main]

    def point_in(self, rect):
        x, y, w, h = rect[:4]
        return (x + self.rng.randrange(2, w - 2), y + self.rng.randrange(2, h - 2))

    # --- the probe

    def dial_prints(self):
        return self.stdout_text().count("\r")

    def stdout_text(self):
        self.stdout.flush()
        with open("stdout.txt", "rb") as f:
            return f.read().decode("utf-8", "replace")

    def probe(self):
        """The program runs, its window is mapped and its event loop answers a dial click."""
        before = self.dial_prints()
        xdotool(*(click(self.main, x, y) for x, y in PROBE_POINTS))
        deadline = time.monotonic() + self.timeout
        while self.dial_prints() == before:
            status = self.process.poll()
            if status is not None:
                raise Failure("the program ended with status %d" % status)
            if time.monotonic() > deadline:
                raise Failure("the program did not answer a click on the dial within %d s "
                              "(frozen or too slow)" % self.timeout)
            time.sleep(0.05)
        shown = xdotool("search", "--onlyvisible", "--maxdepth", 1, "--class", "FLTK")
        if self.main not in shown:
            raise Failure("the main window is no longer mapped")
        left = [w for w in shown if w != self.main]
        if left:
            raise Failure("a window was left open: %s" %
                          ", ".join(repr(" ".join(xdotool("getwindowname", w))) for w in left))

    # --- actions; each returns the line of the action log

    def type_field(self):
        name = self.rng.choice(list(FIELD_TEXT))
        x, y, good, huge = FIELD_TEXT[name]
        roll = self.rng.random()
        text = good(self.rng) if roll < 0.6 else (
            self.rng.choice(BAD_TEXT) if roll < 0.92 else self.rng.choice(huge))
        commit = self.rng.choice(["Return", "Tab"])
        xdotool(click(self.main, x + 10, y + 10), key(self.main, "ctrl+a"),
                typing(self.main, text))
        xdotool(key(self.main, commit))
        if name in SPINNERS:
            _, lo, hi, _ = SPINNERS[name]
            self.spinner[name] = min(max(typed_integer(text), lo), hi)
        return "type %r into %s, %s" % (text, name, commit)

    def spinner_arrow(self):
        name = self.rng.choice(list(SPINNERS))
        top, lo, hi, step = SPINNERS[name]
        up = self.rng.random() < 0.5
        clicks = self.rng.randint(1, 3)
        xdotool(click(self.main, 268, top + (4 if up else 15)),
                ["click", "--repeat", clicks - 1, 1] if clicks > 1 else [])
        for _ in range(clicks):
            value = self.spinner[name] + (step if up else -step)
            self.spinner[name] = value if lo <= value <= hi else (lo if up else hi)
        return "%s arrow of %s, %d click(s)" % ("up" if up else "down", name, clicks)

    def plot_gesture(self):
        name = self.rng.choice(list(PLOTS))
        rect = PLOTS[name]
        kind = self.rng.choice(["click", "drag", "drag", "wheel"])
        if kind == "click":
            xdotool(click(self.main, *self.point_in(rect), button=self.rng.choice([1, 2, 3])))
        elif kind == "wheel":
            x, y = self.point_in(rect)
            xdotool("mousemove", "--window", self.main, x, y, "click", "--repeat",
                    self.rng.randint(1, 6), self.rng.choice([4, 5]))
        else:
            points = [self.point_in(rect) for _ in range(self.rng.randint(2, 6))]
            xdotool(drag(self.main, points, self.rng.choice([1, 1, 2, 3])))
        return "%s on the %s" % (kind, name)

    def dial(self):
        points = [self.point_in(DIAL) for _ in range(self.rng.randint(1, 4))]
        xdotool(drag(self.main, points, 1))
        return "drag the zoom dial through %d point(s)" % len(points)

    def roller(self):
        name = self.rng.choice(list(ROLLERS))
        x, y, w, h, direction = ROLLERS[name]
        cx, cy = x + w // 2, y + h // 2
        reach = self.rng.randint(-200, 200)
        end = (cx, cy + reach) if direction == "vertical" else (cx + reach, cy)
        xdotool(drag(self.main, [(cx, cy), ((cx + end[0]) // 2, (cy + end[1]) // 2), end], 1))
        return "drag the %s by %d" % (name, reach)

    def log_browser(self):
        xdotool(click(self.main, *self.point_in(LOG_BROWSER), button=self.rng.choice([1, 4, 5])))
        return "click in the log"

    def stray_keys(self):
        keys = [self.rng.choice(MOVING_KEYS + EDITING_KEYS) for _ in range(self.rng.randint(1, 4))]
        xdotool(key(self.main, *keys))
        # A key may have edited a Rede field that had the focus.
        if any(k in EDITING_KEYS for k in keys):
            self.grid_certain = False
        return "keys " + " ".join(keys)

    def shortcut(self, keys, what):
        # The focus leaves any field first, so the shortcut reaches the menu bar.
        xdotool(click(self.main, *self.point_in(LOG_BROWSER)), key(self.main, keys))
        return what

    def plotar(self):
        return self.shortcut("ctrl+p", "Plotar (Ctrl+P)")

    def inversao(self):
        steps = []
        cubes = self.spinner["nx"] * self.spinner["ny"] * self.spinner["nz"]
        if not self.grid_certain or cubes > QUICK_CUBES:
            # A long run would be no fault of the program: type a small grid first.
            for name, field in (("nx", "nx"), ("ny", "ny"), ("nz", "nz")):
                x, y, good, _ = FIELD_TEXT[field]
                text = good(self.rng)
                xdotool(click(self.main, x + 10, y + 10), key(self.main, "ctrl+a"),
                        typing(self.main, text))
                xdotool(key(self.main, "Tab"))
                self.spinner[name] = int(text)
                steps.append("%s=%s" % (name, text))
            self.grid_certain = True
            cubes = self.spinner["nx"] * self.spinner["ny"] * self.spinner["nz"]
        self.expected_cubes = cubes
        what = "Inversão (Ctrl+I), %d cubes expected" % cubes
        return self.shortcut("ctrl+i", what + (" after typing " + " ".join(steps) if steps else ""))

    def desenho(self):
        return self.shortcut("ctrl+d", "Desenho (Ctrl+D)")

    def imprime(self):
        return self.shortcut("ctrl+r", "Imprime (Ctrl+R)")

    def ajuste(self):
        xdotool(click(self.main, *AJUSTE))
        return "click Ajuste"

    def open_file(self):
        name = self.rng.choices(list(STATION_FILES), list(STATION_FILES.values()))[0]
        xdotool(click(self.main, *self.point_in(LOG_BROWSER)),
                "mousemove", "--window", self.main, *DIALOG_ANCHOR, key(self.main, "ctrl+o"))
        chooser = self.wait_window("^Select file$", 5)
        if chooser is None:
            raise Failure("Ctrl+O showed no file chooser")
        time.sleep(0.5)  # mapped is not yet ready: keys sent at once would be lost
        # The name field holds the chooser's folder, with or without its closing slash; the
        # name is typed after it, one key at a time since the chooser completes names as they
        # are typed.
        xdotool(key(chooser, "End"), typing(chooser, "/" + name, delay=60), timeout=30)
        finish = self.rng.choice(["Return", "OK"])
        if finish == "Return":
            xdotool(key(chooser, "Return"))
        else:
            xdotool(click(chooser, *CHOOSER_OK))
        time.sleep(0.3)
        after = self.close_dialogs()
        return "open %s through the chooser with %s%s" % (name, finish, after)

    def close_dialogs(self):
        """Answers the alerts and cancels a chooser that stayed open (a folder or a missing
        file)."""
        steps = ""
        for _ in range(10):
            left = self.dialogs()
            if not left:
                return steps
            for window in left:
                if xdotool("getwindowname", window) == ["Select", "file"]:
                    xdotool(click(window, *CHOOSER_CANCEL))
                    steps += ", then Cancel"
                else:
                    xdotool(key(window, "Return"))
                    steps += ", then Return on an alert"
            time.sleep(0.3)
        raise Failure("the dialogs would not close: " + steps)

    def run(self, count):
        actions = [(self.type_field, 25), (self.spinner_arrow, 6), (self.plot_gesture, 15),
                   (self.dial, 4), (self.roller, 5), (self.log_browser, 2),
                   (self.stray_keys, 6), (self.plotar, 9), (self.inversao, 8),
                   (self.desenho, 5), (self.imprime, 4), (self.ajuste, 4), (self.open_file, 9)]
        functions, weights = zip(*actions)
        for number in range(1, count + 1):
            action = self.rng.choices(functions, weights)[0]
            self.expected_cubes = None
            started = time.monotonic()
            line = action.__name__
            try:
                line = action()
                self.log.write("%d: %s\n" % (number, line))
                self.log.flush()
                self.probe()
            except Failure as failure:
                raise Failure("seed %d, action %d (%s): %s" % (self.seed, number, line, failure))
            self.check_cube_count(number)
            self.log.write("   answered after %.1f s\n" % (time.monotonic() - started))

    def check_cube_count(self, number):
        """The grid the driver expects is the one the program ran (when it ran)."""
        if self.expected_cubes is None:
            return
        ran = [line for line in self.stdout_text().replace("\r", "\n").splitlines()
               if line.startswith(" elementos=")]
        if len(ran) > self.inversions_seen:
            self.inversions_seen = len(ran)
            cubes = int(ran[-1].split("=")[1])
            if cubes != self.expected_cubes:
                self.log.write("   note: %d cubes ran, the driver expected %d\n" %
                               (cubes, self.expected_cubes))
                self.grid_certain = False

    def quit(self):
        xdotool(key(self.main, "ctrl+q"))
        try:
            status = self.process.wait(timeout=self.timeout)
        except subprocess.TimeoutExpired:
            raise Failure("Ctrl+Q did not end the program within %d s" % self.timeout)
        if status != 0:
            raise Failure("Ctrl+Q ended the program with status %d" % status)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def typed_integer(text):
    """What a spinner holds after `text` is typed over its selected contents and committed."""
    field = ""
    for c in text:
        hexadecimal = len(field) > 1 and field[0] == "0" and field[1] in "xX"
        if (c.isdigit() or (not field and c in "+-") or
                (len(field) == 1 and field == "0" and c in "xX") or
                (hexadecimal and c in "abcdefABCDEF")):
            field += c
    try:
        return float.fromhex(field) if field[1:2] in ("x", "X") else float(field)
    except ValueError:
        return 0.0


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    program, stations, work = (os.path.abspath(a) for a in sys.argv[1:])
    if not os.environ.get("DISPLAY") or not shutil.which("xdotool"):
        print("no X display or no xdotool: scripts/test runs this under its own Xvfb")
        return SKIP
    seed = int(os.environ.get("ORVANTA_RANDOM_SEED", "13"))
    count = int(os.environ.get("ORVANTA_RANDOM_ACTIONS", "300"))
    timeout = int(os.environ.get("ORVANTA_RANDOM_TIMEOUT", "30"))
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    os.chdir(work)
    os.environ["HOME"] = work  # the toolkit's settings go here, not to the user's
    make_station_files(stations, random.Random(seed))

    session = None
    try:
        session = Session(program, seed, timeout)
        session.run(count)
        try:
            session.quit()
        except Failure as failure:
            raise Failure("seed %d, the closing Ctrl+Q: %s" % (seed, failure))
    except Failure as failure:
        print("FAIL: %s" % failure)
        print("the actions and the program's output: %s/actions.log, stdout.txt, stderr.txt"
              % work)
        if session:
            session.stop()
        for name in ("stdout.txt", "stderr.txt"):
            text = open(name, "rb").read().decode("utf-8", "replace").replace("\r", "\n")
            print("--- last lines of %s\n%s" % (name, "\n".join(text.splitlines()[-40:])))
        return 1
    print("%d random actions with seed %d passed" % (count, seed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
