# Sourced by the scripts beside it, with $here (their folder), $program (pagebuilder) and
# $build_file (the make or ninja file beside them) set: enters a fresh folder holding the site
# and the build file, removed at exit, with pagebuilder on the PATH, and gives fail.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$here/site/." "$work"
cp "$here/$build_file" "$work"
cd "$work"
mkdir bin
ln -s "$program" bin/pagebuilder
PATH="$work/bin:$PATH"
export PATH

fail() {
  echo "FAILED: $*"
  exit 1
}
