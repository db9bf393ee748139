"""Scores one inversion of the two-block survey: misfit and the recovered blocks, as a table row.

usage: score_inversion.py LABEL SECONDS CPU_SECONDS SURVEY_CSV BLOCKS_CSV CELLS_CSV DENSITY
                          PREDICTED
  SECONDS, CPU_SECONDS  wall and CPU time of the run, as printed
  SURVEY_CSV  x,y,height,gz,sigma (km, mGal): the observed data and their sigma
  BLOCKS_CSV  name,x_min,x_max,y_min,y_max,depth_min,depth_max,density (km, kg/m^3)
  CELLS_CSV   the true model as a model table (cell centres and sizes, km)
  DENSITY     the recovered densities in the same cell order: orvanta_invert's model.csv, or a
              Tomofast-x model file (the count, then one value per cell)
  PREDICTED   the predicted data in station order: orvanta_invert's data.csv (predicted_mGal),
              or a Tomofast-x data file (the count, then "X Y Z value" per station, mGal)

Printed per block: the depth of the density-weighted centroid of the cells under its footprint
whose density has the block's sign (km), and the mean density of the cells inside it (kg/m^3).
"""

import csv
import sys


def table(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(line for line in f if not line.startswith("#")))


def numbers_after_count(path, column):
    with open(path) as f:
        lines = [line.split() for line in f if line.strip()]
    count = int(lines[0][0])
    values = [float(fields[column]) for fields in lines[1:]]
    if len(values) != count:
        sys.exit(f"{path}: {len(values)} values for a count of {count}")
    return values


def densities(path):
    with open(path) as f:
        first = f.readline()
    if first.startswith("#"):
        return [float(row["density_kg_m3"]) for row in table(path)]
    return numbers_after_count(path, 0)


def predictions(path):
    with open(path) as f:
        first = f.readline()
    if first.startswith("#"):
        return [float(row["predicted_mGal"]) for row in table(path)]
    return numbers_after_count(path, 3)


def chi2_per_datum(stations, predicted):
    if len(predicted) != len(stations):
        sys.exit(f"{len(predicted)} predicted values for {len(stations)} stations")
    total = sum(((float(s["gz"]) - p) / float(s["sigma"])) ** 2
                for s, p in zip(stations, predicted))
    return total / len(stations)


def block_recovery(block, cells, density):
    keys = ("x_min", "x_max", "y_min", "y_max", "depth_min", "depth_max", "density")
    x0, x1, y0, y1, z0, z1, rho = (float(block[k]) for k in keys)
    weight = weighted_depth = inside_sum = 0.0
    inside = 0
    for cell, value in zip(cells, density):
        x, y, z = float(cell["x_km"]), float(cell["y_km"]), float(cell["depth_km"])
        if not (x0 < x < x1 and y0 < y < y1):
            continue
        if value * rho > 0:
            weight += abs(value)
            weighted_depth += abs(value) * z
        if z0 < z < z1:
            inside += 1
            inside_sum += value
    centroid = weighted_depth / weight if weight > 0 else float("nan")
    return centroid, inside_sum / inside


def main(label, seconds, cpu_seconds, survey_csv, blocks_csv, cells_csv, density_path,
         predicted_path):
    stations, blocks, cells = table(survey_csv), table(blocks_csv), table(cells_csv)
    density = densities(density_path)
    if len(density) != len(cells):
        sys.exit(f"{density_path}: {len(density)} densities for {len(cells)} cells")
    chi2 = chi2_per_datum(stations, predictions(predicted_path))
    row = f"{label:<34} {seconds:>8} {cpu_seconds:>8} {chi2:8.3f}"
    for block in blocks:
        centroid, mean = block_recovery(block, cells, density)
        row += f" {centroid:11.2f} {mean:11.1f}"
    print(row)


if __name__ == "__main__":
    if len(sys.argv) != 9:
        sys.exit(__doc__)
    main(*sys.argv[1:])
