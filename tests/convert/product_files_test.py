#!/usr/bin/env python3
"""vrenk_convert on NetCDF files written the way products and tools write them
(netCDF4-python, ncgen from CDL, CDO, NCO), each result read back by a reader of r2c
text of its own (numpy), never by the converter's parser: the layouts, attributes,
calendars, grids and series whose numbers the converter must read right, or refuse with
the option or the step that settles them.

Run by ctest: product_files_test.py CONVERT_BINARY [unittest options]
"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

import netCDF4
import numpy as np

CONVERT = None  # the built vrenk_convert, from the command line

# The shared header of the small files: 2 x 2 cells of 0.1 degree, 32-bit coordinates.
HEADER = """dimensions: time = UNLIMITED ; lat = 2 ; lon = 2 ;
variables:
  float lat(lat) ; lat:units = "degrees_north" ;
  float lon(lon) ; lon:units = "degrees_east" ;
"""
GRID_DATA = "lat = 42.05, 42.15 ;\n  lon = -80.05, -79.95 ;\n"


def cdl(variables, data):
    """A CDL file of the shared header with more variables and data."""
    return "netcdf f {\n" + HEADER + variables + "\ndata:\n  " + GRID_DATA + data + "\n}\n"


def run(directory, command, env=None):
    full_env = dict(os.environ)
    full_env.pop("SOURCE_DATE_EPOCH", None)
    full_env.update(env or {})
    done = subprocess.run(command, cwd=directory, capture_output=True, text=True, env=full_env)
    return done.returncode, done.stdout, done.stderr


def ncgen(directory, name, text):
    with open(os.path.join(directory, name + ".cdl"), "w") as f:
        f.write(text)
    status, _, err = run(directory, ["ncgen", "-4", "-o", name + ".nc", name + ".cdl"])
    assert status == 0, err
    return name + ".nc"


def convert(directory, *args, env=None):
    return run(directory, [CONVERT, "--quiet", *args], env)


def read_r2c(path):
    """The header keywords and the frames of an r2c file: [(stamp, rows x cols array)],
    row 1 (the southernmost) first, as the text says."""
    header, frames = {}, []
    with open(path) as f:
        lines = f.read().splitlines()
    i = 0
    while i < len(lines) and not lines[i].startswith(":endHeader"):
        words = lines[i].split()
        if words and words[0].startswith(":"):
            header[words[0][1:]] = " ".join(words[1:])
        i += 1
    cols, rows = int(header["xCount"]), int(header["yCount"])
    i += 1
    while i < len(lines):
        m = re.match(r':Frame\s+\d+\s+\d+\s+"(\d+)/(\d+)/(\d+)\s+(\d+):', lines[i])
        assert m, "not a frame line: " + lines[i]
        stamp = tuple(int(g) for g in m.groups())
        values = []
        i += 1
        while not lines[i].startswith(":EndFrame"):
            values += [float(v) for v in lines[i].split()]
            i += 1
        frames.append((stamp, np.array(values).reshape(rows, cols)))
        i += 1
    return header, frames


class ProductFiles(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def converted(self, *args, env=None):
        """Converts into out.r2c; returns the summary line and the frames as read back."""
        if os.path.exists(self.path("out.r2c")):
            os.remove(self.path("out.r2c"))
        status, out, err = convert(self.dir, *args, "out.r2c", env=env)
        self.assertEqual(status, 0, err)
        self.assertFalse(os.path.exists(self.path("out.r2c.partial")))
        return out, read_r2c(self.path("out.r2c"))[1]

    def refused(self, *args, expect=()):
        """Converts into out.r2c, which must be refused with exit status 1 and a message
        holding every text of `expect`; returns the message."""
        if os.path.exists(self.path("out.r2c")):
            os.remove(self.path("out.r2c"))
        status, _, err = convert(self.dir, *args, "out.r2c")
        self.assertEqual(status, 1, err)
        for text in expect:
            self.assertIn(text, err)
        self.assertFalse(os.path.exists(self.path("out.r2c")))
        self.assertFalse(os.path.exists(self.path("out.r2c.partial")))
        return err

    # Fault 1 and the layouts about it: chunks larger than the frame, unlimited spatial
    # dimensions, chunks that do not divide the grid, with and without compression, read
    # as netCDF4-python reads the variable.
    def test_chunk_layouts_read_as_netcdf4_python_reads_them(self):
        layouts = [
            # name, unlimited spatial dimensions, rows, cols, chunk sizes, type, compression
            ("issue: 2 x 2 unlimited, chunks 1 x 4 x 4", True, 2, 2, (1, 4, 4), "f4", False),
            ("chunks larger than the frame, compressed doubles", True, 3, 5, (1, 8, 8), "f8", True),
            ("chunks that do not divide the grid", False, 5, 7, (1, 2, 3), "f8", True),
            ("unlimited dimensions, partial edge chunks", True, 5, 7, (1, 4, 4), "f4", True),
            ("several steps in one chunk", False, 3, 4, (3, 2, 2), "f4", True),
        ]
        for name, unlimited, rows, cols, chunks, dtype, compressed in layouts:
            with self.subTest(name):
                with netCDF4.Dataset(self.path("c.nc"), "w") as ds:
                    ds.createDimension("time", None)
                    ds.createDimension("lat", None if unlimited else rows)
                    ds.createDimension("lon", None if unlimited else cols)
                    time = ds.createVariable("time", "f8", ("time",))
                    time.units = "hours since 2018-01-01 00:00:00"
                    lat = ds.createVariable("lat", "f8", ("lat",))
                    lat.units = "degrees_north"
                    lon = ds.createVariable("lon", "f8", ("lon",))
                    lon.units = "degrees_east"
                    pr = ds.createVariable("pr", dtype, ("time", "lat", "lon"), chunksizes=chunks,
                                           zlib=compressed, shuffle=compressed)
                    pr.units = "mm"
                    lat[:] = 42.05 + 0.1 * np.arange(rows)
                    lon[:] = -80.05 + 0.1 * np.arange(cols)
                    time[:] = [1, 2, 3]
                    pr[:] = np.arange(3 * rows * cols).reshape(3, rows, cols) * 0.25 + 1
                with netCDF4.Dataset(self.path("c.nc")) as ds:
                    expected = np.array(ds["pr"][:])
                _, frames = self.converted("--not-accumulated", "c.nc")
                self.assertEqual([f[0] for f in frames], [(2018, 1, 1, h) for h in (1, 2, 3)])
                for step, (_, values) in enumerate(frames):
                    np.testing.assert_array_equal(values, expected[step])

    # Faults 2, 3, 4 and 8, and the readings the file or the values settle: amounts or
    # running totals, never guessed. Each row: the file, the arguments, and either the
    # amounts read back or the texts of the refusal.
    def test_amounts_or_running_totals(self):
        tp = "  int time(time) ; time:units = \"hours since 1900-01-01 00:00:00.0\" ; time:calendar = \"gregorian\" ;\n" \
             "  float tp(time, lat, lon) ; tp:units = \"m\" ; tp:long_name = \"Total precipitation\" ;"
        two_mm_shower = ncgen(self.dir, "shower", cdl(tp, "time = 1034379, 1034380, 1034381, 1034382 ;\n"
                                                      "  tp = " + ", ".join(["0"] * 4 + ["0.002"] * 12) + " ;"))
        packed = ("  int time(time) ; time:units = \"hours since 1900-01-01 00:00:00.0\" ;\n"
                  "  short tp(time, lat, lon) ; tp:units = \"m\" ; tp:scale_factor = 2.e-7 ; tp:add_offset = 0. ;\n"
                  "  tp:_FillValue = -32767s ;")
        dips = [[5000, 5000, 5000, 5000], [10000] * 4, [9999, 10000, 10000, 10000], [15000] * 4,
                [14999, 15000, 15000, 15000]]
        noisy = ncgen(self.dir, "noisy", cdl(packed, "time = 1034377, 1034378, 1034379, 1034380, 1034381 ;\n"
                                             "  tp = " + ", ".join(str(v) for step in dips for v in step) + " ;"))
        ecmwf = ncgen(self.dir, "ecmwf", cdl(
            "  double time(time) ; time:units = \"hours since 2018-01-01 00:00:00\" ;\n"
            "  float tp(time, lat, lon) ; tp:units = \"m\" ;",
            "time = 5, 6, 7, 8, 17, 18, 19, 20 ;\n  tp = " +
            ", ".join(v for v in ["0.011", "0.012", "0.001", "0.002"] * 2 for _ in range(4)) + " ;"))
        fall = ncgen(self.dir, "fall", cdl(packed, "time = 1034377, 1034378, 1034379 ;\n"
                                           "  tp = 5000, 5000, 5000, 5000, 10000, 10000, 10000, 10000, "
                                           "10000, 10000, 9000, 10000 ;"))
        self.three_days_of_running_totals("land.nc")
        self.totals_with_bounds_from_the_restart("bounds.nc")
        self.accumulated_grib_attributes("grib.nc")

        ones = np.ones((2, 2))
        cases = [
            # 2: a shower then dry, or a steady rain: the file cannot tell, and nothing is guessed.
            ("2: one rise over 4 hours", [two_mm_shower], None,
             ["cannot tell whether the values are amounts per hour or running totals",
              "never fall over these 4 hours: running totals or a steady rain?", "--not-accumulated",
              "--accumulated"]),
            ("2 with --not-accumulated", ["--not-accumulated", two_mm_shower], [0, 2, 2, 2], None),
            ("2 with --accumulated", ["--accumulated", two_mm_shower], [2, 0, 0], None),
            # 3: one packing step down now and then is the rounding of a running total.
            ("3: packing noise over 5 hours", [noisy], None, ["never fall over these 5 hours", "--accumulated"]),
            ("3 with --accumulated", ["--accumulated", noisy], [1, 1, 0, 1, 0], None),
            ("3 over three days, told by the values", ["land.nc"], "three days", None),
            ("a fall beyond the rounding with --accumulated", ["--accumulated", fall], None,
             ["the running total at row 2, column 1 of the file falls from 2 mm to 1.8 mm in the hour ending at "
              "2018-01-01 03:00:00, more than its rounding as stored"]),
            # 4: falls at 07 and 19 only: totals from 06 and 18, or amounts; the option settles it.
            ("4: two restarts a day over 8 hours", [ecmwf], None,
             ["fall only in the hours ending at 07:00 and 19:00", "here --accumulated=06,18"]),
            ("4 with --accumulated=06,18", ["--accumulated=06,18", ecmwf], [1] * 6, None),
            ("running totals whose bounds begin at the restart", ["bounds.nc"], [1, 2, 3, 4], None),
            ("GRIB_stepType accum says not since when", ["grib.nc"], None,
             ["accumulated (GRIB_stepType \"accum\"), but not since when"]),
        ]
        for name, args, amounts, refusal in cases:
            with self.subTest(name):
                if refusal is not None:
                    self.refused(*args, expect=refusal)
                    continue
                out, frames = self.converted(*args)
                if amounts == "three days":
                    self.check_three_days(out, frames)
                    continue
                self.assertEqual(len(frames), len(amounts), out)
                for (_, values), amount in zip(frames, amounts):
                    np.testing.assert_allclose(values, amount * ones, atol=1e-6)

        # 8: the converter's own NetCDF comes back: its cell_methods and one-hour bounds say amounts.
        ncgen(self.dir, "storm", cdl("  double time(time) ; time:units = \"hours since 2018-01-01 00:00:00\" ;\n"
                                     "  float pr(time, lat, lon) ; pr:units = \"mm\" ;",
                                     "time = 1, 2, 3, 4 ;\n  pr = " +
                                     ", ".join(v for v in ["0.4", "1.6", "3.2", "0"] for _ in range(4)) + " ;"))
        for command in (["--not-accumulated", "storm.nc", "storm.r2c"], ["storm.r2c", "back.nc"],
                        ["back.nc", "again.r2c"]):
            status, _, err = convert(self.dir, *command)
            self.assertEqual(status, 0, err)
        _, dump, _ = run(self.dir, ["ncdump", "-h", "back.nc"])
        self.assertIn('cell_methods = "time: sum"', dump)
        frames = read_r2c(self.path("again.r2c"))[1]
        self.assertEqual([f[0] for f in frames], [(2018, 1, 1, h) for h in (1, 2, 3, 4)])
        for (_, values), amount in zip(frames, [0.4, 1.6, 3.2, 0]):
            np.testing.assert_array_equal(values.astype(np.float32), np.float32(amount) * np.float32(ones))

    # ERA5-Land as the old CDS wrote it: tp packed in 16 bits, a running total from 00 UTC,
    # over three days and a bit; the totals step back by a packing step now and then.
    def three_days_of_running_totals(self, name):
        rng = np.random.default_rng(25)
        hours = 3 * 24 + 3
        times = 1034377 + np.arange(hours)  # from 2018-01-01 01:00
        amounts = np.where(rng.random((hours, 2, 2)) < 0.4, rng.integers(1, 30, (hours, 2, 2)) * 0.1, 0.0)
        amounts[5, 0, 0], amounts[10, 0, 0] = 1.0, 0.0
        scale = 1e-6  # m: a packing step is 0.001 mm
        stored = np.zeros((hours, 2, 2), dtype=np.int64)
        for h in range(hours):
            restart = h % 24 == 0  # the hour ending at 01:00
            stored[h] = np.round(amounts[h] * 1000) + (0 if restart else stored[h - 1])
        stored[10, 0, 0] -= 1  # the total steps back by a packing step, as packed ERA5-Land's do
        with netCDF4.Dataset(self.path(name), "w") as ds:
            for d, n in (("time", None), ("lat", 2), ("lon", 2)):
                ds.createDimension(d, n)
            time = ds.createVariable("time", "i4", ("time",))
            time.units = "hours since 1900-01-01 00:00:00.0"
            time.calendar = "gregorian"
            ds.createVariable("lat", "f4", ("lat",))[:] = [42.05, 42.15]
            ds["lat"].units = "degrees_north"
            ds.createVariable("lon", "f4", ("lon",))[:] = [-80.05, -79.95]
            ds["lon"].units = "degrees_east"
            tp = ds.createVariable("tp", "i2", ("time", "lat", "lon"), fill_value=-32767)
            tp.set_auto_maskandscale(False)
            tp.scale_factor = scale
            tp.add_offset = 0.0
            tp.units = "m"
            time[:] = times
            tp[:] = stored.astype(np.int16)
        # Each hour's amount: the total less the highest total before it since the restart.
        self.three_days_amounts = np.zeros((hours, 2, 2))
        highest = np.zeros((2, 2))
        for h in range(hours):
            if h % 24 == 0:
                highest = np.zeros((2, 2))
            self.three_days_amounts[h] = np.maximum(stored[h] - highest, 0) * scale * 1000
            highest = np.maximum(highest, stored[h])

    def check_three_days(self, out, frames):
        self.assertIn("amounts of the running totals, which start again at 0:00 UTC, as the values show", out)
        self.assertIn("1 fall of a running total within its rounding as stored written as 0", out)
        self.assertEqual(len(frames), len(self.three_days_amounts))
        for (_, values), amount in zip(frames, self.three_days_amounts):
            np.testing.assert_allclose(values, amount, atol=1e-6)

    # CF's way of saying a running total: bounds from the restart to the step's end, as
    # CDO writes ECMWF's accumulated fields.
    def totals_with_bounds_from_the_restart(self, name):
        with netCDF4.Dataset(self.path(name), "w") as ds:
            for d, n in (("time", None), ("lat", 2), ("lon", 2), ("bnds", 2)):
                ds.createDimension(d, n)
            time = ds.createVariable("time", "f8", ("time",))
            time.units = "hours since 2018-01-01 00:00:00"
            time.bounds = "time_bnds"
            ds.createVariable("time_bnds", "f8", ("time", "bnds"))[:] = [[0, 1], [0, 2], [0, 3], [0, 4]]
            ds.createVariable("lat", "f4", ("lat",))[:] = [42.05, 42.15]
            ds["lat"].units = "degrees_north"
            ds.createVariable("lon", "f4", ("lon",))[:] = [-80.05, -79.95]
            ds["lon"].units = "degrees_east"
            tp = ds.createVariable("tp", "f4", ("time", "lat", "lon"))
            tp.units = "mm"
            tp.cell_methods = "time: sum"
            time[:] = [1, 2, 3, 4]
            tp[:] = np.array([1, 3, 6, 10], dtype=float)[:, None, None] * np.ones((1, 2, 2))

    # The new CDS keeps the GRIB step type: "accum" is ERA5's one hour as well as
    # ERA5-Land's day so far.
    def accumulated_grib_attributes(self, name):
        ncgen(self.dir, name[:-3], cdl(
            "  double time(time) ; time:units = \"hours since 2018-01-01 00:00:00\" ;\n"
            "  float tp(time, lat, lon) ; tp:units = \"m\" ; tp:GRIB_stepType = \"accum\" ; tp:GRIB_paramId = 228 ;",
            "time = 1, 2, 3 ;\n  tp = " + ", ".join(["0.001"] * 4 + ["0.002"] * 8) + " ;"))

    # Faults 6 and 7: missing_value in a type other than the variable's, _Unsigned.
    def test_missing_values_in_any_type_and_unsigned_integers(self):
        cases = [
            ("6: missing_value a double on floats",
             "  double time(time) ; time:units = \"hours since 2018-01-01 00:00:00\" ;\n"
             "  float pr(time, lat, lon) ; pr:units = \"mm\" ; pr:missing_value = 1.e+20 ;",
             "time = 1, 2 ;\n  pr = 1, 1e20f, 1, 1, 2, 2, 2, 2 ;",
             [[[1, 0], [1, 1]], [[2, 2], [2, 2]]], ", 1 missing values written as 0"),
            ("_FillValue a short's on bytes",
             "  double time(time) ; time:units = \"hours since 2018-01-01 00:00:00\" ;\n"
             "  byte pr(time, lat, lon) ; pr:units = \"mm\" ; pr:missing_value = -1s ;",
             "time = 1, 2 ;\n  pr = 1, -1, 3, 4, 5, 6, 7, 8 ;",
             [[[1, 0], [3, 4]], [[5, 6], [7, 8]]], ", 1 missing values written as 0"),
            ("7: _Unsigned on shorts",
             "  double time(time) ; time:units = \"hours since 2018-01-01 00:00:00\" ;\n"
             "  short pr(time, lat, lon) ; pr:units = \"mm\" ; pr:scale_factor = 0.001f ; pr:_Unsigned = \"true\" ;",
             "time = 1 ;\n  pr = -25536, 1000, 0, 500 ;",
             [[[40, 1], [0, 0.5]]], ", 0 missing values written as 0"),
            ("_Unsigned with its fill value",
             "  double time(time) ; time:units = \"hours since 2018-01-01 00:00:00\" ;\n"
             "  byte pr(time, lat, lon) ; pr:units = \"mm\" ; pr:_Unsigned = \"true\" ; pr:_FillValue = -1b ;",
             "time = 1 ;\n  pr = -56, -1, 0, 5 ;",
             [[[200, 0], [0, 5]]], ", 1 missing values written as 0"),
        ]
        for name, variables, data, expected, summary in cases:
            with self.subTest(name):
                ncgen(self.dir, "m", cdl(variables, data))
                out, frames = self.converted("--not-accumulated", "m.nc")
                self.assertIn(summary, out)
                self.assertNotIn("below 0", out)
                with open(self.path("out.r2c")) as f:
                    self.assertNotIn("E+", f.read())
                self.assertEqual(len(frames), len(expected))
                for (_, values), want in zip(frames, expected):
                    np.testing.assert_allclose(values, want, rtol=1e-6)
        # netCDF4-python reads the unsigned file as the converter does.
        with netCDF4.Dataset(self.path("m.nc")) as ds:
            self.assertEqual(int(ds["pr"][0, 0, 0]), 200)

    # Faults 5 and 9: a one-step daily file, and IMERG's julian calendar.
    def test_one_step_daily_files_and_the_julian_calendar(self):
        daily = "  double time(time) ; time:units = \"hours since 1900-01-01 00:00:00\" ;\n" \
                "  float precip(time, lat, lon) ; precip:units = \"{units}\" ; {attributes}"
        data = "time = {time} ;\n  precip = 12.5, 3, 0, 7 ;"
        cases = [
            # name, units, attributes, time, arguments, stamp (None: refused with the texts)
            ("5: cell_methods time: sum", "mm", "precip:cell_methods = \"time: sum\" ;", 1034376, [],
             (2018, 1, 1, 1)),
            ("units per day", "mm/day", "", 1034376, [], (2018, 1, 1, 1)),
            ("nothing says, at 00:00", "mm", "", 1034376, [],
             ["is the only step and has no time bounds", "give --daily or --hourly"]),
            ("nothing says, --daily", "mm", "", 1034376, ["--daily", "--not-accumulated"], (2018, 1, 1, 1)),
            ("nothing says, --hourly", "mm", "", 1034376, ["--hourly", "--not-accumulated"], (2018, 1, 1, 0)),
            ("an interval in cell_methods", "mm", "precip:cell_methods = \"time: sum (interval: 1 hour)\" ;",
             1034376, [], (2018, 1, 1, 0)),
        ]
        for name, units, attributes, time, args, expected in cases:
            with self.subTest(name):
                ncgen(self.dir, "d", cdl(daily.format(units=units, attributes=attributes), data.format(time=time)))
                if isinstance(expected, list):
                    self.refused(*args, "d.nc", expect=expected)
                    continue
                _, frames = self.converted(*args, "d.nc")
                self.assertEqual([f[0] for f in frames], [expected])
                np.testing.assert_array_equal(frames[0][1], [[12.5, 3], [0, 7]])

        # 9: IMERG as shipped: a group, (time, lon, lat), mm/hr over half hours, julian.
        for name, units, start, expect in [
            ("9: IMERG", "seconds since 1970-01-01 00:00:00 UTC", 1514764800, (2018, 1, 1, 1)),
            ("julian before 1900-03-01", "seconds since 1970-01-01 00:00:00 UTC", -2208988800,
             ["calendar \"julian\": step 1 at 1900-01-01 00:00:00 lies outside 1900-03-01 to 2100-02-28",
              "ncatted -a calendar,time,o,c,standard"]),
            ("julian reference date before 1900-03-01", "hours since 1900-01-01 00:00:00", 1034376 * 3600,
             ["its reference date 1900-01-01 00:00:00 lies outside"]),
        ]:
            with self.subTest(name):
                self.imerg("imerg.nc", units, start)
                if isinstance(expect, list):
                    self.refused("--var", "/Grid/precipitation", "imerg.nc", expect=expect)
                    continue
                out, frames = self.converted("--var", "/Grid/precipitation", "imerg.nc")
                self.assertEqual([f[0] for f in frames], [expect], out)
                np.testing.assert_array_equal(frames[0][1], [[3, 3], [3, 3]])

    def imerg(self, name, units, start):
        """IMERG's layout: the half hours from `start` (seconds since 1970) in `units`."""
        per_unit = 3600 if units.startswith("hours") else 1
        t0 = (start - (-2208988800 if per_unit == 3600 else 0)) // per_unit
        half = 1800 // per_unit if per_unit == 1 else 1  # in hours the refusal comes first
        with netCDF4.Dataset(self.path(name), "w") as ds:
            grid = ds.createGroup("Grid")
            for d, n in (("time", None), ("lon", 2), ("lat", 2), ("nv", 2)):
                grid.createDimension(d, n)
            time = grid.createVariable("time", "f8", ("time",))
            time.units = units
            time.calendar = "julian"
            time.bounds = "time_bnds"
            grid.createVariable("lon", "f4", ("lon",))[:] = [-80.05, -79.95]
            grid["lon"].units = "degrees_east"
            grid.createVariable("lat", "f4", ("lat",))[:] = [42.05, 42.15]
            grid["lat"].units = "degrees_north"
            precipitation = grid.createVariable("precipitation", "f4", ("time", "lon", "lat"), fill_value=-9999.9)
            precipitation.units = "mm/hr"
            time[:] = [t0, t0 + half]
            grid.createVariable("time_bnds", "f8", ("time", "nv"))[:] = [[t0, t0 + half], [t0 + half, t0 + 2 * half]]
            precipitation[:] = np.array([2, 4], dtype=float)[:, None, None] * np.ones((1, 2, 2))

    # Fault 10: wgrib2's Stage IV, two-dimensional latitude and longitude and no x and y:
    # refused with the CDO steps, which then give a file that converts.
    def test_a_grid_without_coordinate_variables_is_pointed_to_cdo(self):
        ncgen(self.dir, "stage4", """netcdf stage4 {
dimensions: time = UNLIMITED ; y = 3 ; x = 4 ;
variables:
  double time(time) ; time:units = "seconds since 1970-01-01 00:00:00.0 0:00" ;
  double latitude(y, x) ; latitude:units = "degrees_north" ; latitude:long_name = "latitude" ;
  double longitude(y, x) ; longitude:units = "degrees_east" ; longitude:long_name = "longitude" ;
  float APCP_surface(time, y, x) ; APCP_surface:_FillValue = 9.999e+20f ; APCP_surface:units = "kg/m^2" ;
    APCP_surface:short_name = "APCP_surface" ; APCP_surface:long_name = "Total Precipitation" ;
data:
  time = 1514768400 ;
  latitude = 42, 42, 42, 42, 42.1, 42.1, 42.1, 42.1, 42.2, 42.2, 42.2, 42.2 ;
  longitude = -80, -79.9, -79.8, -79.7, -80, -79.9, -79.8, -79.7, -80, -79.9, -79.8, -79.7 ;
  APCP_surface = 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 ;
}
""")
        err = self.refused("stage4.nc", expect=["--cdo-grid", "cdo remapbil,model.grid with_coordinates.nc"])
        # The steps it names put the field onto a model grid that then converts.
        with open(self.path("model.r2c"), "w") as f:
            f.write(":FileType r2c  ASCII  EnSim 1.0\n:Projection LatLong\n:Ellipsoid WGS84\n:xOrigin -80\n"
                    ":yOrigin 42\n:xCount 2\n:yCount 2\n:xDelta 0.1\n:yDelta 0.1\n:endHeader\n")
        steps = re.search(r"with CDO first \((.*)\) and convert remapped.nc", err).group(1)
        steps = steps.replace("basin/GRID.pdl", "model.r2c").replace("vrenk_convert", CONVERT)
        for step in steps.split("; "):
            words = step.split(" > ")
            if len(words) == 2:
                status, out, step_err = run(self.dir, words[0].split())
                with open(self.path(words[1]), "w") as f:
                    f.write(out)
            else:
                status, _, step_err = run(self.dir, ["bash", "-c", step])
            self.assertEqual(status, 0, step + ": " + step_err)
        _, frames = self.converted("--not-accumulated", "remapped.nc")
        self.assertEqual(len(frames), 1)
        self.assertTrue(np.all((frames[0][1] > 1) & (frames[0][1] < 12)), frames[0][1])

    # Fault 11: 32-bit centres are the rounding of the grid the product means: the r2c gets
    # its decimals, and the centres across the full width stay within a millionth of a cell.
    def test_32_bit_coordinates_give_the_grid_the_product_means(self):
        grids = [
            # name, first centre, step, columns, the header's :xOrigin and :xDelta (None: any)
            ("CHIRPS, full width", -179.975, 0.05, 7200, "-180.000000", "0.050000"),
            ("CHIRPS from 30 E", 30.025, 0.05, 1440, "30.000000", "0.050000"),
            ("IMERG", -179.95, 0.1, 3600, "-180.000000", "0.100000"),
            ("1/120 degree", -125 + 1 / 240, 1 / 120, 8401, "-125.000000", None),
        ]
        for name, first, step, count, origin, delta in grids:
            with self.subTest(name):
                true_centres = first + step * np.arange(count)
                with netCDF4.Dataset(self.path("g.nc"), "w") as ds:
                    for d, n in (("time", None), ("latitude", 2), ("longitude", count)):
                        ds.createDimension(d, n)
                    time = ds.createVariable("time", "f8", ("time",))
                    time.units = "days since 1980-01-01 00:00:00"
                    time[:] = [13880]
                    ds.createVariable("latitude", "f4", ("latitude",))[:] = [-49.975, -49.925]
                    ds["latitude"].units = "degrees_north"
                    ds.createVariable("longitude", "f4", ("longitude",))[:] = true_centres.astype(np.float32)
                    ds["longitude"].units = "degrees_east"
                    precip = ds.createVariable("precip", "f4", ("time", "latitude", "longitude"))
                    precip.units = "mm/day"
                    precip[:] = np.zeros((1, 2, count))
                self.converted("g.nc")
                header = read_r2c(self.path("out.r2c"))[0]
                x0, dx = float(header["xOrigin"]), float(header["xDelta"])
                self.assertEqual(header["xOrigin"], origin)
                if delta:
                    self.assertEqual(header["xDelta"], delta)
                centres = x0 + (np.arange(count) + 0.5) * dx
                self.assertLess(np.max(np.abs(centres - true_centres)) / step, 1e-6)

    # Fault 12: SOURCE_DATE_EPOCH, with vrenk's rules.
    def test_source_date_epoch(self):
        ncgen(self.dir, "s", cdl("  double time(time) ; time:units = \"hours since 2018-01-01 00:00:00\" ;\n"
                                 "  float pr(time, lat, lon) ; pr:units = \"mm\" ; pr:cell_methods = \"time: sum\" ;",
                                 "time = 1, 2 ;\n  pr = 1, 2, 3, 4, 5, 6, 7, 8 ;"))
        texts = []
        for _ in range(2):
            self.converted("s.nc", env={"SOURCE_DATE_EPOCH": "1518876000"})
            with open(self.path("out.r2c")) as f:
                texts.append(f.read())
        self.assertEqual(texts[0], texts[1])
        self.assertRegex(texts[0], r":CreationDate\s+2018-02-17\s+14:00")
        self.converted("s.nc", env={"SOURCE_DATE_EPOCH": ""})
        status, _, err = convert(self.dir, "s.nc", "bad.r2c", env={"SOURCE_DATE_EPOCH": "1518876000.5"})
        self.assertEqual(status, 1)
        self.assertEqual(err, "vrenk_convert: SOURCE_DATE_EPOCH is \"1518876000.5\": it must be a whole number of "
                              "seconds since 1970-01-01 00:00:00 UTC (digits only, at most 253402300799), or empty or "
                              "unset to write the local time as the output's :CreationDate\n")
        self.assertFalse(os.path.exists(self.path("bad.r2c")))

    # Fault 13: a month as the CDS delivers it, written here by CDO: the last day lacks the
    # 00 UTC step of the next month, which a second request of one step brings.
    def test_a_month_from_the_cds_and_its_missing_last_hour(self):
        def cdo(*args):
            status, _, err = run(self.dir, ["cdo", "-s", "-f", "nc4", *args])
            self.assertEqual(status, 0, err)
        # Showers: rain in a third of the cells and hours, as amounts per hour.
        rng = np.random.default_rng(13)
        with netCDF4.Dataset(self.path("raw.nc"), "w") as ds:
            for d, n in (("time", None), ("lat", 2), ("lon", 2)):
                ds.createDimension(d, n)
            time = ds.createVariable("time", "f8", ("time",))
            time.units = "hours since 2000-01-01 00:00:00"
            time[:] = np.arange(744)
            ds.createVariable("lat", "f8", ("lat",))[:] = [42.05, 42.15]
            ds["lat"].units = "degrees_north"
            ds.createVariable("lon", "f8", ("lon",))[:] = [-80.05, -79.95]
            ds["lon"].units = "degrees_east"
            ds.createVariable("tp", "f4", ("time", "lat", "lon"))[:] = \
                np.where(rng.random((744, 2, 2)) < 0.3, rng.random((744, 2, 2)) * 4, 0)
        cdo("-setattribute,tp@units=mm", "-settaxis,2018-01-01,00:00:00,1hour", "raw.nc", "month.nc")
        cdo("-setattribute,tp@units=mm", "-settaxis,2018-02-01,00:00:00,1hour", "-seltimestep,1", "raw.nc",
            "step.nc")
        status, _, err = convert(self.dir, "--start", "2018-01-01", "month.nc", "month.r2c")
        self.assertEqual(status, 0, err)
        out, frames = self.converted("--start", "2018-01-01", "month.nc")
        self.assertIn(", 1 day with fewer than 24 hourly frames: 2018-01-31 has 23 of 24 hours: the 00 UTC step of "
                      "2018-02-01 ends it,", out)
        self.assertEqual(len(frames), 743)
        out, frames = self.converted("month.nc")
        self.assertIn(", 2 days with fewer than 24 hourly frames, the first and the last: 2017-12-31 has 1 of 24 "
                      "hours: the steps ending at 2017-12-31 01:00:00 to 2017-12-31 23:00:00 are missing; "
                      "2018-01-31 has 23 of 24 hours: the 00 UTC step of 2018-02-01 ends it,", out)
        out, frames = self.converted("--start", "2018-01-01", "month.nc", "step.nc")
        self.assertNotIn("fewer than 24", out)
        self.assertEqual(len(frames), 744)
        self.assertEqual(frames[-1][0], (2018, 2, 1, 0))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: product_files_test.py VRENK_CONVERT [unittest options]")
    CONVERT = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
