#!/bin/sh
# ninja reads the rule that --depfile writes with --depfile-target: the site in site/, with
# the build.ninja beside this script, is built, found up to date, and built again when one of
# its inputs is newer than the stamp, or missing, or a page is removed; names reach ninja as
# they stand, but for those the README lists.
#
# Usage: ninja_reads_the_depfile.sh <pagebuilder>
# Exits 77, which CTest counts as skipped, where ninja is not installed.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
if ! command -v ninja >/dev/null 2>&1; then
  echo "skipped: ninja is not installed (apt-get install ninja-build)"
  exit 77
fi
build_file=build.ninja
. "$here/in_a_copy_of_the_site.sh"
# Whether ninja would build nothing.
up_to_date() {
  out=$(ninja -n) || { echo "$out"; fail "ninja -n failed"; }
  case "$out" in
    *"no work to do"*) return 0 ;;
    *) return 1 ;;
  esac
}
build() {
  ninja >ninja.out 2>&1 || { cat ninja.out; fail "ninja failed"; }
  grep -q "pagebuilder --depfile" ninja.out || { cat ninja.out; fail "ninja did not run pagebuilder"; }
}
# The dependencies that ninja took from the depfile, one a line.
deps() {
  ninja -t deps stamp | sed -n 's/^    //p'
}
# As for make: the inputs long before the stamp, which is made older when an input must be
# newer than it.
touch -d "2001-01-01 00:00" template.xml page.xml head.html "a b.html"

echo "a first build, then nothing to do"
build
[ -f stamp ] || fail "no stamp after the build"
deps
[ "$(deps)" = "$(printf 'template.xml\npage.xml\nhead.html\na b.html\nindex.html\nabout.html')" ] ||
  fail "ninja took other dependencies"
up_to_date || fail "work to do right after a build"

echo "an include newer than the stamp"
touch -d "2001-01-02 00:00" stamp
touch -d "2001-01-03 00:00" head.html
! up_to_date || fail "nothing to do after head.html changed"
build
up_to_date || fail "work to do after the rebuild"

echo "an include with a blank in its name, newer than the stamp"
touch -d "2001-01-02 00:00" stamp
touch -d "2001-01-03 00:00" "a b.html"
! up_to_date || fail "nothing to do after 'a b.html' changed"
build
up_to_date || fail "work to do after the rebuild"

echo "a missing include keeps the stamp out of date, build after build"
rm "a b.html"
! up_to_date || fail "nothing to do with 'a b.html' missing"
build
! up_to_date || fail "nothing to do after a build that did not find 'a b.html'"

echo "an include that the markup no longer names, its file gone"
sed 's|<include value="a b.html" />||' page.xml >page.new
mv page.new page.xml
build
up_to_date || fail "work to do once 'a b.html' is no longer read"

echo "a page removed by hand is built again"
rm about.html
! up_to_date || fail "nothing to do with a page removed"
build
[ -f about.html ] || fail "the build did not write the page again"
up_to_date || fail "work to do after the rebuild"

echo "names with the characters that ninja reads as make does"
# Blanks, with a run of backslashes before one, "$", "#" and ":", and marks that make and
# ninja both take as they stand.
printf '%s\n' 'a b.html' 'x\ y.html' 'a$b.html' 'c#d.html' 'e:f.html' '50%.html' \
  '!(x)+{y},@z~.html' '.nav.html' >names
printf 'd\303\251j\303\240 vu.html\n' >>names
markup=
while IFS= read -r name; do
  printf 'include\n' >"$name"
  # In the markup, a backslash is written twice.
  markup="$markup<include value=\"$(printf '%s' "$name" | sed 's/\\/\\\\/g')\" />"
done <names
printf '<pages><page output="index.html">%s</page></pages>\n' "$markup" >page.xml
build
[ "$(grep -cx include index.html)" = "$(wc -l <names)" ] || fail "the build did not include them all"
{ printf 'template.xml\npage.xml\n'; cat names; printf 'index.html\n'; } >expected
deps >took
cmp expected took || { diff expected took; fail "ninja took other dependencies"; }
up_to_date || fail "work to do right after a build"

# What the README says of ninja 1.11: these names reach it otherwise, so it looks at a file
# that is not there, and builds at every run. A later ninja may read them as make does.
case $(ninja --version) in
  1.11.*)
    echo "names that ninja 1.11 reads otherwise than make"
    printf '%s\n' 'cc\#dd.txt' 'e\:f.txt' 'g\$h.txt' 'a*b.txt' 'a?b.txt' 'a[b].txt' 'a|b.txt' \
      'a&b.txt' "a'b.txt" 'a"b.txt' 'a<b>.txt' 'a^b.txt' 'a`b.txt' >names
    printf 'a\001b.txt\n' >>names
    while IFS= read -r name; do
      printf 'include\n' >"$name"
      value=$(printf '%s' "$name" | sed 's/\\/\\\\/g; s/"/\\"/g')
      printf '<pages><page output="index.html"><include value="%s" /></page></pages>\n' \
        "$value" >page.xml
      build
      grep -qx include index.html || fail "the build did not include '$name'"
      ! deps | grep -qxF "$name" || fail "ninja took '$name' as it stands"
      ! up_to_date || fail "nothing to do after a build that read '$name'"
    done <names
    ;;
esac
echo "passed"
