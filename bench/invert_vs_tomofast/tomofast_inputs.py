"""Writes one survey and one mesh as the input files of Tomofast-x 2.0, gravity only.

Tomofast-x works in SI units and, with global.zAxisDirection = 1, in depth space (z down), as
its source reads them (src/inversion/model_IO.F90, src/forward/gravmag/data_gravmag.f90):
  model grid   N, then per cell "X1 X2 Y1 Y2 Z1 Z2 i j k" in metres, i fastest, then j, then k
               from the top: the order of our cells, so densities pass through unchanged;
  data         N, then per station "X Y Z value", metres, Z = -height (above the ground is
               negative depth), values in the units that global.grav.dataUnitsMultiplier turns
               into m/s^2: 1e-5 for mGal, so values stay in mGal, gz positive down as ours;
  data error   N, then one sigma per station, in the same units as the values;
  model        N, then one density per cell, kg/m^3 (global.grav.modelUnitsMultiplier = 1).

usage: tomofast_inputs.py SURVEY_CSV CELLS_CSV OUT_DIR
  SURVEY_CSV  x,y,height,gz,sigma (km, mGal), '#' lines skipped
  CELLS_CSV   a model table as orvanta_invert writes model.csv (the true model)
Writes grid.txt, data.txt, error.txt, true_density.txt and three parameter files:
  forward_check.txt  the field of the true model, no inversion;
  defaults.txt       the program's own inversion defaults, data unweighted;
  to_target.txt      data weighted by their sigma, each linear solve stopped once the RMS of
                     the normalised residuals reaches 1 (chi^2/N = 1).
"""

import csv
import os
import sys

M_PER_KM = 1000.0
MGAL_IN_SI = 1e-5


def rows(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(line for line in f if not line.startswith("#")))


def write_lines(path, lines):
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def distinct_count(values):
    return len(sorted({round(v, 9) for v in values}))


def parameter_file(path, out_folder, shape, n_data, extra):
    here = os.path.dirname(os.path.abspath(path))
    lines = [
        f"global.outputFolderPath = {out_folder}/",
        "global.description = two buried blocks, gravity only",
        f"global.grav.dataUnitsMultiplier = {MGAL_IN_SI}",
        "global.grav.modelUnitsMultiplier = 1.0",
        "global.zAxisDirection = 1",
        "modelGrid.size = %d %d %d" % shape,
        f"modelGrid.grav.file = {here}/grid.txt",
        f"forward.data.grav.nData = {n_data}",
        f"forward.data.grav.dataGridFile = {here}/data.txt",
        "forward.data.grav.nDataComponents = 1",
        "forward.data.grav.type = 1",
        "inversion.joint.grav.problemWeight = 1.d0",
        "inversion.joint.magn.problemWeight = 0.d0",
    ] + [line.replace("@HERE@", here) for line in extra]
    write_lines(path, lines)


def main(survey_csv, cells_csv, out_dir):
    os.makedirs(out_dir, exist_ok=True)
    stations = rows(survey_csv)
    cells = rows(cells_csv)
    xs = [float(c["x_km"]) for c in cells]
    ys = [float(c["y_km"]) for c in cells]
    zs = [float(c["depth_km"]) for c in cells]
    shape = (distinct_count(xs), distinct_count(ys), distinct_count(zs))
    if shape[0] * shape[1] * shape[2] != len(cells):
        sys.exit(f"{cells_csv}: the cells do not form a tensor mesh")

    grid = [str(len(cells))]
    for n, c in enumerate(cells):
        i, j, k = n % shape[0] + 1, n // shape[0] % shape[1] + 1, n // (shape[0] * shape[1]) + 1
        half = [float(c[key]) / 2 for key in ("dx_km", "dy_km", "dz_km")]
        centre = (xs[n], ys[n], zs[n])
        faces = []
        for axis in range(3):
            faces += [(centre[axis] - half[axis]) * M_PER_KM,
                      (centre[axis] + half[axis]) * M_PER_KM]
        grid.append(" ".join(f"{v:.6f}" for v in faces) + f" {i} {j} {k}")
    write_lines(os.path.join(out_dir, "grid.txt"), grid)

    write_lines(os.path.join(out_dir, "true_density.txt"),
                [str(len(cells))] + [c["density_kg_m3"] for c in cells])
    data = [str(len(stations))]
    for s in stations:
        x, y, height = (float(s[key]) * M_PER_KM for key in ("x", "y", "height"))
        data.append(f"{x:.6f} {y:.6f} {-height:.6f} {s['gz']}")
    write_lines(os.path.join(out_dir, "data.txt"), data)
    write_lines(os.path.join(out_dir, "error.txt"),
                [str(len(stations))] + [s["sigma"] for s in stations])

    n = len(stations)
    out = os.path.abspath(out_dir)
    forward_check = os.path.join(out_dir, "forward_check.txt")
    parameter_file(forward_check, f"{out}/run_forward_check", shape, n, [
        "forward.data.grav.useSyntheticModelForDataValues = 1",
        "forward.data.grav.syntheticModelFile = @HERE@/true_density.txt",
        "inversion.nMajorIterations = 0",
    ])
    parameter_file(os.path.join(out_dir, "defaults.txt"), f"{out}/run_defaults", shape, n, [])
    parameter_file(os.path.join(out_dir, "to_target.txt"), f"{out}/run_to_target", shape, n, [
        "forward.data.grav.useError = 1",
        "forward.data.grav.errorFile = @HERE@/error.txt",
        "inversion.targetMisfit = 1.0",
    ])


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
