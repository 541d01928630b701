#!/usr/bin/env bash
# End-to-end runs of the built program on bad and unusual inputs.
#
#   bad_inputs.sh ZT8DUMP E2E_ROM_TOOL E2E_HOLDER CASE
#
# Each case runs the program (mostly once) in a scratch folder and checks
# what the user sees (stdout, stderr, exit status), what became of
# MonsterData.txt and ItemData.txt, and that the ROM's bytes and modification
# time are unchanged. E2E_HOLDER (zt8-e2e-holder) plays another program that
# holds a lock. Exit status 0 = pass, 1 = fail, 77 = skipped.
set -uo pipefail

if [ $# -ne 4 ]; then
  echo "usage: $0 ZT8DUMP E2E_ROM_TOOL E2E_HOLDER CASE" >&2
  exit 2
fi
script=$(realpath "$0")
zt8dump=$(realpath "$1")
romtool=$(realpath "$2")
holdtool=$(realpath "$3")
case_name=$4

# What the user sees, one line per message, as the terminal shows it. These
# are typed here in UTF-8, as the program prints them.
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
mounted=""
stop_holder() {
  if [ -n "$holder_pid" ]; then
    kill "$holder_pid" 2>/dev/null
    wait "$holder_pid" 2>/dev/null
    holder_pid=""
  fi
}
cleanup() {
  stop_holder
  cd / || return
  [ -z "$mounted" ] || umount "$mounted"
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

skip() {
  echo "SKIP [$case_name]: $*"
  exit 77
}

make_rom() {  # make_rom OUT KIND [LAYOUT]
  "$romtool" "$@" || { echo "cannot build fixture $*" >&2; exit 1; }
}

# hold FILE MODE: another process takes a lock on FILE (zt8-e2e-holder's
# MODE: flock, lockf or read-lock) and keeps it until stop_holder.
hold() {
  "$holdtool" "$1" "$2" >held.txt &
  holder_pid=$!
  for _ in $(seq 200); do
    [ "$(cat held.txt)" = held ] && return
    kill -0 "$holder_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "the other process did not take its lock on $1" >&2
  exit 1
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

# A limit of the address space that the program runs well within, and that
# a run growing without bound soon meets. A sanitizer build reserves
# terabytes of address space and cannot start under any such limit; it is
# then run with the time bound only.
MEMORY_LIMIT_KIB=262144
memory_limit_works() {
  (ulimit -v "$MEMORY_LIMIT_KIB" && exec "$zt8dump") </dev/null >/dev/null 2>&1
}

# A build with the sanitizers' runtimes: they need files of their own at
# run time.
sanitized_build() {
  grep -qa -e __asan_init -e __ubsan_handle_ "$zt8dump"
}

# run [OPTION...] [ARG...]: runs the program with a bounded wait in the
# current folder; sets rc, out, err. Options:
#   --stdin TEXT        standard input holds TEXT (else it is empty)
#   --stdin-file FILE   standard input is FILE
#   --as-nobody         run as user and group 65534
#   --fsize-limit KIB   ulimit -f (no signal is trapped: the program must
#                       survive SIGXFSZ itself)
#   --memory-limit KIB  ulimit -v, where the build can run under one
#   --nofile-limit N    ulimit -n
#   --close FD          start the program with descriptor FD (0, 1 or 2)
#                       closed; its output then goes nowhere
#   --stdout-fd FD      standard output is the script's descriptor FD
run() {
  local input="" stdin_file=$work/stdin.txt prefix=() fsize="" memory="" nofile=""
  local close=() stdout_fd="" inner=()
  while [ $# -gt 0 ]; do
    case $1 in
      --stdin) input=$2; shift 2 ;;
      --stdin-file) stdin_file=$2; shift 2 ;;
      --as-nobody) prefix=(setpriv --reuid=65534 --regid=65534 --clear-groups --); shift ;;
      --fsize-limit) fsize=$2; shift 2 ;;
      --memory-limit) memory=$2; shift 2 ;;
      --nofile-limit) nofile=$2; shift 2 ;;
      --close) close+=("$2"); shift 2 ;;
      --stdout-fd) stdout_fd=$2; shift 2 ;;
      *) break ;;
    esac
  done
  local program=$zt8dump
  if [ ${#prefix[@]} -gt 0 ]; then
    # Another user may not reach the build folder; a copy here it can run.
    cp "$zt8dump" ./zt8dump.copy && program=$PWD/zt8dump.copy
  fi
  if [ -n "$memory" ] && ! memory_limit_works; then
    echo "note: this build cannot run under ulimit -v; bounded in time only"
    memory=""
  fi
  rom_before=$(rom_print)
  # The run's input and output files are kept in the scratch folder itself:
  # the current folder may be one that is full.
  printf '%s' "$input" >"$work/stdin.txt"
  (
    [ -z "$fsize" ] || ulimit -f "$fsize" || exit 125
    [ -z "$memory" ] || ulimit -v "$memory" || exit 125
    # The descriptor limit is set by a shell between `timeout` and the
    # program: `timeout` itself would not start under a small one. That
    # shell also closes the descriptors below the limit that the program
    # was not meant to inherit (ctest passes on its log as descriptor 3).
    # shellcheck disable=SC2016  # expanded by that shell
    [ -z "$nofile" ] || inner=("$BASH" -c '
      for ((fd = 3; fd < $0; fd++)); do eval "exec $fd>&-"; done
      ulimit -n "$0" || exit 125
      exec "$@"' "$nofile")
    [ -z "$stdout_fd" ] || exec 1>&"$stdout_fd"
    for fd in "${close[@]}"; do
      eval "exec $fd>&-"
    done
    exec timeout -k 5 "$RUN_TIMEOUT" "${prefix[@]}" "${inner[@]}" "$program" "$@"
  ) <"$stdin_file" >"$work/stdout.txt" 2>"$work/stderr.txt"
  rc=$?
  out=$(cat "$work/stdout.txt")
  err=$(cat "$work/stderr.txt")
  [ "$rc" -ne 125 ] || fail "the limits could not be set"
  if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
    fail "the run did not end within ${RUN_TIMEOUT}s"
  fi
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

expect_output() {  # expect_output STATUS STDOUT STDERR
  [ "$rc" -eq "$1" ] || fail "exit status $rc, expected $1"
  [ "$out" = "$2" ] || fail "stdout '$out', expected '$2'"
  [ "$err" = "$3" ] || fail "stderr '$err', expected '$3'"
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

  rom-fifo | rom-device)
    # Not a regular file: refused at once (a FIFO would make the open wait
    # for a writer; a device is never opened).
    if [ "$case_name" = rom-fifo ]; then
      rom=$work/rom.smc
      mkfifo "$rom"
    else
      rom=/dev/zero
    fi
    old_reports
    run "$rom"
    expect_failure "$OPEN_FAILED"
    expect_report MonsterData.txt old
    expect_report ItemData.txt old ;;

  rom-read-only)
    # A ROM its user may not write is refused, though it is only ever read.
    # Under root the program runs as nobody, for whom the mode counts.
    as=()
    if [ "$(id -u)" -eq 0 ]; then
      command -v setpriv >/dev/null || skip "setpriv missing"
      chmod 755 "$work"
      as=(--as-nobody)
    fi
    rom=$work/rom.smc
    make_rom "$rom" sample
    old_reports
    chmod 444 "$rom"
    [ ${#as[@]} -gt 0 ] && chown 65534:65534 "$work" "$rom" MonsterData.txt ItemData.txt
    run "${as[@]}" "$rom"
    expect_failure "$OPEN_FAILED"
    expect_report MonsterData.txt old
    expect_report ItemData.txt old ;;

  rom-read-only-as-root)
    # Root may write any file, so a read-only mode does not refuse it; the
    # ROM is still opened for reading only, and stays as it was.
    [ "$(id -u)" -eq 0 ] || skip "needs root"
    rom=$work/rom.smc
    make_rom "$rom" sample
    chmod 444 "$rom"
    run "$rom"
    expect_success
    expect_report MonsterData.txt 160
    expect_report ItemData.txt 229 ;;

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
    # Another process holds the exclusive flock that stands for "no sharing".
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

  rom-lockf | rom-read-only-flock)
    # Another program holds a POSIX write lock (lockf), or an flock taken
    # on a descriptor open for reading only.
    rom=$work/rom.smc
    make_rom "$rom" sample
    old_reports
    mode=lockf
    [ "$case_name" = rom-read-only-flock ] && mode=flock
    hold "$rom" "$mode"
    run "$rom"
    expect_failure "$OPEN_FAILED"
    expect_report MonsterData.txt old
    expect_report ItemData.txt old
    stop_holder ;;

  monster-report-lockf | monster-report-flock | item-report-read-lock)
    # A report that another program holds is refused untouched: a POSIX
    # write lock (lockf), an flock, or even a POSIX read lock.
    rom=$work/rom.smc
    make_rom "$rom" sample
    old_reports
    case $case_name in
      monster-report-lockf) hold MonsterData.txt lockf ;;
      monster-report-flock) hold MonsterData.txt flock ;;
      item-report-read-lock) hold ItemData.txt read-lock ;;
    esac
    run "$rom"
    if [ "$case_name" = item-report-read-lock ]; then
      expect_failure "$ITEM_NOT_CREATED"
      expect_report MonsterData.txt 160
      expect_report ItemData.txt old
    else
      expect_failure "$MONSTER_NOT_CREATED"
      expect_report MonsterData.txt old
      expect_report ItemData.txt old
    fi
    stop_holder ;;

  monster-report-is-the-rom | item-report-is-the-rom)
    # A report name that leads to the ROM itself (a symbolic link, a hard
    # link) must not truncate it: the ROM's own lock refuses the report.
    rom=$work/rom.smc
    make_rom "$rom" sample
    if [ "$case_name" = monster-report-is-the-rom ]; then
      ln -s "$rom" MonsterData.txt
      run "$rom"
      expect_failure "$MONSTER_NOT_CREATED"
      expect_report ItemData.txt absent
    else
      ln "$rom" ItemData.txt
      run "$rom"
      expect_failure "$ITEM_NOT_CREATED"
      expect_report MonsterData.txt 160
    fi ;;

  rom-named-like-an-export | export-lockf)
    # An export is moved over the old file of its name once whole; a file of
    # that name that is held (the ROM itself, named like the export, or a
    # file another program holds with lockf) keeps its name and bytes.
    rom=$work/rom.smc
    make_rom "$rom" sample
    if [ "$case_name" = rom-named-like-an-export ]; then
      mv "$rom" MonsterData.csv
      rom=$work/MonsterData.csv
    else
      printf '%s\n' "$OLD_REPORT" >MonsterData.csv
      hold MonsterData.csv lockf
    fi
    run --format csv "$rom"
    expect_failure "エラー: MonsterData.csvが作成できません"
    [ "$case_name" = rom-named-like-an-export ] ||
      [ "$(cat MonsterData.csv)" = "$OLD_REPORT" ] || fail "MonsterData.csv was changed"
    stop_holder
    expect_report ItemData.csv absent
    leftovers=$(find . -maxdepth 1 -name '*.tmp-*')
    [ -z "$leftovers" ] || fail "temporary files left: $leftovers" ;;

  monster-report-device | item-report-device)
    # A report name linked to a device (/dev/full) is no file to write a
    # report into: refused before anything is written.
    rom=$work/rom.smc
    make_rom "$rom" sample
    if [ "$case_name" = monster-report-device ]; then
      old_reports
      ln -sf /dev/full MonsterData.txt
      run "$rom"
      expect_failure "$MONSTER_NOT_CREATED"
      [ -L MonsterData.txt ] || fail "MonsterData.txt is no longer the link"
      expect_report ItemData.txt old
    else
      ln -sf /dev/full ItemData.txt
      run "$rom"
      expect_failure "$ITEM_NOT_CREATED"
      expect_report MonsterData.txt 160
      [ -L ItemData.txt ] || fail "ItemData.txt is no longer the link"
    fi ;;

  monster-report-fifo | item-report-fifo-with-reader)
    # A FIFO of that name: without a reader, opening it for writing would
    # wait for ever; with one, the report would go to that reader.
    rom=$work/rom.smc
    make_rom "$rom" sample
    if [ "$case_name" = monster-report-fifo ]; then
      old_reports
      rm MonsterData.txt && mkfifo MonsterData.txt
      run "$rom"
      expect_failure "$MONSTER_NOT_CREATED"
      [ -p MonsterData.txt ] || fail "MonsterData.txt is no longer a FIFO"
      expect_report ItemData.txt old
    else
      mkfifo ItemData.txt
      (exec 8<>ItemData.txt && exec sleep 120) &
      holder_pid=$!
      run "$rom"
      expect_failure "$ITEM_NOT_CREATED"
      expect_report MonsterData.txt 160
      [ -p ItemData.txt ] || fail "ItemData.txt is no longer a FIFO"
      stop_holder
    fi ;;

  monster-report-socket)
    rom=$work/rom.smc
    make_rom "$rom" sample
    printf '%s\n' "$OLD_REPORT" >ItemData.txt
    "$holdtool" MonsterData.txt socket >/dev/null ||
      { echo "cannot make the socket" >&2; exit 1; }
    run "$rom"
    expect_failure "$MONSTER_NOT_CREATED"
    [ -S MonsterData.txt ] || fail "MonsterData.txt is no longer a socket"
    expect_report ItemData.txt old ;;

  monster-report-file-size-limit)
    # The file-size limit stops the report part-way through an entry. No
    # signal is trapped here: SIGXFSZ would kill a program that did not
    # ignore it.
    rom=$work/rom.smc
    make_rom "$rom" sample
    old_reports
    run --fsize-limit 24 "$rom"
    expect_failure "$MONSTER_WRITE_FAILED"
    expect_report MonsterData.txt partial
    expect_report ItemData.txt old ;;

  monster-report-disk-full | item-report-disk-full)
    # The reports are written onto a small file system of their own that
    # fills up part-way through the report: room for the whole monster
    # report and 8 KiB more, or 64 KiB in all.
    if [ -z "${ZT8_E2E_MOUNT_NAMESPACE:-}" ]; then
      [ "$(id -u)" -eq 0 ] || skip "needs root to mount a small file system"
      command -v unshare >/dev/null || skip "unshare missing"
      # Again in a mount namespace of its own, so that the mount goes with
      # the run however the run ends.
      cleanup
      trap - EXIT
      ZT8_E2E_MOUNT_NAMESPACE=1 exec unshare -m --propagation private \
        "$BASH" "$script" "$zt8dump" "$romtool" "$holdtool" "$case_name"
    fi
    rom=$work/rom.smc
    make_rom "$rom" sample
    "$zt8dump" "$rom" >/dev/null || { echo "the reference run failed" >&2; exit 1; }
    monster_pages=$((($(stat -c %s MonsterData.txt) + 4095) / 4096))
    rm MonsterData.txt ItemData.txt
    size_kib=64
    [ "$case_name" = item-report-disk-full ] && size_kib=$((monster_pages * 4 + 8))
    mkdir disk
    mount -t tmpfs -o "size=${size_kib}k,mode=0755" tmpfs disk ||
      skip "cannot mount a file system here"
    mounted=$work/disk
    cd disk || exit 1
    run "$rom"
    if [ "$case_name" = monster-report-disk-full ]; then
      expect_failure "$MONSTER_WRITE_FAILED"
      expect_report MonsterData.txt partial
      expect_report ItemData.txt absent
    else
      expect_failure "$ITEM_WRITE_FAILED"
      expect_report MonsterData.txt 160
      expect_report ItemData.txt partial
    fi
    cd "$work" || exit 1 ;;

  stdout-closed | stderr-closed | stdout-stderr-closed)
    # Started with standard output, error or both closed: the ROM and the
    # reports must not take their descriptors and receive the messages.
    rom=$work/rom.smc
    make_rom "$rom" sample
    old_reports
    case $case_name in
      stdout-closed) run --close 1 "$rom"; expect_output 0 "" "" ;;
      stderr-closed) run --close 2 "$rom"; expect_output 0 "$DONE" "" ;;
      *) run --close 1 --close 2 "$rom"; expect_output 0 "" "" ;;
    esac
    expect_report MonsterData.txt 160
    expect_report ItemData.txt 229 ;;

  stdout-closed-failure)
    rom=$work/rom.smc
    make_rom "$rom" sample
    old_reports
    rm MonsterData.txt && mkdir MonsterData.txt
    run --close 1 "$rom"
    expect_output 1 "" "$MONSTER_NOT_CREATED"
    expect_report MonsterData.txt dir
    expect_report ItemData.txt old ;;

  stderr-closed-failure)
    # The message comes while the torn report is still open.
    rom=$work/rom.smc
    make_rom "$rom" sample
    old_reports
    run --close 2 --fsize-limit 24 "$rom"
    expect_output 1 "" ""
    expect_report MonsterData.txt partial
    expect_report ItemData.txt old ;;

  stdout-stderr-closed-failure)
    rom=$work/rom.smc
    make_rom "$rom" sample
    mkdir ItemData.txt
    run --close 1 --close 2 "$rom"
    expect_output 1 "" ""
    expect_report MonsterData.txt 160
    expect_report ItemData.txt dir ;;

  stdout-broken-pipe)
    # Standard output is a pipe whose reader has gone: the completion
    # message is lost, but the run is not killed and says so by its status.
    rom=$work/rom.smc
    make_rom "$rom" sample
    mkfifo pipe
    # shellcheck disable=SC2094  # one FIFO, opened at both ends on purpose
    exec 7<>pipe 8>pipe
    exec 7<&-
    run --stdout-fd 8 "$rom"
    exec 8>&-
    expect_output 0 "" ""
    expect_report MonsterData.txt 160
    expect_report ItemData.txt 229 ;;

  few-descriptors | few-descriptors-report)
    # With room for a single file beside the standard descriptors, the
    # message is still printed in UTF-8 (no conversion module to load).
    if sanitized_build; then
      skip "the sanitizers' runtime does not work with four descriptors"
    fi
    rom=$work/no-such-rom.smc
    expected=$OPEN_FAILED
    if [ "$case_name" = few-descriptors-report ]; then
      rom=$work/rom.smc
      make_rom "$rom" sample
      expected=$MONSTER_NOT_CREATED
    fi
    old_reports
    run --nofile-limit 4 "$rom"
    expect_failure "$expected"
    expect_report MonsterData.txt old
    expect_report ItemData.txt old ;;

  overlapping-runs)
    # Pairs of runs on two different ROMs start together in one folder.
    # Whenever a run says it finished, the two reports left are one ROM's
    # pair (the finished run's own, if the other failed), never a mix; a
    # run that fails says that a report could not be created.
    rom=$work/a.smc
    make_rom "$work/a.smc" sample 4m 1
    make_rom "$work/b.smc" sample 4m 2
    cmp -s a.smc b.smc && { echo "the two ROMs are the same" >&2; exit 1; }
    a_before=$(rom_print)
    rom=$work/b.smc
    b_before=$(rom_print)
    for r in a b; do
      if ! (mkdir "ref-$r" && cd "ref-$r" && "$zt8dump" "../$r.smc" >/dev/null); then
        echo "reference run $r failed" >&2
        exit 1
      fi
    done
    cmp -s ref-a/MonsterData.txt ref-b/MonsterData.txt &&
      { echo "the two ROMs give the same monster report" >&2; exit 1; }
    cmp -s ref-a/ItemData.txt ref-b/ItemData.txt &&
      { echo "the two ROMs give the same item report" >&2; exit 1; }
    mkdir runs && cd runs || exit 1
    pair_of() {  # which ROM's pair the folder holds: a, b or mixed
      local r
      for r in a b; do
        if cmp -s MonsterData.txt "../ref-$r/MonsterData.txt" &&
          cmp -s ItemData.txt "../ref-$r/ItemData.txt"; then
          echo "$r"
          return
        fi
      done
      echo mixed
    }
    pairs=40 both=0 one=0
    declare -A status
    for i in $(seq "$pairs"); do
      timeout -k 5 "$RUN_TIMEOUT" "$zt8dump" ../a.smc >a.out 2>a.err &
      pid_a=$!
      timeout -k 5 "$RUN_TIMEOUT" "$zt8dump" ../b.smc >b.out 2>b.err &
      pid_b=$!
      wait "$pid_a"; status[a]=$?
      wait "$pid_b"; status[b]=$?
      done_runs=""
      for r in a b; do
        out_r=$(cat "$r.out") err_r=$(cat "$r.err")
        if [ "${status[$r]}" -eq 0 ] && [ "$out_r" = "$DONE" ] && [ -z "$err_r" ]; then
          done_runs+=$r
        elif [ "${status[$r]}" -ne 1 ] || [ -n "$out_r" ] ||
          { [ "$err_r" != "$MONSTER_NOT_CREATED" ] && [ "$err_r" != "$ITEM_NOT_CREATED" ]; }; then
          fail "pair $i, run $r: status ${status[$r]}, stdout '$out_r', stderr '$err_r'"
        fi
      done
      left=$(pair_of)
      case $done_runs in
        "") ;;
        ab) both=$((both + 1))
          [ "$left" != mixed ] || fail "pair $i: both finished, reports mixed" ;;
        *) one=$((one + 1))
          [ "$left" = "$done_runs" ] ||
            fail "pair $i: only $done_runs finished, reports left: $left" ;;
      esac
    done
    cd "$work" || exit 1
    echo "$pairs pairs: $both with both runs finished, $one with one"
    rom=$work/a.smc
    [ "$(rom_print)" = "$a_before" ] || fail "ROM a was changed"
    rom=$work/b.smc
    [ "$(rom_print)" = "$b_before" ] || fail "ROM b was changed" ;;

  double-dash)
    # "--" ends the options: a ROM named -h is a file, not the help.
    rom=$work/-h
    make_rom "$rom" sample
    run -- -h
    expect_success
    expect_report MonsterData.txt 160
    expect_report ItemData.txt 229 ;;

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

  prompt-sample)
    # The answer's line end (CR LF) and whatever follows it are not the path.
    rom=$work/rom.smc
    make_rom "$rom" sample
    run --stdin "rom.smc"$'\r\n'"more input"$'\n'
    expect_success
    expect_report MonsterData.txt 160
    expect_report ItemData.txt 229 ;;

  prompt-stdin-closed)
    rom=$work/no-such-rom.smc
    old_reports
    run --close 0
    expect_failure "$NO_FILE" 0
    expect_report MonsterData.txt old
    expect_report ItemData.txt old ;;

  prompt-longest-path | prompt-overlong-path)
    # "./" repeated, then the name: a path of PATH_MAX - 1 bytes is the
    # longest one that opens; one byte more names no file.
    rom=$work/rom.smc
    make_rom "$rom" sample
    path_max=$(getconf PATH_MAX /) || path_max=4096
    answer=$(printf './%.0s' $(seq $(((path_max - 8) / 2))))rom.smc
    [ $(((path_max - 8) % 2)) -eq 0 ] || answer=.$answer
    [ "${#answer}" -eq $((path_max - 1)) ] || { echo "bad fixture" >&2; exit 1; }
    old_reports
    if [ "$case_name" = prompt-longest-path ]; then
      run --stdin "$answer"$'\r\n'
      expect_success
      expect_report MonsterData.txt 160
      expect_report ItemData.txt 229
    else
      # A cut to PATH_MAX - 1 bytes would leave the path that opens.
      run --stdin "${answer}x"$'\n'
      expect_failure "$OPEN_FAILED" 0
      expect_report MonsterData.txt old
      expect_report ItemData.txt old
    fi ;;

  prompt-nul-in-path)
    # "rom.smc", a NUL byte, more: no file has that name, and the part
    # before the NUL must not be opened in its place.
    rom=$work/rom.smc
    make_rom "$rom" sample
    printf 'rom.smc\0.txt\n' >answer.txt
    old_reports
    run --stdin-file answer.txt
    expect_failure "$OPEN_FAILED" 0
    expect_report MonsterData.txt old
    expect_report ItemData.txt old ;;

  prompt-dev-zero)
    # An answer with no end: reading stops after a bounded number of bytes
    # (bounded in time and memory here).
    rom=$work/no-such-rom.smc
    old_reports
    run --stdin-file /dev/zero --memory-limit "$MEMORY_LIMIT_KIB"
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
