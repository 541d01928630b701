#!/usr/bin/env bash
# Checks that the man page documents the program's command line: every
# option `zt8dump --help` prints (-x, --long) has an entry in the page's
# OPTIONS section, and every option that section documents is in --help.
#
# usage: man_options.sh ZT8DUMP MAN_PAGE   (MAN_PAGE may be gzip-compressed)
# Exit status: 0 when they agree, 1 when not.
set -euo pipefail

zt8dump=${1:?ZT8DUMP}
page=${2:?MAN_PAGE}

help=$("$zt8dump" --help)

# Options are words that begin with one or two dashes and a letter, at the
# start of a line or after a blank, comma, bar or bracket: "-o,", "--format"
# in "-o, --output-dir DIR" or "[--format LIST]", not "Shift-JIS" or "utf-8".
options_in() {
  grep -oE '(^|[][[:space:],|])--?[A-Za-z][A-Za-z0-9-]*' |
    sed -E 's/^[][[:space:],|]//' | sort -u
}

help_options=$(options_in <<<"$help")
if [ -z "$help_options" ]; then
  echo "FAIL: found no option in zt8dump --help:"
  echo "$help"
  exit 1
fi

# The page's OPTIONS section, the tag line of each entry (the line after
# .TP), with the roff escapes for dashes and fonts taken out.
if [[ $page == *.gz ]]; then
  source_text=$(zcat -- "$page")
else
  source_text=$(cat -- "$page")
fi
man_options=$(
  awk '/^\.SH/ { in_options = ($2 == "OPTIONS") ; next }
       in_options && previous ~ /^\.TP/ { print }
       { previous = $0 }' <<<"$source_text" |
    sed -E 's/\\f[BIRP]//g; s/\\-/-/g; s/^\.[A-Z]+ //; s/"//g' | options_in
)

status=0
missing=$(comm -23 <(echo "$help_options") <(echo "$man_options"))
stale=$(comm -13 <(echo "$help_options") <(echo "$man_options"))
if [ -n "$missing" ]; then
  echo "FAIL: in --help but not in the man page's OPTIONS: ${missing//$'\n'/ }"
  status=1
fi
if [ -n "$stale" ]; then
  echo "FAIL: in the man page's OPTIONS but not in --help: ${stale//$'\n'/ }"
  status=1
fi
if ((status == 0)); then
  echo "man page documents every option of --help: ${help_options//$'\n'/ }"
fi
exit "$status"
