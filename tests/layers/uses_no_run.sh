#!/usr/bin/env bash
# The project library, the r2c library, the event and pdl parsers and the tools know nothing
# of the program's run: no `Run` (common/run_state.hpp), no file-name table or slot, no
# console, no stop through `fatal`, no /dev/null log. An include probe cannot tell this (the
# run's records live in common, which everything links), so the sources are searched, their
# comments and string literals left out.
# usage: uses_no_run.sh SOURCE_DIR
set -uo pipefail
cd "$1" || exit 2

# Files still on the program's reading, each with the step that moves it off: none.
pending=()

files=$(find src/project src/r2c tools -name '*.cpp' -o -name '*.hpp' | sort)
files+=$'\n'"src/event/event_error.hpp src/event/event_error.cpp src/event/event_file.hpp src/event/event_file.cpp"
files+=$'\n'"src/event/event_keywords.hpp src/event/event_keywords.cpp src/event/event_settings.hpp"
files+=$'\n'"src/event/event_settings.cpp src/grid/clock.hpp src/grid/clock.cpp src/grid/pdl_header.hpp"
files+=$'\n'"src/grid/pdl_header.cpp"

pattern='\bRun\b|common/run_state\.hpp|\bfln\b|event_fln|FileNameTable|\b[A-Za-z]*Slot\b|\bConsole\b|common/console\.hpp|\bfatal_stop\b|\bfatal *\('
status=0
checked=0
for file in $files; do
  skip=0
  for p in ${pending[@]+"${pending[@]}"}; do [ "$file" = "$p" ] && skip=1; done
  [ $skip = 1 ] && continue
  checked=$((checked + 1))
  # Includes are kept whole; elsewhere string literals and // comments are dropped (the
  # literals are searched for a /dev/null log only).
  found=$(sed -E '/^[[:space:]]*#include/!{s/"([^"\\]|\\.)*"/""/g; s,//.*$,,}' "$file" | grep -nE "$pattern"
    sed -E 's,^[[:space:]]*//.*$,,' "$file" | grep -n '"/dev/null"')
  if [ -n "$found" ]; then
    echo "$file uses the program's run:"
    echo "$found" | sed 's/^/  /'
    status=1
  fi
done
[ $checked -gt 20 ] || { echo "only $checked files checked: the search found too few"; exit 1; }
[ $status = 0 ] && echo "$checked files use no Run"
exit $status
