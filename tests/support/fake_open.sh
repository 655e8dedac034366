#!/bin/sh
# Stands in for the macOS "open" command in tests. Each call appends one line to
# open_calls.txt beside this script: the number of arguments, the first argument
# and the time, separated by tabs. It ends with the status given on line N of
# exit_statuses beside it for the Nth call (0 when there is none).
here=$(dirname "$0")
now=$(python3 -c 'import time; print(time.time())')
printf '%s\t%s\t%s\n' "$#" "$1" "$now" >> "$here/open_calls.txt"
call=$(wc -l < "$here/open_calls.txt")
status=$(sed -n "${call}p" "$here/exit_statuses" 2>/dev/null)
exit "${status:-0}"
