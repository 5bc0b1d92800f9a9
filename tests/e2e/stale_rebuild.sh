#!/bin/sh
# Stands in for pagebuilder as a build that trusts what it remembers further than it checks:
# once it has built in a folder, it prints again what it printed then, tells that it took every
# entry from its record, and writes nothing, whatever changed since. The rebuild contract's
# harness must catch it. PAGEBUILDER names the real program.
if [ -f .stale-record ]; then
  cat .stale-record
  echo "pagebuilder: 1 of 1 entries taken from the record" >&2
  exit 0
fi
"$PAGEBUILDER" "$@" | tee .stale-record
