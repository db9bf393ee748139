"""Times Qhull's Delaunay triangulation (through scipy) on point files written by contour_bench."""
import sys
import time

import numpy as np
from scipy.spatial import Delaunay

for path in sys.argv[1:]:
    points = np.loadtxt(path)
    best = float("inf")
    repeats = 3 if len(points) <= 100000 else 1
    for _ in range(repeats):
        start = time.perf_counter()
        triangles = Delaunay(points).simplices
        best = min(best, time.perf_counter() - start)
    print(f"{len(points):>9d} stations  Qhull {best * 1000:10.1f} ms  {len(triangles)} triangles")
