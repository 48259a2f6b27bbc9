#!/usr/bin/env bash
# After a reconfigure that found new Q_OBJECT headers, ninja's automoc step may still think it is up
# to date; dropping its timestamp makes it rescan. Usage: fresh-autogen.sh <build folder>
set -euo pipefail
find "$1" -name AutogenInfo.json -path '*_autogen.dir/*' | while read -r info; do
  dir=$(dirname "$info")
  target=$(basename "$dir" .dir)
  stamp="$(dirname "$dir")/../$target/timestamp"
  if [ -f "$stamp" ] && [ "$info" -nt "$stamp" ]; then
    rm -f "$stamp"
  fi
done
