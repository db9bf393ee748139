"""Prints what VTK's own reader makes of a .vtr file, for the writer's test to compare.

Usage: read_vtr.py FILE. Lines: "dimensions NX NY NZ" (points), "bounds XMIN XMAX YMIN YMAX ZMIN
ZMAX", "density TYPE COUNT ACTIVE" (the cell array, its VTK type, its tuples, and whether it is
the active scalars), then "cell X Y Z VALUE" per cell, X Y Z its centre. Exits non-zero when VTK
cannot read the file.
"""
import sys

from vtkmodules.vtkIOXML import vtkXMLRectilinearGridReader


def main(path):
    reader = vtkXMLRectilinearGridReader()
    reader.SetFileName(path)
    reader.Update()
    grid = reader.GetOutput()
    array = grid.GetCellData().GetArray("density")
    # VTK reports a broken file on stderr and leaves the grid empty; it raises nothing.
    if array is None or grid.GetNumberOfCells() == 0:
        sys.exit("VTK could not read " + path)
    scalars = grid.GetCellData().GetScalars()
    print("dimensions", *grid.GetDimensions())
    print("bounds", *(repr(b) for b in grid.GetBounds()))
    print("density", array.GetDataTypeAsString(), array.GetNumberOfTuples(),
          int(scalars is not None and scalars.GetName() == "density"))
    for c in range(grid.GetNumberOfCells()):
        b = grid.GetCell(c).GetBounds()
        centre = ((b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2)
        print("cell", *(repr(v) for v in centre), repr(array.GetValue(c)))


if __name__ == "__main__":
    main(sys.argv[1])
