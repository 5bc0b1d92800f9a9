#!/bin/sh
# Stands in for pagebuilder as a build whose record trusts a look at the files, as make does:
# when every file of the folder has the size and time of last writing it had after the last
# build, and the clock is the same, it prints again what that build printed, tells that it took
# every entry from its record, and writes nothing. A file changed with its size and time put back
# passes for unchanged, and the rebuild contract's harness must catch it. PAGEBUILDER names the
# real program.
look() {
  find . -type f ! -name '.trusted-*' -printf '%p %s %T@\n' | LC_ALL=C sort
  echo "$SOURCE_DATE_EPOCH"
}
if [ -f .trusted-look ] && [ "$(look)" = "$(cat .trusted-look)" ]; then
  cat .trusted-console
  echo "pagebuilder: 1 of 1 entries taken from the record" >&2
  exit 0
fi
"$PAGEBUILDER" "$@" > .trusted-console
status=$?
cat .trusted-console
look > .trusted-look
exit $status
