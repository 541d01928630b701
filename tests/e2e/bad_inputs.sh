#!/usr/bin/env bash
# End-to-end runs of the built program on bad and unusual inputs.
#
#   bad_inputs.sh ZT8DUMP E2E_ROM_TOOL E2E_HOLDER CASE
#
# Each case runs the program (mostly once) in a scratch folder and checks
# what the user sees (stdout, stderr, exit status), what became of
# MonsterData.txt and ItemData.txt, and that the ROM's bytes and modification
# time are unchanged. The cases of one shape (a ROM and two reports made
# beforehand, one run, its status and message, the state of each report
# afterwards) are rows of bad_inputs.table; the others (locks, another
# user, limits, descriptors, prompts, mounts, overlapping runs) are the
# functions case_NAME below. E2E_HOLDER (zt8-e2e-holder) plays another
# program that holds a lock. Exit status 0 = pass, 1 = fail, 77 = skipped.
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
# The Python of the prompt cases (ctest names the one CMake found).
python=${ZT8_PYTHON:-python3}

# What the user sees, one line per message, as the terminal shows it. These
# are typed here in UTF-8, as the program prints them; the rows of the
# table name them.
DONE="終了: 終了しました"
NO_FILE="ファイルが指定されていません: ファイルを指定してください"
OPEN_FAILED="ファイルオープンの失敗: ファイルがオープンできません"
# shellcheck disable=SC2034  # named by rows of the table only
WRONG_SIZE="ファイルサイズの不正: ZT8(SFC)のファイルではありません"
# shellcheck disable=SC2034  # named by rows of the table only
NO_SUCH_STRING="エラー: 指定された固定文字列は存在しない"
# shellcheck disable=SC2034  # named by rows of the table only
STRING_READ_FAILED="エラー: 固定文字列の読み込みに失敗"
MONSTER_NOT_CREATED="エラー: MonsterData.txtが作成できません"
ITEM_NOT_CREATED="エラー: ItemData.txtが作成できません"
MONSTER_WRITE_FAILED="エラー: MonsterData.txtの書き込みに失敗"
ITEM_WRITE_FAILED="エラー: ItemData.txtの書き込みに失敗"

# Usage errors: the line that names the fault, then the usage line.
# An option's choices ("{a,b}") are the ones its line of --help shows, so
# that a new format or encoding changes no line here.
USAGE="usage: zt8dump [OPTIONS] [ROM]"
choices() {  # choices OPTION: the list of "--format LIST:{...}" in --help
  local list
  list=$("$zt8dump" --help | sed -n "s/^ *$1 [A-Z]*:\({[^}]*}\).*/\1/p")
  [ -n "$list" ] || { echo "zt8dump --help shows no choices of $1" >&2; exit 1; }
  printf '%s' "$list"
}
FORMATS=$(choices --format) || exit 1
ENCODINGS=$(choices --encoding) || exit 1
DIR_MISSING="zt8dump: --output-dir: 1 required DIR missing"$'\n'$USAGE
# shellcheck disable=SC2034  # named by rows of the table only
FORMAT_MISSING="zt8dump: --format: 1 required LIST:$FORMATS missing"$'\n'$USAGE
# shellcheck disable=SC2034  # named by rows of the table only
ENCODING_MISSING="zt8dump: --encoding: 1 required ENC:$ENCODINGS missing"$'\n'$USAGE
# shellcheck disable=SC2034  # named by rows of the table only
EMPTY_FORMAT="zt8dump: --format:  not in $FORMATS"$'\n'$USAGE
# shellcheck disable=SC2034  # named by rows of the table only
UNEXPECTED_O="zt8dump: The following argument was not expected: -o"$'\n'$USAGE
# shellcheck disable=SC2034  # named by rows of the table only
UNEXPECTED_FORMATS="zt8dump: The following argument was not expected: --formats"$'\n'$USAGE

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
#   --stderr-fd FD      standard error is the script's descriptor FD
run() {
  local input="" stdin_file=$work/stdin.txt prefix=() fsize="" memory="" nofile=""
  local close=() stdout_fd="" stderr_fd="" inner=()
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
      --stderr-fd) stderr_fd=$2; shift 2 ;;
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
    [ -z "$stderr_fd" ] || exec 2>&"$stderr_fd"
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

# Root may write any file, so a case about a mode runs the program as
# nobody under root (run's --as-nobody), with the scratch folder opened to
# it by MODE. Sets the caller's array `as` to run's options for that.
as_nobody_under_root() {  # as_nobody_under_root MODE
  as=()
  if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || skip "setpriv missing"
    chmod "$1" "$work"
    as=(--as-nobody)
  fi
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
#   unchanged    still the report of an earlier run, untouched
#   absent       no such file
#   dir          still a directory
#   fifo, socket still a FIFO, a socket
#   link         still a symbolic link
#   same-as-rom  still a name of the ROM file itself
#   complete     every entry (160 monsters, 229 items), as N below
#   N            exactly N whole entries, numbered 0 to N-1
#   partial      whole entries only, fewer than a complete report has
expect_report() {
  local file=$1 state=$2 complete=160
  [ "$file" = ItemData.txt ] && complete=229
  [ "$state" = complete ] && state=$complete
  case $state in
    unchanged)
      [ "$(cat "$file" 2>/dev/null)" = "$OLD_REPORT" ] ||
        fail "$file was changed" ;;
    absent)
      if [ -e "$file" ] || [ -L "$file" ]; then fail "$file exists"; fi ;;
    dir) [ -d "$file" ] || fail "$file is no longer a directory" ;;
    fifo) [ -p "$file" ] || fail "$file is no longer a FIFO" ;;
    socket) [ -S "$file" ] || fail "$file is no longer a socket" ;;
    link) [ -L "$file" ] || fail "$file is no longer the link" ;;
    same-as-rom) [ "$file" -ef "$rom" ] || fail "$file no longer leads to the ROM" ;;
    partial | [0-9]*)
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
    *)
      echo "unknown report state '$state'" >&2
      exit 2 ;;
  esac
}

# The names of every entry of a report (the rest of each "(0xNNN)" line).
entry_names() {
  iconv -f CP932 -t UTF-8 "$1" | sed -n 's/^(0x[0-9A-F]\{3\})//p'
}

# --- The table: bad_inputs.table, one case a row.

# trim TEXT: TEXT without its leading and trailing blanks.
trim() {
  local text=$1
  text=${text#"${text%%[![:space:]]*}"}
  printf '%s' "${text%"${text##*[![:space:]]}"}"
}

# make_row_rom FIXTURE: makes the ROM of a row and sets rom to its path:
#   none           no file at all
#   dir, fifo      a directory, a FIFO
#   empty          an empty file
#   /PATH          a file of the system, such as /dev/zero
#   sized:N        the sample image cut or padded (sparsely) to N bytes
#   KIND[:LAYOUT]  what zt8-e2e-rom makes of KIND (sample, noise, ...)
#   ...@NAME       any of these at NAME in the scratch folder (rom.smc
#                  otherwise; no-such-rom.smc for none)
make_row_rom() {
  local fixture=$1 name=rom.smc
  [ "$fixture" = none ] && name=no-such-rom.smc
  if [[ $fixture == *@* ]]; then
    name=${fixture#*@}
    fixture=${fixture%%@*}
  fi
  rom=$work/$name
  mkdir -p "$(dirname "$rom")"
  case $fixture in
    none) ;;
    dir) mkdir "$rom" ;;
    fifo) mkfifo "$rom" ;;
    empty) : >"$rom" ;;
    /*) rom=$fixture ;;
    sized:*)
      # Only the size decides, and all 64 bits of it.
      local size=${fixture#sized:} layout=4m
      [ "$size" -gt $((0x500000)) ] && layout=6m
      make_rom "$rom" sample "$layout"
      truncate -s "$size" "$rom" ;;
    *:*) make_rom "$rom" "${fixture%%:*}" "${fixture#*:}" ;;
    *) make_rom "$rom" "$fixture" ;;
  esac
}

# make_row_report FILE BEFORE: what stands at a report's name before the run:
#   none            nothing
#   old             a report from an earlier run
#   dir, fifo       a directory, a FIFO
#   socket          a socket
#   link:ROM        a symbolic link to the ROM
#   hardlink:ROM    a second name of the ROM file
#   link:/PATH      a symbolic link to a file of the system (/dev/full)
make_row_report() {
  local file=$1 before=$2
  case $before in
    none) ;;
    old) printf '%s\n' "$OLD_REPORT" >"$file" ;;
    dir) mkdir "$file" ;;
    fifo) mkfifo "$file" ;;
    socket)
      "$holdtool" "$file" socket >/dev/null ||
        { echo "cannot make the socket" >&2; exit 1; } ;;
    link:ROM) ln -s "$rom" "$file" ;;
    hardlink:ROM) ln "$rom" "$file" ;;
    link:/*) ln -s "${before#link:}" "$file" ;;
    *) echo "unknown report fixture '$before'" >&2; exit 2 ;;
  esac
}

# row_of NAME: the line of the table whose first column is NAME, if any.
row_of() {
  awk -F'|' -v name="$1" '
    { first = $1; gsub(/^[ \t]+|[ \t]+$/, "", first) }
    first == name { print; exit }' "$table"
}

# run_row NAME: the row of the table for case NAME, its columns
#   case | ROM | MonsterData.txt before | ItemData.txt before | arguments |
#   status | message | MonsterData.txt after | ItemData.txt after
# The arguments are words, ROM standing for the ROM's path. The message is
# one of the names above: DONE on standard output (nothing on standard
# error), any other on standard error (nothing on standard output). False
# when the table has no such row.
run_row() {
  local line fields=() words=() field
  line=$(row_of "$1")
  [ -n "$line" ] || return 1
  IFS='|' read -r -a fields <<<"$line"
  [ ${#fields[@]} -eq 9 ] || { echo "bad row: $line" >&2; exit 2; }
  local i
  for i in "${!fields[@]}"; do
    fields[i]=$(trim "${fields[i]}")
  done
  make_row_rom "${fields[1]}"
  make_row_report MonsterData.txt "${fields[2]}"
  make_row_report ItemData.txt "${fields[3]}"
  local args=()
  read -r -a words <<<"${fields[4]}"
  for field in "${words[@]}"; do
    [ "$field" = ROM ] && field=$rom
    args+=("$field")
  done
  local message=${fields[6]}
  if ! [[ $message =~ ^[A-Z_]+$ ]] || [ -z "${!message:-}" ]; then
    echo "unknown message '$message'" >&2
    exit 2
  fi
  run "${args[@]}"
  if [ "$message" = DONE ]; then
    expect_output "${fields[5]}" "$DONE" ""
  else
    expect_output "${fields[5]}" "" "${!message}"
  fi
  expect_report MonsterData.txt "${fields[7]}"
  expect_report ItemData.txt "${fields[8]}"
}

# --- The cases of other shapes.

case_rom_read_only() {
  # A ROM its user may not write is refused, though it is only ever read.
  # Under root the program runs as nobody, for whom the mode counts.
  local as=()
  as_nobody_under_root 755
  rom=$work/rom.smc
  make_rom "$rom" sample
  old_reports
  chmod 444 "$rom"
  [ ${#as[@]} -gt 0 ] && chown 65534:65534 "$work" "$rom" MonsterData.txt ItemData.txt
  run "${as[@]}" "$rom"
  expect_failure "$OPEN_FAILED"
  expect_report MonsterData.txt unchanged
  expect_report ItemData.txt unchanged
}

case_info_read_only_rom() {
  # Looking at a file is not using it: info reads a ROM its user may not
  # write, and says that the dump refuses it, as the dump's own opener
  # decides. Under root it runs as nobody.
  local as=()
  as_nobody_under_root 755
  rom=$work/rom.smc
  make_rom "$rom" sample
  chmod 444 "$rom"
  [ ${#as[@]} -gt 0 ] && chown 65534:65534 "$work" "$rom"
  run "${as[@]}" info --json "$rom"
  [ "$rc" -eq 0 ] || fail "exit status $rc, expected 0"
  [ -z "$err" ] || fail "stderr '$err', expected nothing"
  case $out in
    *'"accepted": true'*'"dump": {'*'"ok": false'*'ファイルがオープンできません'*) ;;
    *) fail "info did not report the file as the dump refuses it: $out" ;;
  esac
}

case_rom_read_only_as_root() {
  # Root may write any file, so a read-only mode does not refuse it; the
  # ROM is still opened for reading only, and stays as it was.
  [ "$(id -u)" -eq 0 ] || skip "needs root"
  rom=$work/rom.smc
  make_rom "$rom" sample
  chmod 444 "$rom"
  run "$rom"
  expect_success
  expect_report MonsterData.txt complete
  expect_report ItemData.txt complete
}

case_locked() {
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
  expect_report MonsterData.txt unchanged
  expect_report ItemData.txt unchanged
  kill "$holder_pid"
  wait "$holder_pid" 2>/dev/null
  holder_pid=""
}

# rom_held MODE: another program holds a POSIX write lock (lockf) on the
# ROM, or an flock taken on a descriptor open for reading only.
rom_held() {
  rom=$work/rom.smc
  make_rom "$rom" sample
  old_reports
  hold "$rom" "$1"
  run "$rom"
  expect_failure "$OPEN_FAILED"
  expect_report MonsterData.txt unchanged
  expect_report ItemData.txt unchanged
  stop_holder
}
case_rom_lockf() { rom_held lockf; }
case_rom_read_only_flock() { rom_held flock; }

case_overlong_names() {
  # Cut after the last whole character that fits in 31 bytes.
  rom=$work/rom.smc
  make_rom "$rom" overlong-names
  run "$rom"
  expect_success
  expect_report MonsterData.txt complete
  expect_report ItemData.txt complete
  local fifteen fourteen others
  fifteen=$(printf 'ア%.0s' $(seq 15))
  fourteen=$(printf 'ア%.0s' $(seq 14))
  others=$({ entry_names MonsterData.txt; entry_names ItemData.txt
    iconv -f CP932 -t UTF-8 MonsterData.txt |
      sed -n 's/^ドロップアイテム名:\(.*\), ドロップ確率:.*/\1/p'; } |
    grep -v -x -e "$fifteen" -e "$fourteen" | sort -u)
  [ -z "$others" ] || fail "names not cut as expected: $others"
}

case_monster_report_read_only() {
  # Root may write a read-only file, so under root the program runs as
  # nobody, where the mode really refuses the write.
  local as=()
  as_nobody_under_root 755
  rom=$work/rom.smc
  make_rom "$rom" sample
  old_reports
  chmod 444 MonsterData.txt
  [ ${#as[@]} -gt 0 ] && chown 65534:65534 "$work" "$rom" MonsterData.txt ItemData.txt
  run "${as[@]}" "$rom"
  expect_failure "$MONSTER_NOT_CREATED"
  expect_report MonsterData.txt unchanged
  expect_report ItemData.txt unchanged
}

# report_held FILE MODE: a report that another program holds is refused
# untouched: a POSIX write lock (lockf), an flock, or even a POSIX read lock.
report_held() {
  rom=$work/rom.smc
  make_rom "$rom" sample
  old_reports
  hold "$1" "$2"
  run "$rom"
  if [ "$1" = ItemData.txt ]; then
    expect_failure "$ITEM_NOT_CREATED"
    expect_report MonsterData.txt complete
    expect_report ItemData.txt unchanged
  else
    expect_failure "$MONSTER_NOT_CREATED"
    expect_report MonsterData.txt unchanged
    expect_report ItemData.txt unchanged
  fi
  stop_holder
}
case_monster_report_lockf() { report_held MonsterData.txt lockf; }
case_monster_report_flock() { report_held MonsterData.txt flock; }
case_item_report_read_lock() { report_held ItemData.txt read-lock; }

# export_over_held HOW: an export is moved over the old file of its name
# once whole; a file of that name that is held (the ROM itself, named like
# the export, or a file another program holds with lockf) keeps its name
# and bytes.
export_over_held() {
  rom=$work/rom.smc
  make_rom "$rom" sample
  if [ "$1" = rom ]; then
    mv "$rom" MonsterData.csv
    rom=$work/MonsterData.csv
  else
    printf '%s\n' "$OLD_REPORT" >MonsterData.csv
    hold MonsterData.csv lockf
  fi
  run --format csv "$rom"
  expect_failure "エラー: MonsterData.csvが作成できません"
  [ "$1" = rom ] ||
    [ "$(cat MonsterData.csv)" = "$OLD_REPORT" ] || fail "MonsterData.csv was changed"
  stop_holder
  expect_report ItemData.csv absent
  local leftovers
  leftovers=$(find . -maxdepth 1 -name '.*.zt8dump-*')
  [ -z "$leftovers" ] || fail "temporary files left: $leftovers"
}
case_rom_named_like_an_export() { export_over_held rom; }
case_export_lockf() { export_over_held lockf; }

case_item_report_fifo_with_reader() {
  # A FIFO of that name with a reader: the report would go to that reader.
  rom=$work/rom.smc
  make_rom "$rom" sample
  mkfifo ItemData.txt
  (exec 8<>ItemData.txt && exec sleep 120) &
  holder_pid=$!
  run "$rom"
  expect_failure "$ITEM_NOT_CREATED"
  expect_report MonsterData.txt complete
  expect_report ItemData.txt fifo
  stop_holder
}

case_monster_report_file_size_limit() {
  # The file-size limit stops the report part-way through an entry. No
  # signal is trapped here: SIGXFSZ would kill a program that did not
  # ignore it.
  rom=$work/rom.smc
  make_rom "$rom" sample
  old_reports
  run --fsize-limit 24 "$rom"
  expect_failure "$MONSTER_WRITE_FAILED"
  expect_report MonsterData.txt partial
  expect_report ItemData.txt unchanged
}

# disk_full REPORT: the reports are written onto a small file system of
# their own that fills up part-way through REPORT: room for the whole
# monster report and 8 KiB more, or 64 KiB in all.
disk_full() {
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
  local monster_pages size_kib=64
  monster_pages=$((($(stat -c %s MonsterData.txt) + 4095) / 4096))
  rm MonsterData.txt ItemData.txt
  [ "$1" = item ] && size_kib=$((monster_pages * 4 + 8))
  mkdir disk
  mount -t tmpfs -o "size=${size_kib}k,mode=0755" tmpfs disk ||
    skip "cannot mount a file system here"
  mounted=$work/disk
  cd disk || exit 1
  run "$rom"
  if [ "$1" = monster ]; then
    expect_failure "$MONSTER_WRITE_FAILED"
    expect_report MonsterData.txt partial
    expect_report ItemData.txt absent
  else
    expect_failure "$ITEM_WRITE_FAILED"
    expect_report MonsterData.txt complete
    expect_report ItemData.txt partial
  fi
  cd "$work" || exit 1
}
case_monster_report_disk_full() { disk_full monster; }
case_item_report_disk_full() { disk_full item; }

# closed_at_start FD... -- STDOUT: started with standard output, error or
# both closed: the ROM and the reports must not take their descriptors and
# receive the messages.
closed_at_start() {
  local close=()
  while [ "$1" != -- ]; do
    close+=(--close "$1")
    shift
  done
  rom=$work/rom.smc
  make_rom "$rom" sample
  old_reports
  run "${close[@]}" "$rom"
  expect_output 0 "$2" ""
  expect_report MonsterData.txt complete
  expect_report ItemData.txt complete
}
case_stdout_closed() { closed_at_start 1 -- ""; }
case_stderr_closed() { closed_at_start 2 -- "$DONE"; }
case_stdout_stderr_closed() { closed_at_start 1 2 -- ""; }

case_stdout_closed_failure() {
  rom=$work/rom.smc
  make_rom "$rom" sample
  old_reports
  rm MonsterData.txt && mkdir MonsterData.txt
  run --close 1 "$rom"
  expect_output 1 "" "$MONSTER_NOT_CREATED"
  expect_report MonsterData.txt dir
  expect_report ItemData.txt unchanged
}

case_stderr_closed_failure() {
  # The message comes while the torn report is still open.
  rom=$work/rom.smc
  make_rom "$rom" sample
  old_reports
  run --close 2 --fsize-limit 24 "$rom"
  expect_output 1 "" ""
  expect_report MonsterData.txt partial
  expect_report ItemData.txt unchanged
}

case_stdout_stderr_closed_failure() {
  rom=$work/rom.smc
  make_rom "$rom" sample
  mkdir ItemData.txt
  run --close 1 --close 2 "$rom"
  expect_output 1 "" ""
  expect_report MonsterData.txt complete
  expect_report ItemData.txt dir
}

case_stdout_broken_pipe() {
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
  expect_report MonsterData.txt complete
  expect_report ItemData.txt complete
}

# rom_receives_output STREAM... [prompt]: standard output, error or both
# are appended to the ROM itself (zt8dump rom.smc >>rom.smc): the run is
# refused before the ROM is read, with the open failure on the other stream
# where there is one; the ROM (checked by run) and the reports stay as they
# were. Asked for the file, the run ends with 0 as every failed one does.
rom_receives_output() {
  local redirect=() prompt="" streams=""
  rom=$work/rom.smc
  make_rom "$rom" sample
  old_reports
  exec 7>>"$rom"
  while [ $# -gt 0 ]; do
    case $1 in
      stdout) redirect+=(--stdout-fd 7); streams+=o ;;
      stderr) redirect+=(--stderr-fd 7); streams+=e ;;
      prompt) prompt=yes ;;
    esac
    shift
  done
  if [ -n "$prompt" ]; then
    run "${redirect[@]}" --stdin "rom.smc"$'\n'
  else
    run "${redirect[@]}" "$rom"
  fi
  exec 7>&-
  local status=1
  [ -z "$prompt" ] || status=0
  case $streams in
    o) expect_output "$status" "" "$OPEN_FAILED" ;;
    e) expect_output "$status" "$OPEN_FAILED" "" ;;
    oe) expect_output "$status" "" "" ;;
  esac
  expect_report MonsterData.txt unchanged
  expect_report ItemData.txt unchanged
}
case_stdout_appends_to_rom() { rom_receives_output stdout; }
case_stderr_appends_to_rom() { rom_receives_output stderr; }
case_stdout_stderr_append_to_rom() { rom_receives_output stdout stderr; }
case_prompt_stdout_appends_to_rom() { rom_receives_output stdout prompt; }

case_prompt_on_terminal_stderr_appends_to_rom() {
  # On a terminal, with standard error appended to the ROM: the prompt
  # itself must not go there (it is written before the answer names the
  # ROM); the open failure shows on the terminal.
  rom=$work/rom.smc
  make_rom "$rom" sample
  old_reports
  local before shown
  before=$(rom_print)
  shown=$(timeout -k 5 "$RUN_TIMEOUT" "$python" - "$zt8dump" "$rom" <<'PY'
import os, pty, sys
program, rom = sys.argv[1], sys.argv[2]
pid, terminal = pty.fork()
if pid == 0:
    os.dup2(os.open(rom, os.O_WRONLY | os.O_APPEND), 2)
    os.execv(program, [program])
os.write(terminal, b"rom.smc\n")
shown = b""
while True:
    try:
        chunk = os.read(terminal, 4096)
    except OSError:
        break
    if not chunk:
        break
    shown += chunk
_, status = os.waitpid(pid, 0)
sys.stdout.write(shown.decode("utf-8", "replace").replace("\r", ""))
sys.stdout.write("status %d\n" % os.waitstatus_to_exitcode(status))
PY
)
  [ "$(rom_print)" = "$before" ] || fail "the ROM file was changed"
  [[ $shown == *"$OPEN_FAILED"* ]] || fail "the terminal showed '$shown'"
  [[ $shown == *"status 0" ]] || fail "the terminal showed '$shown'"
  expect_report MonsterData.txt unchanged
  expect_report ItemData.txt unchanged
}

# few_descriptors ROM MESSAGE: with room for a single file beside the
# standard descriptors, the message is still printed in UTF-8 (no
# conversion module to load).
few_descriptors() {
  if sanitized_build; then
    skip "the sanitizers' runtime does not work with four descriptors"
  fi
  rom=$work/no-such-rom.smc
  if [ "$1" = sample ]; then
    rom=$work/rom.smc
    make_rom "$rom" sample
  fi
  old_reports
  run --nofile-limit 4 "$rom"
  expect_failure "$2"
  expect_report MonsterData.txt unchanged
  expect_report ItemData.txt unchanged
}
case_few_descriptors() { few_descriptors none "$OPEN_FAILED"; }
case_few_descriptors_report() { few_descriptors sample "$MONSTER_NOT_CREATED"; }

# overlapping_runs FORMAT STAGGER: pairs of runs on two different ROMs in
# one folder, the second started STAGGER (0 or "staggered": 0-9 ms) after
# the first. Whenever a run says it finished, the files left are all one
# ROM's (the finished run's own, if the other failed), never a mix; a run
# that fails says that its first file could not be created.
overlapping_runs() {
  local format=$1 stagger=$2
  rom=$work/a.smc
  make_rom "$work/a.smc" sample 4m 1
  make_rom "$work/b.smc" sample 4m 2
  cmp -s a.smc b.smc && { echo "the two ROMs are the same" >&2; exit 1; }
  local a_before b_before
  a_before=$(rom_print)
  rom=$work/b.smc
  b_before=$(rom_print)
  local r f
  for r in a b; do
    if ! (mkdir "ref-$r" && cd "ref-$r" &&
      "$zt8dump" --format "$format" "../$r.smc" >/dev/null); then
      echo "reference run $r failed" >&2
      exit 1
    fi
  done
  local names=()
  for f in ref-a/*; do names+=("${f#ref-a/}"); done
  for f in "${names[@]}"; do
    cmp -s "ref-a/$f" "ref-b/$f" &&
      { echo "the two ROMs give the same $f" >&2; exit 1; }
  done
  mkdir runs && cd runs || exit 1
  files_of() {  # whose files the folder holds: a, b or mixed
    local r f same
    for r in a b; do
      same=1
      for f in "${names[@]}"; do
        cmp -s "$f" "../ref-$r/$f" || { same=0; break; }
      done
      [ "$same" -eq 0 ] || { echo "$r"; return; }
    done
    echo mixed
  }
  local pairs=40 both=0 one=0 i pid_a pid_b done_runs out_r err_r left
  local -A status
  for i in $(seq "$pairs"); do
    timeout -k 5 "$RUN_TIMEOUT" "$zt8dump" --format "$format" ../a.smc \
      >a.out 2>a.err &
    pid_a=$!
    [ "$stagger" = 0 ] || sleep "0.00$((i % 10))"
    timeout -k 5 "$RUN_TIMEOUT" "$zt8dump" --format "$format" ../b.smc \
      >b.out 2>b.err &
    pid_b=$!
    wait "$pid_a"; status[a]=$?
    wait "$pid_b"; status[b]=$?
    done_runs=""
    for r in a b; do
      out_r=$(cat "$r.out") err_r=$(cat "$r.err")
      if [ "${status[$r]}" -eq 0 ] && [ "$out_r" = "$DONE" ] && [ -z "$err_r" ]; then
        done_runs+=$r
      elif [ "${status[$r]}" -ne 1 ] || [ -n "$out_r" ] ||
        [ "$err_r" != "$MONSTER_NOT_CREATED" ]; then
        fail "pair $i, run $r: status ${status[$r]}, stdout '$out_r', stderr '$err_r'"
      fi
    done
    left=$(files_of)
    case $done_runs in
      "") ;;
      ab) both=$((both + 1))
        [ "$left" != mixed ] || fail "pair $i: both finished, files mixed" ;;
      *) one=$((one + 1))
        [ "$left" = "$done_runs" ] ||
          fail "pair $i: only $done_runs finished, files left: $left" ;;
    esac
    [ -z "$(ls -A | grep -v '^[ab]\.\(out\|err\)$' | grep '^\.')" ] ||
      fail "pair $i: temporary files left: $(ls -A)"
  done
  cd "$work" || exit 1
  echo "$pairs pairs: $both with both runs finished, $one with one"
  rom=$work/a.smc
  [ "$(rom_print)" = "$a_before" ] || fail "ROM a was changed"
  rom=$work/b.smc
  [ "$(rom_print)" = "$b_before" ] || fail "ROM b was changed"
}
case_overlapping_runs() { overlapping_runs text 0; }
case_overlapping_runs_all() { overlapping_runs all 0; }
case_overlapping_runs_all_staggered() { overlapping_runs all staggered; }

# A run killed (SIGKILL, which nothing can catch) at each of its writes,
# renames and removals leaves every report and export the old one or the
# whole new one, never a mix; the temporary file it leaves is hidden, and
# the next run into the folder removes it.
case_killed_at_any_step() {
  command -v strace >/dev/null || skip "strace is not installed"
  rom=$work/rom.smc
  make_rom "$rom" sample
  mkdir ref && (cd ref && "$zt8dump" --format all ../rom.smc >/dev/null) ||
    { echo "reference run failed" >&2; exit 1; }
  local names=() f
  for f in ref/*; do names+=("${f#ref/}"); done
  mkdir out && cd out || exit 1
  local step kill killed=0 n
  for kill in write:9 renameat2:7 rename:7 unlink:7 close:12 ftruncate:1; do
    n=${kill#*:}
    for step in $(seq "$n"); do
      for f in "${names[@]}"; do
        head -c 150000 /dev/zero | tr '\0' o >"$f"  # longer than any new one
      done
      timeout -k 5 "$RUN_TIMEOUT" strace -f -o /dev/null \
        -e inject="${kill%%:*}:signal=KILL:when=$step" \
        "$zt8dump" --format all ../rom.smc >/dev/null 2>&1
      [ $? -eq 137 ] && killed=$((killed + 1))
      for f in "${names[@]}"; do
        if ! cmp -s "$f" "../ref/$f" &&
          [ -n "$(tr -d o <"$f" | head -c 1)" -o "$(stat -c %s "$f")" != 150000 ]; then
          fail "killed at ${kill%%:*} $step: $f is a mix ($(stat -c %s "$f") bytes)"
        fi
      done
      # Whatever was left, a later run cleans up and writes everything.
      "$zt8dump" --format all ../rom.smc >/dev/null ||
        fail "the run after a kill at ${kill%%:*} $step failed"
      [ -z "$(ls -A | grep '^\.')" ] ||
        fail "after a kill at ${kill%%:*} $step, left: $(ls -A | grep '^\.')"
    done
  done
  [ "$killed" -gt 20 ] || fail "only $killed runs were killed"
  echo "$killed runs killed part-way"
}

# SIGINT, SIGTERM and SIGHUP while a file is written: the file is
# abandoned (the old one stays), the temporary file goes, one line says
# so, and the status is 128 + the signal's number.
case_interrupted() {
  command -v strace >/dev/null || skip "strace is not installed"
  rom=$work/rom.smc
  make_rom "$rom" sample
  local signal number when out err
  for signal in INT:2 TERM:15 HUP:1; do
    number=${signal#*:}
    for when in 1 2 4; do
      rm -f ./*.txt ./*.csv ./*.json ./*.html
      old_reports
      echo "$OLD_REPORT" >ItemData.csv
      timeout -k 5 "$RUN_TIMEOUT" strace -f -o /dev/null \
        -e inject="write:signal=${signal%%:*}:when=$when" \
        "$zt8dump" --format all "$rom" >out.txt 2>err.txt
      status=$?
      out=$(cat out.txt) err=$(cat err.txt)
      rm -f out.txt err.txt
      [ "$status" -eq $((128 + number)) ] ||
        fail "SIG${signal%%:*} at write $when: status $status"
      [ "$err" = "中断: 処理を中断しました" ] && [ -z "$out" ] ||
        fail "SIG${signal%%:*} at write $when: stdout '$out', stderr '$err'"
      [ -z "$(ls -A | grep '^\.')" ] ||
        fail "SIG${signal%%:*} at write $when: left $(ls -A | grep '^\.')"
      [ "$(cat ItemData.csv)" = "$OLD_REPORT" ] ||
        fail "SIG${signal%%:*} at write $when: ItemData.csv replaced"
      [ "$when" -ne 1 ] || [ "$(cat MonsterData.txt)" = "$OLD_REPORT" ] ||
        fail "SIG${signal%%:*} at the first write: MonsterData.txt replaced"
    done
  done
}

case_empty_output_dir() {
  # An empty folder name is refused, not taken for the current folder.
  rom=$work/rom.smc
  make_rom "$rom" sample
  old_reports
  run -o "" "$rom"
  expect_failure "$DIR_MISSING" 2
  expect_report MonsterData.txt unchanged
  expect_report ItemData.txt unchanged
}

# Asked for the file: the prompt's answer comes on standard input, and the
# exit status is 0 even when the run fails.
case_prompt_refused() {
  rom=$work/no-such-rom.smc
  old_reports
  run --stdin ""
  expect_failure "$NO_FILE" 0
  expect_report MonsterData.txt unchanged
  expect_report ItemData.txt unchanged
}

case_prompt_missing_path() {
  rom=$work/no-such-rom.smc
  old_reports
  run --stdin "$rom"$'\n'
  expect_failure "$OPEN_FAILED" 0
  expect_report MonsterData.txt unchanged
  expect_report ItemData.txt unchanged
}

case_prompt_sample() {
  # The answer's line end (CR LF) and whatever follows it are not the path.
  rom=$work/rom.smc
  make_rom "$rom" sample
  run --stdin "rom.smc"$'\r\n'"more input"$'\n'
  expect_success
  expect_report MonsterData.txt complete
  expect_report ItemData.txt complete
}

case_prompt_pasted_path() {
  # A file dragged onto a terminal, or a copied file pasted: the forms of
  # GNOME Terminal, Konsole, macOS Terminal and a file manager's URI.
  rom=$work/"ROM フォルダ"/"Bob's ROM (J).smc"
  mkdir -p "$(dirname "$rom")"
  make_rom "$rom" sample
  local escaped uri form
  escaped=$(printf '%s' "$rom" | sed "s/[ '()]/\\\\&/g")
  uri=file://$("$python" -c \
    'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$rom")
  for form in "'${rom//\'/\'\\\'\'}' " "$escaped " "$uri" "  \"$rom\""$'\r'; do
    rm -f MonsterData.txt ItemData.txt
    run --stdin "$form"$'\n'
    expect_success
    expect_report MonsterData.txt complete
    [ "$failures" -eq 0 ] || { fail "pasted as [$form]"; return; }
  done
  # The answer as typed comes first when it names a file: here an empty
  # one, beside a good ROM of the unquoted name.
  make_rom rom.smc sample
  : >"'rom.smc' "
  run --stdin "'rom.smc' "$'\n'
  expect_failure "$WRONG_SIZE" 0
}

case_prompt_stdin_closed() {
  rom=$work/no-such-rom.smc
  old_reports
  run --close 0
  expect_failure "$NO_FILE" 0
  expect_report MonsterData.txt unchanged
  expect_report ItemData.txt unchanged
}

# prompt_long_path EXTRA: "./" repeated, then the name: a path of
# PATH_MAX - 1 bytes is the longest one that opens; one byte more (EXTRA
# "x") names no file.
prompt_long_path() {
  rom=$work/rom.smc
  make_rom "$rom" sample
  local path_max answer
  path_max=$(getconf PATH_MAX /) || path_max=4096
  answer=$(printf './%.0s' $(seq $(((path_max - 8) / 2))))rom.smc
  [ $(((path_max - 8) % 2)) -eq 0 ] || answer=.$answer
  [ "${#answer}" -eq $((path_max - 1)) ] || { echo "bad fixture" >&2; exit 1; }
  old_reports
  if [ -z "$1" ]; then
    run --stdin "$answer"$'\r\n'
    expect_success
    expect_report MonsterData.txt complete
    expect_report ItemData.txt complete
  else
    # A cut to PATH_MAX - 1 bytes would leave the path that opens.
    run --stdin "${answer}$1"$'\n'
    expect_failure "$OPEN_FAILED" 0
    expect_report MonsterData.txt unchanged
    expect_report ItemData.txt unchanged
  fi
}
case_prompt_longest_path() { prompt_long_path ""; }
case_prompt_overlong_path() { prompt_long_path x; }

case_prompt_nul_in_path() {
  # "rom.smc", a NUL byte, more: no file has that name, and the part
  # before the NUL must not be opened in its place.
  rom=$work/rom.smc
  make_rom "$rom" sample
  printf 'rom.smc\0.txt\n' >answer.txt
  old_reports
  run --stdin-file answer.txt
  expect_failure "$OPEN_FAILED" 0
  expect_report MonsterData.txt unchanged
  expect_report ItemData.txt unchanged
}

case_prompt_dev_zero() {
  # An answer with no end: reading stops after a bounded number of bytes
  # (bounded in time and memory here).
  rom=$work/no-such-rom.smc
  old_reports
  run --stdin-file /dev/zero --memory-limit "$MEMORY_LIMIT_KIB"
  expect_failure "$OPEN_FAILED" 0
  expect_report MonsterData.txt unchanged
  expect_report ItemData.txt unchanged
}

# --- The commands keep the dump's promises on a real file system.

# command_into_input STREAM INPUT STATUS COMMAND...: standard output or
# error of `zt8dump COMMAND...` appended to INPUT (the ROM, or an edits
# file): refused, INPUT unchanged, the refusal naming it on the other
# stream.
command_into_input() {
  local stream=$1 input=$2 status=$3
  shift 3
  rom=$work/rom.smc
  make_rom "$rom" sample
  make_rom "$work/new.smc" sample 4m-header
  (cd "$work" && "$zt8dump" --format csv rom.smc >/dev/null) ||
    fail "no export"
  local before
  before=$(sha256sum "$work/$input")
  exec 7>>"$work/$input"
  if [ "$stream" = stdout ]; then
    run --stdout-fd 7 "$@"
    [[ $err == *"zt8dump: $input: ファイルがオープンできません"* ]] ||
      fail "stderr '$err' does not name $input"
  else
    run --stderr-fd 7 "$@"
    [[ $out == *"zt8dump: $input: ファイルがオープンできません"* ]] ||
      fail "stdout '$out' does not name $input"
  fi
  exec 7>&-
  [ "$rc" -eq "$status" ] || fail "exit status $rc, expected $status"
  [ "$(sha256sum "$work/$input")" = "$before" ] || fail "$input was changed"
  [ ! -e x.bps ] || fail "x.bps was written"
}
case_info_stdout_appends_to_rom() {
  command_into_input stdout rom.smc 1 info rom.smc
}
case_diff_stdout_appends_to_rom() {
  command_into_input stdout rom.smc 2 diff rom.smc new.smc
}
case_diff_stderr_appends_to_rom() {
  command_into_input stderr rom.smc 2 diff new.smc rom.smc
}
case_patch_stdout_appends_to_edits() {
  command_into_input stdout MonsterData.csv 1 patch -o x.bps rom.smc \
    MonsterData.csv
}

case_patch_and_diff_remove_what_killed_runs_left() {
  # A run killed with SIGKILL cleans up nothing; the next run of any
  # command that writes into the folder removes its temporary files.
  rom=$work/rom.smc
  make_rom "$rom" sample
  make_rom "$work/new.smc" sample 4m-header
  "$zt8dump" --format csv rom.smc >/dev/null || fail "no export"
  sed -i '2s/^0,/0,/' MonsterData.csv
  local left=.x.bps.zt8dump-0123456789abcdef
  : >"$left"
  run patch -o x.bps rom.smc MonsterData.csv
  [ ! -e "$left" ] || fail "patch left $left"
  left=.ZT8Diff.json.zt8dump-0123456789abcdef
  : >"$left"
  run diff --format json rom.smc new.smc
  [ ! -e "$left" ] || fail "diff left $left"
}

case_patch_reads_edits_it_may_not_write() {
  # EDITS are only read: a read-only export is taken (as another user,
  # since root may write any file).
  local as=()
  as_nobody_under_root 777
  rom=$work/rom.smc
  make_rom "$rom" sample
  "$zt8dump" --format csv rom.smc >/dev/null || fail "no export"
  chmod 444 MonsterData.csv
  [ ${#as[@]} -gt 0 ] && chown 65534:65534 "$rom"
  run "${as[@]}" patch -o x.bps rom.smc MonsterData.csv
  expect_output 0 "変更はありません" ""
}

case_diff_read_only_output_refuses_the_set() {
  # One read-only output refuses the run before any other is replaced.
  local as=()
  as_nobody_under_root 777
  rom=$work/rom.smc
  make_rom "$rom" sample
  make_rom "$work/new.smc" sample 4m-header
  echo older >ZT8Diff.json
  echo older >ZT8Diff.csv
  chmod 666 ZT8Diff.json
  chmod 444 ZT8Diff.csv
  [ ${#as[@]} -gt 0 ] && chown 65534:65534 "$rom" new.smc
  run "${as[@]}" diff --format all rom.smc new.smc
  [ "$rc" -eq 2 ] || fail "exit status $rc, expected 2"
  [ "$err" = "エラー: ZT8Diff.csvが作成できません" ] || fail "stderr '$err'"
  [ "$(cat ZT8Diff.json)" = older ] || fail "ZT8Diff.json was replaced"
  [ ! -e ZT8Diff.html ] || fail "ZT8Diff.html was written"
}

# --- One case: a function of its own, or a row of the table.
table=$(dirname "$script")/bad_inputs.table
function=case_${case_name//-/_}
if declare -F "$function" >/dev/null; then
  if [ -n "$(row_of "$case_name")" ]; then
    echo "case $case_name is both a function and a row of the table" >&2
    exit 2
  fi
  "$function"
elif ! run_row "$case_name"; then
  echo "unknown case $case_name" >&2
  exit 2
fi

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "ok [$case_name]"
