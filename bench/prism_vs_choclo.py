"""Our sensitivity rows beside choclo's prism functions on the same station-cell pairs, one core.

usage: prism_vs_choclo.py BENCH ROUNDS
  BENCH   the prism_kinds_bench program of a Release build
  ROUNDS  how many times ours and choclo's are timed in turn
choclo must be importable (PYTHONPATH); its frame is east, north, up in metres, SI units. Times
are the CPU time of the one thread, the shortest of the rounds, per station-cell pair; the
difference is the largest, over the rows of the stations both computed, of |ours - choclo|
divided by the row's largest |value|, after choclo's values are brought to this project's
frame, units and constants.
"""
import json
import subprocess
import sys
import tempfile
import time
import types

import numba
import numpy as np

# A source copy of choclo has no generated version module; nothing here reads it.
sys.modules.setdefault("choclo._version", types.SimpleNamespace(__version__="source"))
from choclo import prism  # noqa: E402
from choclo.constants import GRAVITATIONAL_CONST, VACUUM_MAGNETIC_PERMEABILITY  # noqa: E402

# This project's constants, to which choclo's results are brought before comparing.
NEWTON = 6.6742e-11
MU0 = 4e-7 * np.pi


@numba.jit(nopython=True)
def gravity_rows(function, e, n, u, west, east, south, north, bottom, top, out):
    for i in range(e.size):
        for j in range(west.size):
            out[i, j] = function(e[i], n[i], u[i], west[j], east[j], south[j], north[j],
                                 bottom[j], top[j], 1.0)


@numba.jit(nopython=True)
def magnetic_component_rows(function, e, n, u, west, east, south, north, bottom, top, m, out):
    for i in range(e.size):
        for j in range(west.size):
            out[i, j] = function(e[i], n[i], u[i], west[j], east[j], south[j], north[j],
                                 bottom[j], top[j], m[0], m[1], m[2])


@numba.jit(nopython=True)
def projected_field_rows(e, n, u, west, east, south, north, bottom, top, m, along, out):
    for i in range(e.size):
        for j in range(west.size):
            b = prism.magnetic_field(e[i], n[i], u[i], west[j], east[j], south[j], north[j],
                                     bottom[j], top[j], m[0], m[1], m[2])
            out[i, j] = b[0] * along[0] + b[1] * along[1] + b[2] * along[2]


def read_problem(folder):
    with open(f"{folder}/mesh.txt") as f:
        x, y, z = (np.array(line.split(), dtype=float) for line in f)
    stations = np.loadtxt(f"{folder}/stations.txt", ndmin=2)
    kinds = []
    with open(f"{folder}/kinds.txt") as f:
        for line in f:
            name, *numbers = line.split()
            values = np.array(numbers, dtype=float)
            kinds.append((name, values[:3], values[3:]))
    return x, y, z, stations, kinds


def cells(x, y, z):
    """Cell boundaries in choclo's frame, cells numbered x fastest, then y, then depth."""
    zz, yy, xx = np.meshgrid(np.arange(z.size - 1), np.arange(y.size - 1), np.arange(x.size - 1),
                             indexing="ij")
    xx, yy, zz = xx.ravel(), yy.ravel(), zz.ravel()
    return (1e3 * x[xx], 1e3 * x[xx + 1], 1e3 * y[yy], 1e3 * y[yy + 1],
            -1e3 * z[zz + 1], -1e3 * z[zz])


# Our kind: choclo's function and the factor to our frame (x east, y north, z down) and units.
G_RATIO = NEWTON / GRAVITATIONAL_CONST
GRAVITY = {
    "gz": (prism.gravity_u, -1e5 * G_RATIO),  # m/s^2, upward, to mGal downward
    "gxx": (prism.gravity_ee, 1e9 * G_RATIO),  # s^-2 to Eotvos
    "gxy": (prism.gravity_en, 1e9 * G_RATIO),
    "gxz": (prism.gravity_eu, -1e9 * G_RATIO),  # d/dz down = -d/dup
    "gyy": (prism.gravity_nn, 1e9 * G_RATIO),
    "gyz": (prism.gravity_nu, -1e9 * G_RATIO),
    "gzz": (prism.gravity_uu, 1e9 * G_RATIO),
}
TESLA_TO_OUR_NT = 1e9 * MU0 / VACUUM_MAGNETIC_PERMEABILITY
MAGNETIC_COMPONENT = {
    "bx": (prism.magnetic_e, TESLA_TO_OUR_NT),
    "by": (prism.magnetic_n, TESLA_TO_OUR_NT),
    "bz": (prism.magnetic_u, -TESLA_TO_OUR_NT),
}


def rows(name, along, magnetisation, e, n, u, bounds):
    out = np.empty((e.size, bounds[0].size))
    up = np.array([1.0, 1.0, -1.0])  # our z down to choclo's up
    if name in GRAVITY:
        function, factor = GRAVITY[name]
        gravity_rows(function, e, n, u, *bounds, out)
    elif name in MAGNETIC_COMPONENT:
        function, factor = MAGNETIC_COMPONENT[name]
        magnetic_component_rows(function, e, n, u, *bounds, magnetisation * up, out)
    else:
        factor = TESLA_TO_OUR_NT
        projected_field_rows(e, n, u, *bounds, magnetisation * up, along * up, out)
    return out, factor


def ours_per_pair(bench):
    """CPU seconds per pair of each kind, from one run of the bench."""
    run = subprocess.run([bench, "--benchmark_format=json", "--benchmark_min_time=1"],
                         check=True, capture_output=True, text=True)
    result = {}
    for b in json.loads(run.stdout)["benchmarks"]:
        assert b["time_unit"] == "ms"
        result[b["name"].split("/")[1]] = b["cpu_time"] * 1e-3 / b["pairs"]
    return result


def choclo_per_pair(kinds, e, n, u, bounds):
    """CPU seconds per pair of each kind, and the rows, in this project's units."""
    result = {}
    for name, along, magnetisation in kinds:
        rows(name, along, magnetisation, e[:1], n[:1], u[:1], bounds)  # compiled before timing
        start = time.process_time()
        computed, factor = rows(name, along, magnetisation, e, n, u, bounds)
        result[name] = ((time.process_time() - start) / computed.size, factor * computed)
    return result


def main():
    bench, rounds = sys.argv[1], int(sys.argv[2])
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([bench, f"--write-problem={folder}"], check=True)
        x, y, z, stations, kinds = read_problem(folder)
        e, n, u = 1e3 * stations[:, 0], 1e3 * stations[:, 1], -1e3 * stations[:, 2]
        bounds = cells(x, y, z)
        ours, theirs = [], []
        for _ in range(rounds):
            ours.append(ours_per_pair(bench))
            theirs.append(choclo_per_pair(kinds, e, n, u, bounds))
        print(f"{'kind':5} {'ours ns/pair':>13} {'choclo ns/pair':>15} {'ratio':>7} "
              f"{'difference':>11}")
        for name, _, _ in kinds:
            mine = min(times[name] for times in ours)
            peer = min(times[name][0] for times in theirs)
            our_rows = np.fromfile(f"{folder}/{name}.bin").reshape(stations.shape[0], -1)
            largest = np.abs(our_rows).max(axis=1)
            difference = np.abs(our_rows - theirs[0][name][1]).max(axis=1) / largest
            print(f"{name:5} {mine * 1e9:13.2f} {peer * 1e9:15.1f} {peer / mine:7.1f} "
                  f"{difference.max():11.1e}")

main()
