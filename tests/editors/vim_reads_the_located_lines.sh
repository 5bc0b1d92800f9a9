#!/bin/sh
# vim's quickfix list, with vim's own errorformat, reads what pagebuilder --explain tells on
# standard error: each located line is an entry at its file, line and column, with the rest of
# the line as its text, and nothing else is taken for a place.
#
# Usage: sh tests/editors/vim_reads_the_located_lines.sh PAGEBUILDER SITE
# (SITE a folder holding template.xml and page.xml, copied before the run). Exits 77, which
# CTest counts as skipped, where vim is not installed.
set -eu
program=$1
site=$2
if ! command -v vim > /dev/null 2>&1; then
  echo "skipped: vim is not installed"
  exit 77
fi
case $program in /*) ;; *) program=$(pwd)/$program ;; esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$site"/. "$work"/
cd "$work"
"$program" --explain > console 2> errors
# The lines that name a place, as they stand, and as vim read them back.
grep -E '^[^ :]+:[0-9]+:[0-9]+: (error|warning): ' errors > wanted || true
if [ ! -s wanted ]; then
  echo "pagebuilder told no located line:"
  cat errors
  exit 1
fi
vim -es -N -u NONE -i NONE -c 'cgetfile errors' \
  -c 'call writefile(map(filter(getqflist(), "v:val.valid"), "bufname(v:val.bufnr) . \":\" . v:val.lnum . \":\" . v:val.col . \":\" . v:val.text"), "read")' \
  -c 'qa!'
if ! diff wanted read; then
  echo "vim's quickfix list (+) differs from the located lines (-) above"
  exit 1
fi
echo "vim read the $(wc -l < wanted) located lines at their places"
