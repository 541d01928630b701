#!/usr/bin/env bash
# End-to-end runs of the built program on bad and unusual inputs.
#
#   bad_inputs.sh ZT8DUMP E2E_ROM_TOOL CASE
#
# Each case runs the program once in a scratch folder and checks what the
# user sees (stdout, stderr, exit status), what became of MonsterData.txt and
# ItemData.txt, and that the ROM's bytes and modification time are unchanged.
# Exit status 0 = pass, 1 = fail, 77 = skipped.
set -uo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 ZT8DUMP E2E_ROM_TOOL CASE" >&2
  exit 2
fi
zt8dump=$(realpath "$1")
romtool=$(realpath "$2")
case_name=$3

# What the user sees, one line per message, as the terminal shows it. These
# are typed here in UTF-8; the program converts its Shift-JIS with iconv.
DONE="終了: 終了しました"
NO_FILE="ファイルが指定されていません: ファイルを指定してください"
OPEN_FAILED="ファイルオープンの失敗: ファイルがオープンできません"
WRONG_SIZE="ファイルサイズの不正: ZT8(SFC)のファイルではありません"
NO_SUCH_STRING="エラー: 指定された固定文字列は存在しない"
STRING_READ_FAILED="エラー: 固定文字列の読み込みに失敗"
MONSTER_NOT_CREATED="エラー: MonsterData.txtが作成できません"
ITEM_NOT_CREATED="エラー: ItemData.txtが作成できません"
MONSTER_WRITE_FAILED="エラー: MonsterData.txtの書き込みに失敗"
ITEM_WRITE_FAILED="エラー: ItemData.txtの書き込みに失敗"

OLD_REPORT="a report from an earlier run"
RUN_TIMEOUT=60

work=$(mktemp -d "${TMPDIR:-/tmp}/zt8-e2e.XXXXXX")
holder_pid=""
cleanup() {
  if [ -n "$holder_pid" ]; then
    kill "$holder_pid" 2>/dev/null
    wait "$holder_pid" 2>/dev/null
  fi
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1

failures=0
fail() {
  echo "FAIL [$case_name]: $*" >&2
  failures=$((failures + 1))
}

make_rom() {  # make_rom OUT KIND [LAYOUT]
  "$romtool" "$@" || { echo "cannot build fixture $*" >&2; exit 1; }
}

old_reports() {
  printf '%s\n' "$OLD_REPORT" >MonsterData.txt
  printf '%s\n' "$OLD_REPORT" >ItemData.txt
}

rom_print() {  # the bytes (the first 8 MiB), size and modification time
  if [ -f "$rom" ]; then
    printf '%s %s\n' "$(head -c 8388608 "$rom" | sha256sum | cut -d' ' -f1)" \
      "$(stat -c '%s %y' "$rom")"
  else
    echo "no file"
  fi
}

# run [--stdin TEXT] [--as-nobody] [--fsize-limit KIB] [ARG...]: runs the
# program with a bounded wait; sets rc, out, err.
run() {
  local input="" use_stdin=0 prefix=() limit=""
  while [ $# -gt 0 ]; do
    case $1 in
      --stdin) input=$2; use_stdin=1; shift 2 ;;
      --as-nobody) prefix=(setpriv --reuid=65534 --regid=65534 --clear-groups --); shift ;;
      --fsize-limit) limit=$2; shift 2 ;;
      *) break ;;
    esac
  done
  local program=$zt8dump
  if [ ${#prefix[@]} -gt 0 ]; then
    # Another user may not reach the build folder; a copy here it can run.
    cp "$zt8dump" ./zt8dump.copy && program=$PWD/zt8dump.copy
  fi
  rom_before=$(rom_print)
  if [ "$use_stdin" = 1 ]; then
    printf '%s' "$input" >stdin.txt
  else
    : >stdin.txt
  fi
  (
    if [ -n "$limit" ]; then
      trap '' XFSZ  # a write past the limit then fails with EFBIG
      ulimit -f "$limit"
    fi
    exec timeout -k 5 "$RUN_TIMEOUT" "${prefix[@]}" "$program" "$@"
  ) <stdin.txt >stdout.txt 2>stderr.txt
  rc=$?
  out=$(cat stdout.txt)
  err=$(cat stderr.txt)
  [ "$rc" -ne 124 ] && [ "$rc" -ne 137 ] || fail "the run did not end within ${RUN_TIMEOUT}s"
  [ "$(rom_print)" = "$rom_before" ] || fail "the ROM file was changed"
}

expect_success() {
  [ "$rc" -eq 0 ] || fail "exit status $rc, expected 0"
  [ "$out" = "$DONE" ] || fail "stdout '$out', expected '$DONE'"
  [ -z "$err" ] || fail "stderr '$err', expected nothing"
}

expect_failure() {  # expect_failure MESSAGE [STATUS]
  local status=${2:-1}
  [ "$rc" -eq "$status" ] || fail "exit status $rc, expected $status"
  [ -z "$out" ] || fail "stdout '$out', expected nothing"
  [ "$err" = "$1" ] || fail "stderr '$err', expected '$1'"
}

# expect_report FILE STATE, STATE one of:
#   old      still the report of an earlier run, untouched
#   absent   no such file
#   dir      still a directory
#   N        exactly N whole entries, numbered 0 to N-1
#   partial  whole entries only, fewer than a complete report has
expect_report() {
  local file=$1 state=$2 complete=160
  [ "$file" = ItemData.txt ] && complete=229
  case $state in
    old)
      [ "$(cat "$file" 2>/dev/null)" = "$OLD_REPORT" ] ||
        fail "$file was changed" ;;
    absent) [ ! -e "$file" ] || fail "$file exists" ;;
    dir) [ -d "$file" ] || fail "$file is no longer a directory" ;;
    *)
      if [ ! -f "$file" ]; then
        fail "$file was not written"
        return
      fi
      local utf8
      if ! utf8=$(iconv -f CP932 -t UTF-8 "$file"); then
        fail "$file is not valid Shift-JIS"
        return
      fi
      if grep -q $'\r' "$file"; then fail "$file holds a carriage return"; fi
      local count
      count=$(printf '%s\n' "$utf8" | grep -c '^(0x[0-9A-F]\{3\})')
      # Entries numbered in order, and the file ends at an entry's end.
      local numbered
      numbered=$(printf '%s\n' "$utf8" | grep -o '^(0x[0-9A-F]\{3\})' |
        awk '{ if ($0 != sprintf("(0x%03X)", NR - 1)) bad = 1 } END { print bad ? "no" : "yes" }')
      [ "$numbered" = yes ] || fail "$file entries are out of order"
      if [ "$count" -gt 0 ] && [ "$(tail -c 2 "$file" | od -An -tx1 | tr -d ' ')" != 0a0a ]; then
        fail "$file ends inside an entry"
      fi
      if [ "$state" = partial ]; then
        { [ "$count" -gt 0 ] && [ "$count" -lt "$complete" ]; } ||
          fail "$file has $count entries, expected some but not all"
      elif [ "$count" -ne "$state" ]; then
        fail "$file has $count entries, expected $state"
      elif [ "$state" -eq 0 ] && [ -s "$file" ]; then
        fail "$file should be empty"
      fi ;;
  esac
}

# The names of every entry of a report (the rest of each "(0xNNN)" line).
entry_names() {
  iconv -f CP932 -t UTF-8 "$1" | sed -n 's/^(0x[0-9A-F]\{3\})//p'
}

case $case_name in
  missing-path)
    rom=$work/no-such-rom.smc
    old_reports
    run "$rom"
    expect_failure "$OPEN_FAILED"
    expect_report MonsterData.txt old
    expect_report ItemData.txt old ;;

  directory)
    rom=$work/rom.smc
    mkdir "$rom"
    old_reports
    run "$rom"
    expect_failure "$OPEN_FAILED"
    expect_report MonsterData.txt old
    expect_report ItemData.txt old ;;

  empty-file)
    rom=$work/rom.smc
    : >"$rom"
    old_reports
    run "$rom"
    expect_failure "$WRONG_SIZE"
    expect_report MonsterData.txt old
    expect_report ItemData.txt old ;;

  size-*)
    # A good sample image cut or padded (sparsely) to the size: only the
    # size decides, and all 64 bits of it.
    size=${case_name#size-}
    rom=$work/rom.smc
    layout=4m
    [ "$size" -gt $((0x500000)) ] && layout=6m
    make_rom "$rom" sample "$layout"
    truncate -s "$size" "$rom"
    old_reports
    run "$rom"
    expect_failure "$WRONG_SIZE"
    expect_report MonsterData.txt old
    expect_report ItemData.txt old ;;

  locked)
    # Another process holds the exclusive lock that stands for "no sharing".
    rom=$work/rom.smc
    make_rom "$rom" sample
    old_reports
    (exec 9<>"$rom" && flock -x 9 && exec sleep 120) &
    holder_pid=$!
    for _ in $(seq 100); do
      flock -n -x "$rom" true 2>/dev/null || break
      sleep 0.05
    done
    if flock -n -x "$rom" true 2>/dev/null; then
      fail "the other process did not take the lock"
    fi
    run "$rom"
    expect_failure "$OPEN_FAILED"
    expect_report MonsterData.txt old
    expect_report ItemData.txt old
    kill "$holder_pid"
    wait "$holder_pid" 2>/dev/null
    holder_pid="" ;;

  noise-*)
    # Monster 0's name number, read from the noise, is far above 958.
    rom=$work/rom.smc
    make_rom "$rom" noise "${case_name#noise-}"
    old_reports
    run "$rom"
    expect_failure "$NO_SUCH_STRING"
    expect_report MonsterData.txt 0
    expect_report ItemData.txt old ;;

  no-terminator-*)
    rom=$work/rom.smc
    make_rom "$rom" no-terminator "${case_name#no-terminator-}"
    old_reports
    run "$rom"
    expect_failure "$STRING_READ_FAILED"
    expect_report MonsterData.txt 0
    expect_report ItemData.txt old ;;

  bad-name-first-monster)
    rom=$work/rom.smc
    make_rom "$rom" bad-name-first-monster
    old_reports
    run "$rom"
    expect_failure "$NO_SUCH_STRING"
    expect_report MonsterData.txt 0
    expect_report ItemData.txt old ;;

  bad-name-last-item)
    rom=$work/rom.smc
    make_rom "$rom" bad-name-last-item
    old_reports
    run "$rom"
    expect_failure "$NO_SUCH_STRING"
    expect_report MonsterData.txt 160
    expect_report ItemData.txt 228 ;;

  overlong-names)
    # Cut after the last whole character that fits in 31 bytes.
    rom=$work/rom.smc
    make_rom "$rom" overlong-names
    run "$rom"
    expect_success
    expect_report MonsterData.txt 160
    expect_report ItemData.txt 229
    fifteen=$(printf 'ア%.0s' $(seq 15))
    fourteen=$(printf 'ア%.0s' $(seq 14))
    others=$({ entry_names MonsterData.txt; entry_names ItemData.txt
      iconv -f CP932 -t UTF-8 MonsterData.txt |
        sed -n 's/^ドロップアイテム名:\(.*\), ドロップ確率:.*/\1/p'; } |
      grep -v -x -e "$fifteen" -e "$fourteen" | sort -u)
    [ -z "$others" ] || fail "names not cut as expected: $others" ;;

  monster-report-read-only)
    # Root may write a read-only file, so under root the program runs as
    # nobody, where the mode really refuses the write.
    as=()
    if [ "$(id -u)" -eq 0 ]; then
      command -v setpriv >/dev/null || { echo "SKIP: setpriv missing"; exit 77; }
      chmod 755 "$work"
      as=(--as-nobody)
    fi
    rom=$work/rom.smc
    make_rom "$rom" sample
    old_reports
    chmod 444 MonsterData.txt
    [ ${#as[@]} -gt 0 ] && chown 65534:65534 "$work" "$rom" MonsterData.txt ItemData.txt
    run "${as[@]}" "$rom"
    expect_failure "$MONSTER_NOT_CREATED"
    expect_report MonsterData.txt old
    expect_report ItemData.txt old ;;

  monster-report-directory)
    rom=$work/rom.smc
    make_rom "$rom" sample
    old_reports
    rm MonsterData.txt && mkdir MonsterData.txt
    run "$rom"
    expect_failure "$MONSTER_NOT_CREATED"
    expect_report MonsterData.txt dir
    expect_report ItemData.txt old ;;

  item-report-directory)
    rom=$work/rom.smc
    make_rom "$rom" sample
    mkdir ItemData.txt
    run "$rom"
    expect_failure "$ITEM_NOT_CREATED"
    expect_report MonsterData.txt 160
    expect_report ItemData.txt dir ;;

  monster-report-full)
    rom=$work/rom.smc
    make_rom "$rom" sample
    old_reports
    ln -sf /dev/full MonsterData.txt
    run "$rom"
    expect_failure "$MONSTER_WRITE_FAILED"
    [ -L MonsterData.txt ] || fail "MonsterData.txt is no longer the link"
    expect_report ItemData.txt old ;;

  item-report-full)
    rom=$work/rom.smc
    make_rom "$rom" sample
    ln -sf /dev/full ItemData.txt
    run "$rom"
    expect_failure "$ITEM_WRITE_FAILED"
    expect_report MonsterData.txt 160
    [ -L ItemData.txt ] || fail "ItemData.txt is no longer the link" ;;

  monster-report-file-size-limit)
    # The file-size limit stops the report part-way through an entry.
    rom=$work/rom.smc
    make_rom "$rom" sample
    old_reports
    run --fsize-limit 24 "$rom"
    expect_failure "$MONSTER_WRITE_FAILED"
    expect_report MonsterData.txt partial
    expect_report ItemData.txt old ;;

  path-with-spaces-and-non-ascii)
    mkdir -p "$work/ROM フォルダ"
    rom="$work/ROM フォルダ/ロム ファイル (テスト) №1.smc"
    make_rom "$rom" sample
    run "$rom"
    expect_success
    expect_report MonsterData.txt 160
    expect_report ItemData.txt 229 ;;

  sample-*)
    rom=$work/rom.smc
    make_rom "$rom" sample "${case_name#sample-}"
    old_reports
    run "$rom"
    expect_success
    expect_report MonsterData.txt 160
    expect_report ItemData.txt 229 ;;

  prompt-refused)
    rom=$work/no-such-rom.smc
    old_reports
    run --stdin ""
    expect_failure "$NO_FILE" 0
    expect_report MonsterData.txt old
    expect_report ItemData.txt old ;;

  prompt-missing-path)
    rom=$work/no-such-rom.smc
    old_reports
    run --stdin "$rom"$'\n'
    expect_failure "$OPEN_FAILED" 0
    expect_report MonsterData.txt old
    expect_report ItemData.txt old ;;

  *)
    echo "unknown case $case_name" >&2
    exit 2 ;;
esac

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "ok [$case_name]"
