#!/usr/bin/env bash
# A file system that reports at close that it could not store a file:
#
#   close_fails.sh ZT8DUMP E2E_ROM_TOOL CLOSE_FAILS_FS
#
# Every run says that its first file could not be written and fails; the
# older files stay as they were and no temporary file is left. Skipped
# (77) where FUSE cannot be mounted.
set -uo pipefail
zt8dump=$(realpath "$1")
romtool=$(realpath "$2")
fusefs=$(realpath "$3")

work=$(mktemp -d "${TMPDIR:-/tmp}/zt8-close.XXXXXX")
mnt=$work/mnt
fs_pid=""
cleanup() {
  cd / || return
  if [ -n "$fs_pid" ]; then
    fusermount3 -u "$mnt" 2>/dev/null || umount "$mnt" 2>/dev/null
    kill "$fs_pid" 2>/dev/null
    wait "$fs_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
skip() { echo "SKIP: $*"; exit 77; }
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

[ -r /dev/fuse ] && [ -w /dev/fuse ] || skip "/dev/fuse cannot be used"
mkdir "$mnt"
"$fusefs" "$mnt" -f -s 2>"$work/fs.log" &
fs_pid=$!
for _ in $(seq 50); do
  mountpoint -q "$mnt" && break
  kill -0 "$fs_pid" 2>/dev/null || break
  sleep 0.1
done
mountpoint -q "$mnt" || skip "cannot mount a FUSE file system: $(cat "$work/fs.log")"

"$romtool" "$work/rom.smc" sample || { echo "cannot build the ROM" >&2; exit 1; }
old="a file from an earlier run"
for format in text csv json html; do
  case $format in
    text) first=MonsterData.txt ;;
    csv) first=MonsterData.csv ;;
    json) first=MonsterData.json ;;
    html) first=ZT8Data.html ;;
  esac
  rm -f "$mnt"/fail-close
  echo "$old" >"$mnt/$first"
  touch "$mnt"/fail-close
  "$zt8dump" -o "$mnt" --format "$format" "$work/rom.smc" >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq 1 ] || fail "$format: status $status"
  [ -z "$(cat "$work/out")" ] || fail "$format: said $(cat "$work/out")"
  [ "$(cat "$work/err")" = "エラー: ${first}の書き込みに失敗" ] ||
    fail "$format: message '$(cat "$work/err")'"
  [ "$(cat "$mnt/$first")" = "$old" ] || fail "$format: $first was replaced"
  left=$(ls -A "$mnt" | grep -vx -e "$first" -e fail-close)
  [ -z "$left" ] || fail "$format: left $left"
  rm -f "$mnt/$first"
done
[ "$failures" -eq 0 ] || exit 1
echo ok
