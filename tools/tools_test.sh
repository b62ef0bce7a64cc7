#!/usr/bin/env bash
# Tests of the data generator and the merge checker.
# Usage: tools_test.sh DIR_WITH_TOOL_BINARIES PROJECT_VERSION
set -euo pipefail

bin=$1
version=$2
gen=$bin/vrenk_genproject
check=$bin/vrenk_checkmerge
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Runs the checker on project $1 with the remaining arguments; sets $status and $out.
run_check() {
  local dir=$1
  shift
  set +e
  out=$("$check" --project "$dir" "$@" 2>&1)
  status=$?
  set -e
}

# --- both tools: --help, --version, bad usage -------------------------------

for tool in "$gen" "$check"; do
  name=$(basename "$tool")
  out=$("$tool" --help) || fail "$name --help: exit status $?"
  [[ $out == "usage: $name "* ]] || fail "$name --help does not start with its usage: $out"
  out=$("$tool" --version) || fail "$name --version: exit status $?"
  [[ $out == "$name $version" ]] || fail "$name --version printed '$out', not '$name $version'"
  set +e
  "$tool" --no-such-option x >/dev/null 2>&1
  status=$?
  set -e
  [[ $status == 2 ]] || fail "$name with an unknown option: exit status $status, not 2"
done
# The checker's help states the stamp offset that it uses when none is given.
"$check" --help | grep -q '(default 0: the stamp of the hourly frame it' ||
  fail "checker help does not give the default stamp offset 0"

# --- generator -------------------------------------------------------------

"$gen" --out "$work/a" --nx 7 --ny 5 --days 3 --year 2019 --month 12 --day 31 --seed 5 >/dev/null
"$gen" --out "$work/b" --nx 7 --ny 5 --days 3 --year 2019 --month 12 --day 31 --seed 5 >/dev/null
"$gen" --out "$work/c" --nx 7 --ny 5 --days 3 --year 2019 --month 12 --day 31 --seed 6 >/dev/null

# The same seed gives the same files; another seed gives other rain.
for f in radcl/hourly_met.r2c radcl/daily_met.r2c event/event.evt basin/grid.pdl; do
  cmp -s "$work/a/$f" "$work/b/$f" || fail "generator not deterministic: $f"
done
cmp -s "$work/a/radcl/hourly_met.r2c" "$work/c/radcl/hourly_met.r2c" &&
  fail "seeds 5 and 6 gave the same hourly file"

h=$work/a/radcl/hourly_met.r2c
d=$work/a/radcl/daily_met.r2c
# Hourly frames 1..72 from 2019/12/31 01:00; frame 23 is the last of 2019 and
# frame 24 is 2020/01/01 00:00 (the date rolls at 00); daily frame k at 01:00.
[[ $(grep -c '^:Frame' "$h") == 72 ]] || fail "hourly frame count"
[[ $(grep -c '^:Frame' "$d") == 3 ]] || fail "daily frame count"
grep -qx ':Frame 1 1 "2019/12/31 01:00:00.000"' "$h" || fail "hourly frame 1 stamp"
grep -qx ':Frame 23 23 "2019/12/31 23:00:00.000"' "$h" || fail "hourly frame 23 stamp"
grep -qx ':Frame 24 24 "2020/01/01 00:00:00.000"' "$h" || fail "hourly frame 24 stamp"
grep -qx ':Frame 72 72 "2020/01/03 00:00:00.000"' "$h" || fail "hourly frame 72 stamp"
grep -qx ':Frame 3 3 "2020/01/02 01:00:00.000"' "$d" || fail "daily frame 3 stamp"
# The pdl header is the fourteen-read layout with the grid counts.
[[ $(wc -l <"$work/a/basin/grid.pdl") == 14 ]] || fail "pdl is not 14 lines"
grep -qx ':xCount 7' "$work/a/basin/grid.pdl" || fail "pdl xCount"
grep -qx ':Zone' "$work/a/basin/grid.pdl" || fail "pdl zone line"

# Every data row has nx values in fixed fields: 7 characters per hourly value,
# 8 per daily value; daily = hourly day total x a bias between 0.7 and 1.4.
awk -v nx=7 -v ny=5 '
  FNR == 1 { file++; row = 0; frame = 0 }
  /^:Frame/ { frame++; row = 0; next }
  /^[:#]/ { next }
  {
    w = (file == 1) ? 7 : 8
    if (length($0) != nx * w || NF != nx) { print "bad row width in file " file ": [" $0 "]"; bad = 1 }
    for (c = 1; c <= NF; c++) {
      key = int((frame - 1) / (file == 1 ? 24 : 1)) SUBSEP row SUBSEP c
      if (file == 1) hs[key] += $c; else dv[key] = $c
    }
    row++
  }
  END {
    for (k in hs) {
      if (hs[k] >= 1 && (dv[k] / hs[k] < 0.69 || dv[k] / hs[k] > 1.41)) {
        print "daily/hourly ratio " dv[k] / hs[k] " out of range"; bad = 1
      }
      if (hs[k] > 0) wet++
    }
    if (wet == 0) { print "no rain at all"; bad = 1 }
    exit bad
  }' "$h" "$d" || fail "generated values"

# A LatLong grid stays on the globe: every cell between the poles and within one turn of
# longitude. The usual grids keep 0.1 degree cells from 82 W, 42 N; a taller one is moved
# south, and one that would not fit even so gets smaller cells.
for shape in "7 5 -82.000000 42.000000 0.100000" "3 1000 -82.000000 -10.000000 0.100000" \
  "3 5000 -82.000000 -10.000000 0.020000" "4000 2 -82.000000 42.000000 0.050000"; do
  read -r gnx gny x0 y0 dxy <<<"$shape"
  g=$work/globe_${gnx}x$gny
  "$gen" --out "$g" --nx "$gnx" --ny "$gny" --days 1 >/dev/null
  for f in basin/grid.pdl radcl/hourly_met.r2c radcl/daily_met.r2c; do
    grep -qE "^:xOrigin +$x0\$" "$g/$f" && grep -qE "^:yOrigin +$y0\$" "$g/$f" && grep -qE "^:yDelta +$dxy\$" "$g/$f" ||
      fail "$gnx x $gny grid: $f does not have origin $x0, $y0 and cell size $dxy"
  done
  awk -v y0="$y0" -v x0="$x0" -v d="$dxy" -v nx="$gnx" -v ny="$gny" \
    'BEGIN { exit !(y0 >= -90 && y0 + ny * d <= 90.0000001 && x0 >= -180 && x0 + nx * d <= 180.0000001) }' ||
    fail "$gnx x $gny grid leaves the globe"
done
"$gen" --out "$work/bad" --nx 7 --ny 5 --days 1 --year 2019 --month 2 --day 29 >/dev/null 2>&1 &&
  fail "29 February 2019 accepted"

# --- checker ---------------------------------------------------------------

# One cell; hourly 1, 1, 2 at hours 1 to 3, daily 8: the merge gives 2, 2, 4,
# each output frame stamped with the stamp of the hourly frame it was made from.
t=$work/tiny
mkdir -p "$t/event" "$t/radcl" "$t/basin"
cat >"$t/event/event.evt" <<'EOF'
# tiny project
:year       2018
:pointdatalocations   basin\grid.pdl
:griddedrainfile      radcl\out.r2c
:griddedhourlyprecip  radcl\hourly.r2c
:griddeddailyprecip   radcl\daily.r2c
EOF
hdr=$'########################################\n:FileType r2c  ASCII  EnSim 1.0\n#\n:XCount 1\n:yCOUNT 1\n:endHeader'
# The project's grid: the checker reads the project as vrenk does, pdl header included.
printf '#\n:FileType pdl\n:Projection LatLong\n:Ellipsoid WGS84\n:Zone\n#\n:xOrigin 0\n:yOrigin 0\n#\n:xCount 1\n:yCount 1\n:xDelta 1\n:yDelta 1\n:endHeader\n' >"$t/basin/grid.pdl"
printf '%s\n' "$hdr" >"$t/radcl/hourly.r2c"
for k in 1 2 3; do
  v=1.000
  [[ $k == 3 ]] && v=2.000
  printf ':Frame %d %d "2018/01/01 %02d:00:00.000"\n %s\n:EndFrame\n' "$k" "$k" "$k" "$v" >>"$t/radcl/hourly.r2c"
done
printf '%s\n:Frame 1 1 "2018/01/01 01:00:00.000"\n 8.00\n:EndFrame\n' "$hdr" >"$t/radcl/daily.r2c"
write_out() { # output frames as pairs: DAY:HOUR of the stamp (January 2018), value
  printf '%s\n' "$hdr" >"$t/radcl/out.r2c"
  local k=0
  while (($# >= 2)); do
    k=$((k + 1))
    printf ':Frame %10d%10d   "2018/1/%d %2d:00:00.000"\n %6s\n:EndFrame\n' \
      "$k" "$k" "${1%:*}" "${1#*:}" "$2" >>"$t/radcl/out.r2c"
    shift 2
  done
}

write_out 1:1 2.00 1:2 2.00 1:3 4.00
run_check "$t"
[[ $status == 0 && $out == *"verdict: ok"* && $out == *"cell-days checked: 1 with hourly rain"* ]] ||
  fail "tiny merge not accepted: $out"

write_out 1:1 2.00 1:2 2.50 1:3 4.00
run_check "$t"
[[ $status == 1 && $out == *"day 1 row 1 column 1: expected 8.000 got 8.500"* ]] ||
  fail "changed output value not caught: $out"

# A lost frame is caught, and so is a frame that lands on the next day.
write_out 1:1 2.00 1:2 2.00
run_check "$t"
[[ $status == 1 ]] || fail "missing output frame not caught: $out"
write_out 1:1 2.00 1:2 2.00 2:3 4.00
run_check "$t"
[[ $status == 1 ]] || fail "frame on the wrong day not caught: $out"

# An output frame that does not come after the previous one is a failure, even where
# the day's sums agree: stamps out of order, and a stamp given twice.
for frames in "1:1 2.00 1:3 4.00 1:2 2.00" "1:1 2.00 1:2 2.00 1:2 4.00"; do
  # shellcheck disable=SC2086
  write_out $frames
  run_check "$t"
  [[ $status == 1 && $out == *"1 output frames out of order"* && $out == *"mismatches: 0"* &&
     $out == *"output frame 3 stamped 2018/1/1 2:00 falls on hour 2, not after the previous output frame's hour "* ]] ||
    fail "output frame out of order not caught ($frames): $out"
done

# Day 2 gets hourly frames at its first two hours (1 and 0) and a daily 3.
printf ':Frame 4 4 "2018/01/02 01:00:00.000"\n 1.000\n:EndFrame\n' >>"$t/radcl/hourly.r2c"
printf ':Frame 5 5 "2018/01/02 02:00:00.000"\n 0.000\n:EndFrame\n' >>"$t/radcl/hourly.r2c"
printf ':Frame 2 2 "2018/01/02 01:00:00.000"\n 3.00\n:EndFrame\n' >>"$t/radcl/daily.r2c"
write_out 1:1 2.00 1:2 2.00 1:3 4.00 2:1 3.00
run_check "$t"
[[ $status == 0 && $out == *"cell-days checked: 2 with hourly rain"* ]] ||
  fail "two-day merge not accepted: $out"
# Output stamped one hour late (each frame with the stamp of the hourly frame after the
# one it was made from): wrong by default, right with offset 1.
write_out 1:2 2.00 1:3 2.00 2:1 4.00 2:2 3.00
run_check "$t"
[[ $status == 1 ]] || fail "stamps one hour late accepted with the default offset"
run_check "$t" --stamp-offset 1
[[ $status == 0 ]] || fail "stamps one hour late rejected with --stamp-offset 1: $out"

# Rain in the output on a dry day (day 3 has no hourly rain) is caught.
write_out 1:1 2.00 1:2 2.00 1:3 4.00 2:1 3.00 3:3 0.50
run_check "$t"
[[ $status == 1 && $out == *"1 dry cell-days with output rain"* ]] ||
  fail "output rain on a dry day not caught: $out"

# A frame after the event's year, which the model never reaches, must not be written.
write_out 1:1 2.00 1:2 2.00 1:3 4.00 2:1 3.00
printf ':Frame 5 5 "2019/01/01 12:00:00.000"\n 1.00\n:EndFrame\n' >>"$t/radcl/out.r2c"
run_check "$t"
[[ $status == 1 && $out == *"1 output frames fall on days the model does not complete"* ]] ||
  fail "output frame after the year not caught: $out"

# Every event of a chain is checked: a second event that writes radcl/out2.r2c from the
# same inputs (the names it leaves out carry over from the first event).
c=$work/chain
mkdir -p "$c/event"
cp -r "$t/radcl" "$t/basin" "$c/"
{ cat "$t/event/event.evt"; printf ':noeventstofollow 1\n# the event that follows\nevent/second.evt\n'; } \
  >"$c/event/event.evt"
printf ':year 2018\n:griddedrainfile radcl\\out2.r2c\n' >"$c/event/second.evt"
write_out 1:1 2.00 1:2 2.00 1:3 4.00 2:1 3.00
cp "$t/radcl/out.r2c" "$c/radcl/out.r2c"
cp "$t/radcl/out.r2c" "$c/radcl/out2.r2c"
run_check "$c"
[[ $status == 0 && $out == *"2 event(s)"* && $out == *"event event/second.evt (year 2018"* &&
   $out == *"output $c/radcl/out2.r2c: 1 x 1, 4 frames"* ]] ||
  fail "chain of two correct events not accepted: $out"
sed -i 's/^   2.00$/   2.50/' "$c/radcl/out2.r2c"
run_check "$c"
[[ $status == 1 && $out == *"event event/second.evt"*"day 1 row 1 column 1: expected 8.000 got 9.000"* ]] ||
  fail "a wrong output of the second event not caught: $out"

# An output filled by vrenk --fill-dry names the method in its header; then a dry
# cell-day with a daily value above 0 must add up to that value on a day with an hourly
# frame. A row of five cells. Day 1 (hourly frames at hours 1 and 2): cell 1 wet (1, 1;
# daily 4), cell 2 dry with daily 6 (filled: 3, 3), cell 3 dry with daily 0, cell 4 dry
# with a missing code (-999) as daily value, cell 5 with hourly values that cancel out
# (-1, 1; daily 5: not dry, so not filled, and held to nothing). Day 2: no hourly frame,
# daily 7 in cell 2: nothing to fill. Day 3: one hourly frame of zeros, daily 2 in cell 2:
# all of it at hour 1.
f=$work/filled
mkdir -p "$f/event" "$f/radcl"
cp "$t/event/event.evt" "$f/event/"
cp -r "$t/basin" "$f/"
fhdr=$':FileType r2c  ASCII  EnSim 1.0\n:xCount 5\n:yCount 1\n:endHeader'
{
  printf '%s\n' "$fhdr"
  printf ':Frame 1 1 "2018/01/01 01:00:00.000"\n 1.000 0.000 0.000 0.000 -1.000\n:EndFrame\n'
  printf ':Frame 2 2 "2018/01/01 02:00:00.000"\n 1.000 0.000 0.000 0.000 1.000\n:EndFrame\n'
  printf ':Frame 3 3 "2018/01/03 01:00:00.000"\n 0.000 0.000 0.000 0.000 0.000\n:EndFrame\n'
} >"$f/radcl/hourly.r2c"
{
  printf '%s\n' "$fhdr"
  printf ':Frame 1 1 "2018/01/01 01:00:00.000"\n 4.00 6.00 0.00 -999.00 5.00\n:EndFrame\n'
  printf ':Frame 2 2 "2018/01/02 01:00:00.000"\n 0.00 7.00 0.00 0.00 0.00\n:EndFrame\n'
  printf ':Frame 3 3 "2018/01/03 01:00:00.000"\n 0.00 2.00 0.00 0.00 0.00\n:EndFrame\n'
} >"$f/radcl/daily.r2c"
# Writes the output with the header lines $1 (none when empty), then frames given as
# pairs: DAY:HOUR of the stamp (January 2018), the row's values.
write_filled() {
  {
    printf ':FileType r2c  ASCII  EnSim 1.0\n:xCount 5\n:yCount 1\n:UnitConversion 1.000000\n'
    [[ -n $1 ]] && printf '%s\n' "$1"
    printf ':endHeader\n'
  } >"$f/radcl/out.r2c"
  shift
  local k=0
  while (($# >= 2)); do
    k=$((k + 1))
    printf ':Frame %d %d "2018/1/%d %2d:00:00.000"\n %s\n:EndFrame\n' "$k" "$k" "${1%:*}" "${1#*:}" "$2" \
      >>"$f/radcl/out.r2c"
    shift 2
  done
}
good='2.00 3.00 0.00 0.00 0.00'   # day 1, hours 1 and 2
good3='0.00 2.00 0.00 0.00 0.00'  # day 3, hour 1
# Header line | the values of day 1 at hour 1 | at hour 2 | the frames after them, as
# DAY:HOUR=VALUES with _ between the values | exit status | what the checker says. An empty
# field of values: the correct merge and fill.
while IFS='|' read -r line h1 h2 rest want said; do
  frames=(1:1 "${h1:-$good}" 1:2 "${h2:-$good}")
  for pair in ${rest:-3:1=${good3// /_}}; do frames+=("${pair%%=*}" "${pair#*=}"); done
  write_filled "$line" "${frames[@]//_/ }"
  run_check "$f"
  [[ $status == "$want" && $out == *"$said"* ]] ||
    fail "filled output (header '$line', frames ${frames[*]}): wanted status $want and '$said': $out"
done <<'EOF'
:FillDry            uniform||||0|cell-days checked: 1 with hourly rain, 13 dry (2 of them checked as filled)
:FillDry            neighbours:1.5||||0|filled with --fill-dry=neighbours:1.5 (:FillDry)
:filldry neighbours||||0|mismatches: 0 (0 with hourly rain, 0 filled dry cell-days, 0 dry
||||1|day 1 row 1 column 2: expected 0.000 got 6.000 (hourly sum 0.000, 2 output frames)
:FillDry            none||||1|cell-days checked: 1 with hourly rain, 13 dry
:FillDry            uniform||2.00 3.50 0.00 0.00 0.00||1|day 1 row 1 column 2: expected 6.000 got 6.500 (filled dry cell-day, 2 output frames)
:FillDry            uniform|2.00 0.00 0.00 0.00 0.00|2.00 0.00 0.00 0.00 0.00||1|mismatches: 1 (0 with hourly rain, 1 filled dry cell-days, 0 dry cell-days with output rain)
:FillDry            uniform|2.00 3.00 0.00 0.50 0.00|||1|day 1 row 1 column 4: expected 0.000 got 0.500 (hourly sum 0.000, 2 output frames)
:FillDry            uniform|2.00 3.00 0.50 0.00 0.00|||1|day 1 row 1 column 3: expected 0.000 got 0.500 (hourly sum 0.000, 2 output frames)
:FillDry            uniform|||2:1=0.00_7.00_0.00_0.00_0.00 3:1=0.00_2.00_0.00_0.00_0.00|1|day 2 row 1 column 2: expected 0.000 got 7.000 (hourly sum 0.000, 1 output frames)
:FillDry            uniform|||3:1=0.00_1.00_0.00_0.00_0.00|1|day 3 row 1 column 2: expected 2.000 got 1.000 (filled dry cell-day, 1 output frames)
:FillDry            smooth||||2|out.r2c: :FillDry 'smooth' names no method of vrenk --fill-dry (expected none, uniform, neighbours or neighbours:R)
:FillDry            neighbours:x||||2|:FillDry 'neighbours:x' names no method
EOF
# Two :FillDry lines say two things of one file.
write_filled $':FillDry uniform\n:FillDry uniform' 1:1 "$good" 1:2 "$good" 3:1 "$good3"
run_check "$f"
[[ $status == 2 && $out == *"out.r2c: more than one :FillDry line in the header"* ]] ||
  fail "two :FillDry lines not refused: $out"

# CRLF lines and a row continued on the next line are read; '******' is refused.
w=$work/wide
mkdir -p "$w/event" "$w/radcl"
cp "$t/event/event.evt" "$w/event/"
cp -r "$t/basin" "$w/"
whdr=$':FileType r2c  ASCII  EnSim 1.0\n:xCount 3\n:yCount 1\n:endHeader'
printf '%s\n:Frame 1 1 "2018/01/01 01:00:00.000"\n 1.000 0.000\n 3.000\n:EndFrame\n' "$whdr" >"$w/radcl/hourly.r2c"
printf '%s\r\n:Frame 1 1 "2018/01/01 01:00:00.000"\r\n 5.00 1.50 6.00\r\n:EndFrame\r\n' "$whdr" >"$w/radcl/daily.r2c"
printf '%s\n:Frame 1 1 "2018/1/1  1:00:00.000"\n   5.00   0.00   6.00\n:EndFrame\n' "$whdr" >"$w/radcl/out.r2c"
run_check "$w"
[[ $status == 0 && $out == *"cell-days checked: 2 with hourly rain, 1 dry"* ]] ||
  fail "continued row or CRLF not read: $out"
sed -i 's/   6.00/ ******/' "$w/radcl/out.r2c"
run_check "$w"
[[ $status == 2 && $out == *"out.r2c, line 6: row 1 of frame 1, value 3, '******', is not a number"* ]] ||
  fail "unreadable value not refused: $out"

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all tool checks passed"
