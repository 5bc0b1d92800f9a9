#!/bin/sh
# GNU make reads the rule that --depfile writes: the site in site/, with the Makefile beside
# this script, is built, found up to date, and found out of date when one of its inputs is
# newer than the pages, is missing, or no longer read; with stamp.mk beside it, which builds a
# stamp, also when a page is removed.
#
# Usage: make_reads_the_depfile.sh <pagebuilder>
# Exits 77, which CTest counts as skipped, where GNU make is not installed.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
if ! make --version 2>/dev/null | grep -q "GNU Make"; then
  echo "skipped: GNU make is not installed (apt-get install make)"
  exit 77
fi
build_file=Makefile
. "$here/in_a_copy_of_the_site.sh"
cp "$here/stamp.mk" .
# The Makefile that make reads.
makefile=Makefile
# Whether make finds the pages up to date: make -q's status, 0 when they are, 1 when not.
up_to_date() {
  status=0
  make -f "$makefile" -q >/dev/null 2>&1 || status=$?
  [ "$status" -le 1 ] || { make -f "$makefile" -q; fail "make -q failed with status $status"; }
  return "$status"
}
# Builds through make, which must succeed and tell nothing on standard error.
build() {
  make -f "$makefile" >make.out 2>make.err || { cat make.out make.err; fail "make failed"; }
  [ ! -s make.err ] || { cat make.err; fail "make told something on standard error"; }
}
# The inputs, long before the pages; a time well after the first build's pages is given by
# making the pages older, so that no step depends on how fine the clock is.
touch -d "2001-01-01 00:00" template.xml page.xml head.html "a b.html"

echo "a first build, then nothing to do"
build
[ -f site.d ] || fail "no site.d after the build"
cat site.d
up_to_date || fail "out of date right after a build"

echo "an include newer than the pages"
touch -d "2001-01-02 00:00" index.html about.html
touch -d "2001-01-03 00:00" head.html
! up_to_date || fail "up to date after head.html changed"
build
up_to_date || fail "out of date after the rebuild"

echo "an include with a blank in its name, newer than the pages"
touch -d "2001-01-02 00:00" index.html about.html
touch -d "2001-01-03 00:00" "a b.html"
! up_to_date || fail "up to date after 'a b.html' changed"
build
up_to_date || fail "out of date after the rebuild"

echo "a missing include keeps the pages out of date, build after build"
rm "a b.html"
! up_to_date || fail "up to date with 'a b.html' missing"
build
grep -q "Couldn't include file 'a b.html'" make.out || fail "the build did not tell of the missing include"
grep -q '^ a\\ b.html' site.d || fail "site.d does not list the missing include"
! up_to_date || fail "up to date after a build that did not find 'a b.html'"

echo "an include that the markup no longer names, its file gone: make copes"
sed 's|<include value="a b.html" />||' page.xml >page.new
mv page.new page.xml
build
! grep -q 'a\\ b.html' site.d || fail "site.d still lists 'a b.html'"
up_to_date || fail "out of date once 'a b.html' is no longer read"

echo "a page removed by hand is seen by the rule of the pages only when it is make's target"
rm about.html
up_to_date || fail "out of date with a page removed that make does not build"
rm index.html
! up_to_date || fail "up to date with make's target removed"
build
[ -f index.html ] && [ -f about.html ] || fail "the build did not write the pages again"

echo "a stamp sees every page: a page removed by hand is built again"
makefile=stamp.mk
build
[ -f site.stamp ] || fail "no site.stamp after the build"
cat site.d
up_to_date || fail "out of date right after a build"
rm about.html
! up_to_date || fail "up to date with a page removed"
build
[ -f about.html ] || fail "the build did not write the page again"
up_to_date || fail "out of date after the rebuild"
echo "and a page changed by hand"
touch -d "2001-01-02 00:00" site.stamp
touch -d "2001-01-03 00:00" index.html
! up_to_date || fail "up to date with a page newer than the stamp"
build
up_to_date || fail "out of date after the rebuild"
echo "and, as ever, an input newer than the stamp"
touch -d "2001-01-02 00:00" site.stamp index.html about.html
touch -d "2001-01-03 00:00" head.html
! up_to_date || fail "up to date after head.html changed"
build
up_to_date || fail "out of date after the rebuild"
makefile=Makefile

echo "names with each character that the rule escapes, and a page that would begin a definition"
# make's database (make -p) names each file as it stands, so each must be found there whole:
# the pages as targets, the include as their prerequisite and as the target of an empty rule.
# A "%" and a wildcard are not held in one name, so a page has the one and the include the
# other. A rule whose first target is "define" would begin a definition of a variable.
page='odd 50%$#:| page.html'
odd='odd $#:|*?[x]'
printf 'odd\n' >"$odd.html"
cat >page.xml <<MARKUP
<pages>
  <page output="define"><include value="$odd.html" /></page>
  <page output="$page" />
  <page output="index.html" />
</pages>
MARKUP
touch -d "2001-01-01 00:00" page.xml "$odd.html"
rm index.html about.html
build
cat site.d
make -pq >database 2>&1 || true
for target in define "$page" index.html; do
  line="$target: template.xml page.xml $odd.html"
  grep -qxF "$line" database || fail "make's database has no line '$line'"
done
grep -qxF "$odd.html:" database || fail "make's database has no empty rule for '$odd.html'"
up_to_date || fail "out of date right after a build"
touch -d "2001-01-02 00:00" index.html "$page" define
touch -d "2001-01-03 00:00" "$odd.html"
! up_to_date || fail "up to date after '$odd.html' changed"

echo "names that make takes for targets of its own are told, and change nothing in the Makefile"
# As the target of a rule, an empty one too, each would change how make runs every recipe, or
# make would run a recipe of its own for it; "./" before it would not help, as make drops it.
# The probes each fail when the Makefile changed.
cat >probes.mk <<'PROBES'
probe-fails:
	false
probe-echoes:
	true this line is echoed
probe-shells:
	@x=set
	@test -z "$$x"
probe-flags:
	@test "$(.SHELLFLAGS)" = -c
probe-kept:
	touch $@
	false
PROBES
printf 'int main(void) { return 0; }\n' >probe.c
probe() {
  make -f Makefile -f probes.mk "$@" >probe.out 2>&1
}
for own in .IGNORE .SILENT .ONESHELL .POSIX .SUFFIXES ./.DELETE_ON_ERROR .PHONY .c.o .sh; do
  printf 'own\n' >"$own"
  printf '<pages><page output="index.html"><include value="%s" /></page></pages>\n' "$own" >page.xml
  rm -f index.html site.d probe-kept
  build
  told="Couldn't write depfile 'site.d': a make rule cannot hold the name '$own'"
  grep -qxF "$told" make.out || { cat make.out; fail "the build did not tell '$told'"; }
  [ ! -f site.d ] || { cat site.d; fail "site.d was written with '$own' in it"; }
  ! probe probe-fails || fail "make ignored a failing recipe"
  probe probe-echoes && grep -q "^true this line is echoed" probe.out ||
    fail "make did not echo a recipe"
  probe probe-shells || fail "make ran a recipe's lines in one shell"
  probe probe-flags || fail "make took the recipes for POSIX ones"
  probe -n probe.o && grep -q "probe.c" probe.out || fail "make lost its suffix rules"
  ! probe probe-kept && [ -f probe-kept ] || fail "make removed the target of a failing recipe"
  [ "$(cat "$own")" = own ] || fail "make changed '$own'"
  rm "$own"
done

echo "other names that begin with a dot are names like any other"
printf 'nav\n' >.nav.html
printf '<pages><page output="index.html" /><page output=".htaccess"><include value=".nav.html" /></page></pages>\n' >page.xml
touch -d "2001-01-01 00:00" page.xml .nav.html
rm -f index.html
build
cat site.d
make -pq >database 2>&1 || true
for target in index.html .htaccess; do
  line="$target: template.xml page.xml .nav.html"
  grep -qxF "$line" database || fail "make's database has no line '$line'"
done
grep -qxF ".nav.html:" database || fail "make's database has no empty rule for '.nav.html'"
up_to_date || fail "out of date right after a build"
touch -d "2001-01-02 00:00" index.html .htaccess
touch -d "2001-01-03 00:00" .nav.html
! up_to_date || fail "up to date after '.nav.html' changed"
echo "passed"
