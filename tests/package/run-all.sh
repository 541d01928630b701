#!/usr/bin/env bash
# The release packages' tests: makes them with scripts/package.sh, then
# checks what each one holds and that the program in it works.
#   .deb:    lintian finds no error or warning; dpkg-deb -c lists exactly the
#            files the install rules promise, with their modes; the control
#            fields; copyright and changelog as Debian wants them; apt
#            accepts it; the program unpacked with dpkg-deb -x writes both
#            reports, equal to the build's; its man page renders without a
#            warning, is the one the manual makes, and the manual documents
#            every option of the packaged program's --help.
#   .tar.gz: one top folder with the same files (LICENSE in place of
#            Debian's); its program writes the same reports.
#   .zip:    zt8dump.exe, README.md, manual.md and LICENSE; the .exe,
#            under Wine with the ROM's path on its command line, writes the
#            same reports.
#   Both Linux programs print the version the packages carry (--version).
# Installs what it needs with apt-get, only when missing.
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
root=$PWD
started=$SECONDS

# Wine and the X tools as Debian recommends them (Wine needs its fonts and
# libraries); the rest without extras.
bash scripts/install-packages.sh --with-recommends wine wine64 xvfb xdotool
bash scripts/install-packages.sh lintian man-db groff-base dpkg-dev file unzip \
  python3

echo "== making the packages (scripts/package.sh)"
bash scripts/package.sh || { echo "scripts/package.sh failed"; exit 1; }

version=$(head -n 1 VERSION)
arch=$(dpkg --print-architecture)
deb="dist/zt8dump_${version}_$arch.deb"
top="zt8dump-$version-linux-$(uname -m)"
tarball="dist/$top.tar.gz"
zip="dist/zt8dump-$version-windows-x64.zip"

tmp=$(mktemp -d /tmp/zt8-package-XXXXXXXX)
trap 'rm -rf "$tmp"' EXIT

passed=0
failed=0
case_failed=0
fail() {
  echo "  FAIL: $*"
  case_failed=1
}
run_case() {
  echo "== $1"
  case_failed=0
  "$2"
  if ((case_failed)); then
    failed=$((failed + 1))
  else
    echo "  ok"
    passed=$((passed + 1))
  fi
}

# The reference: the build's own program on a sample image.
rom="$tmp/sample.smc"
build-pkg/zt8-sample-rom "$rom" >/dev/null || { echo "no sample ROM"; exit 1; }
mkdir "$tmp/ref"
(cd "$tmp/ref" && "$root/build-pkg/zt8dump" "$rom" >/dev/null) ||
  { echo "the build's zt8dump failed on the sample ROM"; exit 1; }

# Runs program $1 on the sample ROM in a folder of its own and compares its
# reports with the build's.
expect_same_reports() {
  local program=$1 work
  work=$(mktemp -d "$tmp/run-XXXX")
  (cd "$work" && "$program" "$rom" >stdout 2>stderr) ||
    fail "$program exited with $? ($(cat "$work/stderr"))"
  for report in MonsterData.txt ItemData.txt; do
    cmp -s "$work/$report" "$tmp/ref/$report" ||
      fail "$report differs from the build's (or is missing)"
  done
}

# zt8dump --version prints what the packages carry.
expect_version() {
  local out
  out=$("$1" --version) || fail "--version exited with $?"
  [ "$out" = "zt8dump $version" ] ||
    fail "--version printed '$out', wanted 'zt8dump $version'"
}

# Files of a package listing as "mode owner path", directories left out.
files_of() { awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort; }

# Whether the Linux program is linked statically (then the .deb carries a
# lintian override and no dependencies).
static=
if ! file -b build-pkg/zt8dump | grep -q 'dynamically linked'; then
  static=1
fi

case_deb_lintian() {
  # Every tag is shown, the overridden ones too (O:); an error (E:) or a
  # warning (W:) fails. (With --show-overrides, lintian's own --fail-on
  # would count the overridden tags as well.)
  lintian --fail-on none --display-info --show-overrides "$deb" \
    >"$tmp/lintian.log" 2>&1 || fail "lintian exited with $?"
  grep -v 'running with root privileges' "$tmp/lintian.log" | sed 's/^/  /'
  if grep -qE '^[EW]: ' "$tmp/lintian.log"; then
    fail "lintian reports errors or warnings"
  fi
}

case_deb_contents() {
  local expected
  expected=$(
    {
      echo "-rwxr-xr-x root/root ./usr/bin/zt8dump"
      echo "-rw-r--r-- root/root ./usr/share/doc/zt8dump/CHANGELOG.md"
      echo "-rw-r--r-- root/root ./usr/share/doc/zt8dump/README.md"
      echo "-rw-r--r-- root/root ./usr/share/doc/zt8dump/changelog.gz"
      echo "-rw-r--r-- root/root ./usr/share/doc/zt8dump/copyright"
      echo "-rw-r--r-- root/root ./usr/share/doc/zt8dump/manual.md"
      echo "-rw-r--r-- root/root ./usr/share/man/man1/zt8dump.1.gz"
      [ -z "$static" ] ||
        echo "-rw-r--r-- root/root ./usr/share/lintian/overrides/zt8dump"
    } | sort
  )
  dpkg-deb -c "$deb" >"$tmp/deb.list" || { fail "dpkg-deb -c failed"; return; }
  diff <(echo "$expected") <(files_of <"$tmp/deb.list") ||
    fail "the .deb's files differ from the list above (< wanted, > found)"
  if awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root")' \
    "$tmp/deb.list" | grep .; then
    fail "folders not 755 root/root"
  fi

  local field
  dpkg-deb -f "$deb" >"$tmp/control"
  for field in "Package: zt8dump" "Version: $version" "Architecture: $arch" \
    "Section: utils" "Priority: optional"; do
    grep -qx "$field" "$tmp/control" || fail "no control field '$field'"
  done
  grep -qE '^Maintainer: [^<>]+ <[^<>@ ]+@[^<>@ ]+>$' "$tmp/control" ||
    fail "Maintainer is not 'Name <address>'"
  [ "$(grep -c '^ ' "$tmp/control")" -ge 3 ] ||
    fail "no extended Description"
  if [ -n "$static" ]; then
    ! grep -q '^Depends:' "$tmp/control" ||
      fail "a static program with dependencies"
  else
    grep -qE '^Depends: .*libc6' "$tmp/control" ||
      fail "a dynamic program without its libc6 dependency"
  fi
  if ! apt-get install -s "$root/$deb" >"$tmp/apt.log" 2>&1 ||
    ! grep -q '^Inst zt8dump ' "$tmp/apt.log"; then
    sed 's/^/  /' "$tmp/apt.log"
    fail "apt-get would not install the .deb"
  fi
}

case_deb_documents() {
  local doc="$tmp/deb/usr/share/doc/zt8dump"
  # The changelog: Debian's format, its newest entry the packaged version.
  zcat "$doc/changelog.gz" >"$tmp/changelog" || fail "changelog.gz is no gzip"
  [ "$(dpkg-parsechangelog -l "$tmp/changelog" -S Version)" = "$version" ] ||
    fail "the Debian changelog's newest entry is not $version"
  # The copyright file carries LICENSE's notice and terms.
  grep -qx "Copyright: 2026 the zt8dump authors" "$doc/copyright" ||
    fail "copyright: no Copyright field for the authors"
  sed -n '/^License: Expat$/,$p' "$doc/copyright" | tail -n +2 |
    sed -E 's/^ //; s/^\.$//' >"$tmp/copyright-terms"
  tail -n +5 LICENSE | diff - "$tmp/copyright-terms" ||
    fail "copyright: the licence terms differ from LICENSE"
  for f in README.md CHANGELOG.md doc/manual.md; do
    cmp -s "$f" "$doc/${f#doc/}" || fail "$f differs from the repository's"
  done
}

case_deb_program() {
  expect_same_reports "$tmp/deb/usr/bin/zt8dump"
  expect_version "$tmp/deb/usr/bin/zt8dump"
}

case_deb_man_page() {
  local page="$tmp/deb/usr/share/man/man1/zt8dump.1.gz"
  # The page holds Japanese: it is rendered in a UTF-8 locale, whatever
  # the machine's (a fresh system may have none set).
  LANG=C.UTF-8 LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" \
    >"$tmp/man.txt" 2>"$tmp/man.err" ||
    fail "man -l exited with $?"
  [ ! -s "$tmp/man.err" ] || { cat "$tmp/man.err"; fail "man -l warned"; }
  grep -q '^NAME' "$tmp/man.txt" || fail "man -l rendered no NAME section"
  zcat "$page" | LANG=C.UTF-8 LC_ALL=C.UTF-8 groff -k -ww -z -man -Tutf8 \
    2>"$tmp/groff.err"
  [ ! -s "$tmp/groff.err" ] || { cat "$tmp/groff.err"; fail "groff -ww warned"; }
  zcat "$page" | grep -q "^\.TH ZT8DUMP 1 .*\"zt8dump $version\"" ||
    fail "the page's .TH line does not name version $version"
  cmp -s <(zcat "$page") doc/zt8dump.1 || fail "the page differs from doc/zt8dump.1"
  python3 generators/gen_manpage.py --check | sed 's/^/  /'
  ((PIPESTATUS[0] == 0)) || fail "doc/zt8dump.1 is not what doc/manual.md makes"
  python3 tests/docs/check_manual.py options "$tmp/deb/usr/bin/zt8dump" |
    sed 's/^/  /'
  ((PIPESTATUS[0] == 0)) || fail "the manual's options and --help differ"
}

case_tarball() {
  local t="$tmp/tar"
  mkdir "$t"
  tar -xzf "$tarball" -C "$t" || { fail "tar could not unpack it"; return; }
  [ "$(ls -A "$t")" = "$top" ] || fail "top level holds $(ls -A "$t"), not $top"
  local expected
  expected=$(
    printf '%s\n' \
      "-rwxr-xr-x root/root $top/bin/zt8dump" \
      "-rw-r--r-- root/root $top/share/doc/zt8dump/CHANGELOG.md" \
      "-rw-r--r-- root/root $top/share/doc/zt8dump/LICENSE" \
      "-rw-r--r-- root/root $top/share/doc/zt8dump/README.md" \
      "-rw-r--r-- root/root $top/share/doc/zt8dump/manual.md" \
      "-rw-r--r-- root/root $top/share/man/man1/zt8dump.1.gz" | sort
  )
  diff <(echo "$expected") <(tar -tvzf "$tarball" | files_of) ||
    fail "the tarball's files differ from the list above (< wanted, > found)"
  for f in README.md CHANGELOG.md LICENSE doc/manual.md; do
    cmp -s "$f" "$t/$top/share/doc/zt8dump/${f#doc/}" || fail "$f differs"
  done
  cmp -s "$t/$top/bin/zt8dump" "$tmp/deb/usr/bin/zt8dump" ||
    fail "its program differs from the .deb's"
  expect_same_reports "$t/$top/bin/zt8dump"
  expect_version "$t/$top/bin/zt8dump"
}

case_zip() {
  local z="$tmp/zip"
  diff <(printf '%s\n' LICENSE README.md manual.md zt8dump.exe | sort) \
    <(unzip -Z1 "$zip" | sort) ||
    fail "the zip's files differ (< wanted, > found)"
  unzip -q "$zip" -d "$z" || { fail "unzip failed"; return; }
  for f in README.md LICENSE doc/manual.md; do
    cmp -s "$f" "$z/${f#doc/}" || fail "$f differs"
  done
  file -b "$z/zt8dump.exe" | grep -q 'PE32+ executable (GUI) x86-64' ||
    fail "zt8dump.exe is $(file -b "$z/zt8dump.exe")"
  mkdir "$tmp/wine-work"
  timeout 300 bash tests/package/wine_run.sh "$z/zt8dump.exe" "$rom" \
    "$tmp/wine-work" || fail "under Wine: exit status $?"
  for report in MonsterData.txt ItemData.txt; do
    cmp -s "$tmp/wine-work/$report" "$tmp/ref/$report" ||
      fail "$report differs from the Linux build's (or is missing)"
  done
}

mkdir "$tmp/deb"
dpkg-deb -x "$deb" "$tmp/deb" || { echo "dpkg-deb -x failed"; exit 1; }

run_case "the .deb passes lintian" case_deb_lintian
run_case "the .deb's files and control fields" case_deb_contents
run_case "the .deb's copyright and changelog" case_deb_documents
run_case "the .deb's program writes the reports" case_deb_program
run_case "the .deb's man page" case_deb_man_page
run_case "the tarball" case_tarball
run_case "the zip, its program under Wine" case_zip

echo "== package sizes"
for p in dist/*; do printf '  %8d  %s\n' "$(stat -c %s "$p")" "${p#dist/}"; done
echo "== package tests took $((SECONDS - started)) s"
echo "package: $passed passed, $failed failed"
((failed == 0))
