#!/usr/bin/env bash
# End-to-end test of zt8dump.exe under Wine, driven like a user would drive
# it: the open-file dialog and the message boxes are real windows on a
# private X display, found by name and answered with xdotool.
#
# usage: wine_e2e.sh english WINDOWS_BUILD LINUX_BUILD
#        wine_e2e.sh japanese WINDOWS_BUILD LINUX_BUILD SCREENSHOT_DIR
#
# english:  the machine's default (non-Japanese) Wine. Every caption read
#           back from its window must be the right Japanese text, which
#           shows that the texts reach the wide functions intact. Covers the
#           dialog (full path typed, folder browsed, cancelled, wrong size)
#           and the path given on the command line (as when a ROM is dropped
#           on the program's icon), with its exit status.
# japanese: a Japanese Wine (LANG=ja_JP.UTF-8), for screenshots of the
#           dialog, of its file-type list and of the completion box in
#           SCREENSHOT_DIR.
#
# The reports are compared byte for byte with those of the Linux build on
# the same ROM. Every wait is bounded; the test ends exactly what it started:
# its Xvfb by pid, and its own Wine prefix's server.
set -uo pipefail

mode=${1:?mode}
win_build=$(cd "${2:?WINDOWS_BUILD}" && pwd)
linux_build=$(cd "${3:?LINUX_BUILD}" && pwd)
shots=${4:-}
if [ "$mode" = japanese ] && [ -z "$shots" ]; then
  echo "usage: $0 japanese WINDOWS_BUILD LINUX_BUILD SCREENSHOT_DIR" >&2
  exit 2
fi

exe="$win_build/zt8dump.exe"
box_text="$win_build/tests/zt8-box-text.exe"
hold_file="$win_build/tests/zt8-hold-file.exe"
sample_rom="$linux_build/zt8-sample-rom"
linux_dump="$linux_build/zt8dump"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
[ -x "$wine" ] || wine=$(command -v wine)
for f in "$exe" "$box_text" "$hold_file" "$sample_rom" "$linux_dump" "$wine"; do
  [ -x "$f" ] || { echo "missing: $f" >&2; exit 2; }
done

# Under /tmp so that the Windows path (Z:\tmp\...) is short and plain ASCII
# for xdotool to type.
tmp=$(mktemp -d /tmp/zt8-wine-XXXXXXXX)
export WINEPREFIX="$tmp/prefix"
export WINEDEBUG=-all
xvfb_pid=
exe_pid=

cleanup() {
  if [ -d "$WINEPREFIX" ]; then
    wineserver -k >/dev/null 2>&1
  fi
  if [ -S "$tmp/tmux.sock" ]; then
    tmux -S "$tmp/tmux.sock" kill-server >/dev/null 2>&1
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

passed=0
failed=0
case_failed=0
fail() {
  echo "  FAIL: $*"
  case_failed=1
}

# Unix path to the Windows path of Wine's Z: drive.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# xdotool calls are bounded too: a window that never takes the focus must
# not stall the test.
xdo() { timeout 10 xdotool "$@"; }

# Prints the id of the visible window named exactly $1, waiting at most $2
# seconds for it.
find_window() {
  local deadline=$((SECONDS + $2)) id
  while ((SECONDS < deadline)); do
    id=$(xdo search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.2
  done
  return 1
}

# True when no window named $1 is visible now.
no_window() { [ -z "$(xdo search --onlyvisible --name "^$1\$" 2>/dev/null)" ]; }

focus() { xdo windowfocus --sync "$1"; }

# Waits for the message box captioned $1, checks its window name, and
# presses its OK button. False when it did not appear within 20 seconds.
answer_box() {
  local id name
  if ! id=$(find_window "$1" 20); then
    fail "no message box captioned '$1'"
    return 1
  fi
  name=$(xdo getwindowname "$id")
  [ "$name" = "$1" ] || fail "caption read back as '$name', wanted '$1'"
  [ -z "$shot" ] || screenshot "$shot"
  if ! { focus "$id" && xdo key Return; }; then
    fail "could not dismiss '$1'"
  fi
}

screenshot() {
  sleep 2  # a window is mapped a moment before it is drawn
  mkdir -p "$(dirname "$1")"  # a case run alone (ZT8_WINE_CASES) makes it
  import -window root "$1" || fail "no screenshot $1"
}

# Starts the program in folder $1 with the remaining arguments, as Explorer
# starts it: no console and no standard handles (cmd's start gives it none),
# so that what it says goes into boxes. exe_pid is cmd's, which ends with
# the program's exit status.
start_exe() {
  local dir=$1
  shift
  (cd "$dir" && exec "$wine" cmd /c start /wait "$(winpath "$exe")" "$@") \
    >>"$tmp/wine.log" 2>&1 &
  exe_pid=$!
}

# Waits at most 20 seconds for the program to end (3 once the case has
# failed: a window it waits on was not found); sets exe_status.
wait_exe() {
  local deadline=$((SECONDS + (case_failed ? 3 : 20)))
  exe_status=
  while kill -0 "$exe_pid" 2>/dev/null; do
    if ((SECONDS >= deadline)); then
      fail "the program did not end"
      wineserver -k >/dev/null 2>&1
      wait "$exe_pid" 2>/dev/null
      return 1
    fi
    sleep 0.2
  done
  exe_status=0
  wait "$exe_pid" || exe_status=$?
}

# The dialog: waits for it, types $1 into its file-name box, presses Enter.
dialog_type() {
  local id
  if ! id=$(find_window "$dialog_name" 30); then
    fail "no dialog named '$dialog_name'"
    return 1
  fi
  [ -z "$shot" ] || screenshot "$shot"
  focus "$id" || { fail "dialog takes no focus"; return 1; }
  xdo key ctrl+a
  xdo type --delay 20 "$1"
  xdo key Return
}

dialog_cancel() {
  local id
  if ! id=$(find_window "$dialog_name" 30); then
    fail "no dialog named '$dialog_name'"
    return 1
  fi
  focus "$id" && xdo key Escape
}

# Every report file under the test folder (the Wine prefix included),
# outside the reference runs.
reports_anywhere() {
  find "$tmp" -path "$tmp/ref" -prune -o \
    \( -name MonsterData.txt -o -name ItemData.txt \) -print | sort
}

# Both reports in folder $1, equal to the Linux build's for ROM $2.
expect_reports_in() {
  local dir=$1 rom=$2 ref found
  ref="$tmp/ref/$(basename "$(dirname "$rom")")"
  found=$(reports_anywhere)
  echo "  reports written: ${found//$'\n'/, }"
  if [ "$found" != "$(printf '%s\n' "$dir/ItemData.txt" "$dir/MonsterData.txt")" ]; then
    fail "wanted exactly the two reports in $dir"
    return
  fi
  mkdir -p "$ref"
  (cd "$ref" && "$linux_dump" "$rom" >/dev/null) || fail "Linux reference run failed"
  for report in MonsterData.txt ItemData.txt; do
    cmp "$dir/$report" "$ref/$report" || fail "$report differs from the Linux build's"
  done
}

expect_no_reports() {
  local found
  found=$(reports_anywhere)
  [ -z "$found" ] || fail "reports written: $found"
}

expect_status() {
  [ "$exe_status" = "$1" ] || fail "exit status $exe_status, wanted $1"
}

# Removes what a case wrote, so that the next one starts clean.
clear_reports() { reports_anywhere | xargs -r rm -f; }

# ZT8_WINE_CASES, when set, is a regular expression: only the cases whose
# name it matches run (for working on a few).
run_case() {
  local name=$1
  shift
  [[ -z "${ZT8_WINE_CASES:-}" || "$name" =~ $ZT8_WINE_CASES ]] || return 0
  echo "== $mode: $name"
  case_failed=0
  shot=
  "$@"
  if [ -n "$exe_pid" ] && kill -0 "$exe_pid" 2>/dev/null; then
    fail "left running"
    wineserver -k >/dev/null 2>&1
    wait "$exe_pid" 2>/dev/null
  fi
  exe_pid=
  clear_reports
  if ((case_failed)); then
    failed=$((failed + 1))
  else
    echo "  ok"
    passed=$((passed + 1))
  fi
}

# Texts as the windows carry them (UTF-8 from xdotool).
done_caption='終了'
no_file_caption='ファイルが指定されていません'
wrong_size_caption='ファイルサイズの不正'
open_failed_caption='ファイルオープンの失敗'

# --- The ROM images: each case gets its own folder.
new_rom() {  # FOLDER LAYOUT SEED -> path
  mkdir -p "$1"
  "$sample_rom" "$1/rom.smc" --layout "$2" --seed "$3" || return 1
  echo "$1/rom.smc"
}

# --- English Wine cases.

case_dialog_full_path() {
  local rom work="$tmp/work-typed"
  rom=$(new_rom "$tmp/roms-typed" 4m 11) || { fail "no sample ROM"; return; }
  mkdir -p "$work"
  start_exe "$work"
  dialog_type "$(winpath "$rom")" && answer_box "$done_caption"
  wait_exe && expect_status 0
  # In a fresh prefix the dialog opens in the program's starting folder;
  # typed as a full path, the file is opened without leaving it, so the
  # starting folder gets the reports.
  expect_reports_in "$work" "$rom"
}

case_dialog_browsed() {
  local rom work="$tmp/work-browsed" folder="$tmp/roms-browsed"
  rom=$(new_rom "$folder" 6m 12) || { fail "no sample ROM"; return; }
  mkdir -p "$work"
  start_exe "$work"
  # Typing a folder and Enter opens that folder in the dialog, as a user
  # browsing there would; then the file is picked by its bare name.
  dialog_type "$(winpath "$folder")" && sleep 1 && dialog_type "rom.smc" &&
    answer_box "$done_caption"
  wait_exe && expect_status 0
  # The dialog moved the current directory to the folder browsed to.
  expect_reports_in "$folder" "$rom"
}

case_dialog_remembered() {
  # Runs after case_dialog_browsed in the same prefix. The dialog opens in
  # the folder it showed last time, and a full path typed there leaves the
  # current directory in that folder: neither the starting folder nor the
  # ROM's own folder gets the reports.
  local rom work="$tmp/work-remembered"
  rom=$(new_rom "$tmp/roms-remembered" 4m 16) || { fail "no sample ROM"; return; }
  mkdir -p "$work"
  start_exe "$work"
  dialog_type "$(winpath "$rom")" && answer_box "$done_caption"
  wait_exe && expect_status 0
  expect_reports_in "$tmp/roms-browsed" "$rom"
}

case_dialog_cancelled() {
  local work="$tmp/work-cancelled"
  mkdir -p "$work"
  start_exe "$work"
  dialog_cancel && answer_box "$no_file_caption"
  wait_exe && expect_status 0
  expect_no_reports
}

case_dialog_wrong_size() {
  local work="$tmp/work-size" bad="$tmp/roms-size/bad.smc"
  mkdir -p "$work" "$tmp/roms-size"
  head -c 4194305 /dev/zero >"$bad"  # one byte more than a plain 4 MiB image
  start_exe "$work"
  dialog_type "$(winpath "$bad")" && answer_box "$wrong_size_caption"
  wait_exe && expect_status 0
  expect_no_reports
}

case_dialog_output_folder() {
  # -o names a folder relative to where the program started: the reports
  # go there, though the dialog moves the current folder to the folder the
  # user browsed to, which has an "out" of its own.
  local rom work="$tmp/work-out-dialog" folder="$tmp/roms-out-dialog"
  rom=$(new_rom "$folder" 4m 28) || { fail "no sample ROM"; return; }
  mkdir -p "$work/out" "$folder/out"
  start_exe "$work" -o out
  dialog_type "$(winpath "$folder")" && sleep 1 && dialog_type "rom.smc" &&
    answer_box "$done_caption"
  wait_exe && expect_status 0
  expect_reports_in "$work/out" "$rom"
}

# A path on the command line: no dialog, and an exit status.
argument_case() {  # ROM_PATH CAPTION STATUS [REPORT_ROM]
  local work="$tmp/work-arg"
  rm -rf "$work"
  mkdir -p "$work"
  start_exe "$work" "$(winpath "$1")"
  if answer_box "$2"; then
    no_window "$dialog_name" || fail "the dialog was shown"
  fi
  wait_exe && expect_status "$3"
  if [ -n "${4:-}" ]; then
    expect_reports_in "$work" "$4"
  else
    expect_no_reports
  fi
}

case_argument_rom() {
  local rom
  rom=$(new_rom "$tmp/roms-arg" 4m-header 13) || { fail "no sample ROM"; return; }
  argument_case "$rom" "$done_caption" 0 "$rom"
}

case_argument_non_ascii_path() {
  # Japanese and a space in the folder name: quoted and converted as a
  # dropped file's path would be.
  local rom
  rom=$(new_rom "$tmp/ロム フォルダ" 4m 14) || { fail "no sample ROM"; return; }
  argument_case "$rom" "$done_caption" 0 "$rom"
}

case_argument_wrong_size() {
  mkdir -p "$tmp/roms-arg-size"
  head -c 6291968 /dev/zero >"$tmp/roms-arg-size/big.smc"  # 6 MiB + header
  argument_case "$tmp/roms-arg-size/big.smc" "$wrong_size_caption" 1
}

case_argument_missing() {
  argument_case "$tmp/no-such-folder/rom.smc" "$open_failed_caption" 1
}

case_argument_two_paths() {
  # Two files dropped at once: the program says how it is used, with no
  # dialog and nothing written.
  local work="$tmp/work-two"
  mkdir -p "$work"
  start_exe "$work" 'Z:\a.smc' 'Z:\b.smc'
  if answer_box zt8dump; then
    no_window "$dialog_name" || fail "the dialog was shown"
  fi
  wait_exe && expect_status 2
  expect_no_reports
}

# The command line's options, as on Linux.
case_option_version() {
  # The version box, and nothing else.
  local work="$tmp/work-version"
  mkdir -p "$work"
  start_exe "$work" --version
  answer_box zt8dump
  wait_exe && expect_status 0
  expect_no_reports
}

case_option_bad() {
  # A bad option or value: a box naming it, status 2, nothing read.
  local work="$tmp/work-bad"
  mkdir -p "$work"
  for args in "--bogus" "--encoding utf-16 Z:\\a.smc" "--format xml Z:\\a.smc"; do
    # shellcheck disable=SC2086  # the words of each case
    start_exe "$work" $args
    answer_box zt8dump
    wait_exe && expect_status 2
  done
  expect_no_reports
}

case_options_all_formats() {
  # Every format, the UTF-8 text, into another folder, with "--" before a
  # ROM named like an option: the files equal the Linux build's.
  local rom work="$tmp/work-formats" out="$tmp/out-formats"
  rom=$(new_rom "$tmp/roms-formats" 4m 16) || { fail "no sample ROM"; return; }
  mv "$rom" "$tmp/roms-formats/-h"
  rom="$tmp/roms-formats/-h"
  mkdir -p "$work" "$out" "$tmp/ref-formats"
  start_exe "$work" --format all --encoding utf-8 -o "$(winpath "$out")" -- \
    "$(winpath "$rom")"
  answer_box "$done_caption"
  wait_exe && expect_status 0
  (cd "$tmp/ref-formats" &&
    "$linux_dump" --format all --encoding utf-8 -- "$rom" >/dev/null) ||
    fail "Linux reference run failed"
  local file
  for file in MonsterData.txt ItemData.txt MonsterData.csv ItemData.csv \
    MonsterData.json ItemData.json ZT8Data.html; do
    cmp "$out/$file" "$tmp/ref-formats/$file" ||
      fail "$file differs from the Linux build's"
  done
  [ -z "$(ls -A "$work")" ] || fail "files written into the working folder"
  [ "$(find "$out" -mindepth 1 | wc -l)" -eq 7 ] || fail "not exactly the 7 files in $out"
  rm -rf "$out"
}

case_output_folder_forms() {
  # Every form of the folder names the folder Windows means: a drive alone
  # is the current folder on it, and a \\?\ path works with or without its
  # last backslash.
  # Drive Y: is a folder of its own here, so that a run that took "Y:" for
  # its root writes under $tmp too; started in Y:\work, Wine's current
  # folder is there.
  local rom work="$tmp/drive-y/work" out="$tmp/out-forms"
  rom=$(new_rom "$tmp/roms-forms" 4m 17) || { fail "no sample ROM"; return; }
  mkdir -p "$work" "$out"
  ln -sfn "$tmp/drive-y" "$WINEPREFIX/dosdevices/y:"
  start_exe "$work" -o Y: "$(winpath "$rom")"
  answer_box "$done_caption"
  wait_exe && expect_status 0
  expect_reports_in "$work" "$rom"
  clear_reports
  local folder
  for folder in "\\\\?\\$(winpath "$out")" "\\\\?\\$(winpath "$out")\\"; do
    echo "  -o $folder"
    start_exe "$work" -o "$folder" "$(winpath "$rom")"
    answer_box "$done_caption"
    wait_exe && expect_status 0
    expect_reports_in "$out" "$rom"
    clear_reports
  done
}

case_slash_arguments() {
  # Under Wine a path that begins with '/' is a file of the Linux side (on
  # the current drive, Z:): it is the ROM, not an option; and "/o:DIR" is no
  # option either, but a second ROM, so a usage error.
  local rom work="$tmp/work-slash" out="$tmp/out-slash"
  rom=$(new_rom "$tmp/roms-slash" 4m 18) || { fail "no sample ROM"; return; }
  mkdir -p "$work" "$out"
  start_exe "$work" "$rom"
  answer_box "$done_caption"
  wait_exe && expect_status 0
  expect_reports_in "$work" "$rom"
  clear_reports
  start_exe "$work" "/o:$(winpath "$out")" "$(winpath "$rom")"
  answer_box zt8dump
  wait_exe && expect_status 2
  expect_no_reports
}

case_read_only_export() {
  # A read-only export is refused before any export is replaced: every
  # export stays as it was (Wine itself would move a file over it).
  local rom work="$tmp/work-ro" out="$tmp/out-ro" file
  rom=$(new_rom "$tmp/roms-ro" 4m 19) || { fail "no sample ROM"; return; }
  mkdir -p "$work" "$out"
  for file in MonsterData.csv ItemData.csv MonsterData.json ItemData.json \
    ZT8Data.html; do
    echo old >"$out/$file"
  done
  chmod a-w "$out/ItemData.json"
  start_exe "$work" --format csv,json,html -o "$(winpath "$out")" \
    "$(winpath "$rom")"
  answer_box 'エラー'
  wait_exe && expect_status 1
  for file in MonsterData.csv ItemData.csv MonsterData.json ItemData.json \
    ZT8Data.html; do
    [ "$(cat "$out/$file")" = old ] || fail "$file was replaced"
  done
  [ "$(find "$out" -mindepth 1 | wc -l)" -eq 5 ] || fail "files left in $out"
  rm -rf "$out"
}

case_read_only_report() {
  # A read-only MonsterData.txt is not replaced: its create-failure box,
  # status 1, and the file as it was (Wine itself would move a file over
  # it).
  local rom work="$tmp/work-ro-report"
  rom=$(new_rom "$tmp/roms-ro-report" 4m 29) || { fail "no sample ROM"; return; }
  mkdir -p "$work"
  echo old >"$work/MonsterData.txt"
  chmod a-w "$work/MonsterData.txt"
  start_exe "$work" "$(winpath "$rom")"
  read_box 'エラー' "$tmp/ro-report-box.txt"
  wait_exe && expect_status 1
  [ "$(cat "$tmp/ro-report-box.txt")" = 'MonsterData.txtが作成できません' ] ||
    fail "the box said '$(cat "$tmp/ro-report-box.txt")'"
  [ "$(cat "$work/MonsterData.txt")" = old ] || fail "MonsterData.txt was replaced"
  rm -rf "$work"
}

# Reads the text of the box captioned $1 into the file $2 and presses its
# OK button (zt8-box-text, run in the same prefix).
read_box() {
  if ! timeout 30 "$wine" "$box_text" "$1" "$(winpath "$2")" 20 \
    >>"$tmp/wine.log" 2>&1; then
    fail "no message box captioned '$1' to read"
    return 1
  fi
}

case_info_box() {
  # info shows in one box exactly what the Linux program prints: two files,
  # one with a copier header and one of a size the dump refuses (its notes
  # are Japanese), named as given on the command line.
  local dir="$tmp/roms-info"
  new_rom "$dir" 4m-header 20 >/dev/null || { fail "no sample ROM"; return; }
  head -c 4194305 /dev/zero >"$dir/odd.bin"
  start_exe "$dir" info rom.smc odd.bin
  read_box zt8dump "$tmp/info-box.txt"
  wait_exe && expect_status 0
  (cd "$dir" && "$linux_dump" info rom.smc odd.bin >"$tmp/info-linux.txt") ||
    fail "Linux reference run failed"
  cmp "$tmp/info-box.txt" "$tmp/info-linux.txt" ||
    fail "the box's text differs from the Linux output"
  grep -q '^notes:' "$tmp/info-linux.txt" || fail "no notes in the output"
  rm -f "$dir/odd.bin"
}

case_info_slash_path() {
  # info given a path that begins with '/' (on the current drive, Z:) reads
  # that file, as the Linux program does, and does not take it for an
  # option.
  local rom dir="$tmp/roms-info-slash"
  rom=$(new_rom "$dir" 4m 30) || { fail "no sample ROM"; return; }
  start_exe "$dir" info "$rom"
  read_box zt8dump "$tmp/info-slash-box.txt"
  wait_exe && expect_status 0
  (cd "$dir" && "$linux_dump" info "$rom" >"$tmp/info-slash-linux.txt") ||
    fail "Linux reference run failed"
  cmp "$tmp/info-slash-box.txt" "$tmp/info-slash-linux.txt" ||
    fail "the box's text differs from the Linux output: $(head -n 3 "$tmp/info-slash-box.txt")"
}

case_held_folder() {
  # A run into a folder that another run holds (it waits at its completion
  # box) is refused with the first file's create-failure message, though it
  # names the folder otherwise; the files left are all the first run's.
  local first second out="$tmp/out-held" work="$tmp/work-held" pid
  first=$(new_rom "$tmp/roms-held-1" 4m 21) || { fail "no sample ROM"; return; }
  second=$(new_rom "$tmp/roms-held-2" 6m 22) || { fail "no sample ROM"; return; }
  mkdir -p "$out" "$work"
  start_exe "$work" --format all -o "$(winpath "$out")" "$(winpath "$first")"
  pid=$exe_pid
  find_window "$done_caption" 20 >/dev/null || fail "the first run did not finish"
  start_exe "$out" --format all "$(winpath "$second")"
  read_box 'エラー' "$tmp/held-box.txt"
  wait_exe && expect_status 1
  [ "$(cat "$tmp/held-box.txt")" = 'MonsterData.txtが作成できません' ] ||
    fail "the second run said '$(cat "$tmp/held-box.txt")'"
  exe_pid=$pid
  answer_box "$done_caption"
  wait_exe && expect_status 0
  mkdir -p "$tmp/ref-held"
  (cd "$tmp/ref-held" && "$linux_dump" --format all "$first" >/dev/null) ||
    fail "Linux reference run failed"
  local file
  for file in "$tmp/ref-held"/*; do
    cmp "$out/$(basename "$file")" "$file" ||
      fail "$(basename "$file") is not the first run's"
  done
  [ "$(find "$out" -mindepth 1 | wc -l)" -eq 7 ] || fail "not exactly the 7 files in $out"
  rm -rf "$out"
}

# Starts the program in folder $1 through cmd /c in a terminal of its own
# (script gives it one), so that it has cmd's console, as in a console
# window, and its standard handles are that console, not a redirection:
# Wine hands a SIGINT to the console control handlers of a process with a
# console only. exe_pid is script's, which ends with the program's status.
start_exe_in_console() {
  local dir=$1 command
  shift
  command=$(printf '%q ' "$wine" cmd /c "$(winpath "$exe")" "$@")
  (cd "$dir" && exec script -qefc "$command" /dev/null) </dev/null \
    >>"$tmp/wine.log" 2>&1 &
  exe_pid=$!
}

# Prints the Unix process id of the program running in this prefix.
program_pid() {
  local d pid=
  for d in /proc/[0-9]*; do
    [ "$(cat "$d/comm" 2>/dev/null)" = zt8dump.exe ] &&
      { tr '\0' '\n' <"$d/environ"; } 2>/dev/null |
      grep -qx "WINEPREFIX=$WINEPREFIX" &&
      pid=${d#/proc/}
  done
  [ -n "$pid" ] && echo "$pid"
}

# Sends SIGINT to the program's process, which Wine turns into Ctrl+C, and
# waits for the run to end.
interrupt_exe() {
  local pid
  pid=$(program_pid) || { fail "the program's process was not found"; return 1; }
  kill -INT "$pid"
  wait_exe
}

case_interrupted_at_box() {
  # Ctrl+C while the completion box waits: every file is in place by then,
  # so the run ends with 130 and leaves the new files and nothing else.
  local rom out="$tmp/out-int" work="$tmp/work-int" file
  rom=$(new_rom "$tmp/roms-int" 4m 24) || { fail "no sample ROM"; return; }
  mkdir -p "$out" "$work" "$tmp/ref-int"
  start_exe_in_console "$work" --format all -o "$(winpath "$out")" \
    "$(winpath "$rom")"
  find_window "$done_caption" 20 >/dev/null || fail "the run did not finish"
  interrupt_exe && expect_status 130
  no_window "$done_caption" || fail "the completion box stayed"
  (cd "$tmp/ref-int" && "$linux_dump" --format all "$rom" >/dev/null) ||
    fail "Linux reference run failed"
  for file in "$tmp/ref-int"/*; do
    cmp "$out/$(basename "$file")" "$file" ||
      fail "$(basename "$file") is not the run's"
  done
  [ "$(find "$out" -mindepth 1 | wc -l)" -eq 7 ] || fail "not exactly the 7 files in $out"
  rm -rf "$out"
}

case_interrupted_with_temporary() {
  # A file-size limit fails the first export's write; while its error box
  # waits, the temporary file is still there. Ctrl+C removes it and ends
  # the run with 130, and the older export stays. SIGXFSZ is ignored so
  # that the write fails. The Wine server and its services are started
  # outside the limit first, and ended afterwards, so that no later case
  # runs under it.
  local rom out="$tmp/out-int-tmp" work="$tmp/work-int-tmp"
  rom=$(new_rom "$tmp/roms-int-tmp" 4m 25) || { fail "no sample ROM"; return; }
  mkdir -p "$out" "$work"
  echo old >"$out/MonsterData.csv"
  wineserver -p30
  "$wine" cmd /c exit >>"$tmp/wine.log" 2>&1
  (
    trap '' XFSZ
    ulimit -f 16 # KiB
    start_exe_in_console "$work" --format csv -o "$(winpath "$out")" \
      "$(winpath "$rom")"
    wait "$exe_pid"
  ) &
  exe_pid=$!
  find_window 'エラー' 20 >/dev/null || fail "no error box"
  [ -n "$(find "$out" -name '.MonsterData.csv.zt8dump-*')" ] ||
    fail "no temporary file while the box waits"
  interrupt_exe && expect_status 130
  [ "$(cat "$out/MonsterData.csv")" = old ] || fail "MonsterData.csv was replaced"
  [ "$(find "$out" -mindepth 1 | wc -l)" -eq 1 ] ||
    fail "files left in $out: $(ls "$out")"
  rm -rf "$out"
  wineserver -k >/dev/null 2>&1
  wineserver -w
}

# Two sample images for diff in folder $1: old.smc, and new.smc with
# monster 0's agility changed.
diff_pair() {
  new_rom "$1" 4m 23 >/dev/null || return 1
  mv "$1/rom.smc" "$1/old.smc"
  cp "$1/old.smc" "$1/new.smc"
  printf '\x99' | dd of="$1/new.smc" bs=1 seek=$((0x20000 + 10)) \
    conv=notrunc 2>/dev/null
}

case_diff_output() {
  # With standard output given (here a file), the summary goes there as the
  # Linux program prints it, and no box is shown.
  local dir="$tmp/diff-out"
  diff_pair "$dir" || { fail "no sample ROM"; return; }
  (cd "$dir" && timeout 30 "$wine" "$exe" diff old.smc new.smc >"$tmp/diff-wine.txt")
  exe_status=$?
  expect_status 1
  (cd "$dir" && "$linux_dump" diff old.smc new.smc >"$tmp/diff-linux.txt")
  [ $? = 1 ] || fail "Linux reference run failed"
  cmp "$tmp/diff-wine.txt" "$tmp/diff-linux.txt" ||
    fail "the summary differs from the Linux output"
  [ -z "$(find "$dir" -name 'ZT8Diff*')" ] || fail "a file was written"
}

case_diff_no_console() {
  # Started with no console and no standard output (start gives it none),
  # the program writes ZT8Diff.html into the output folder and shows the
  # totals in a box.
  local dir="$tmp/diff-box"
  diff_pair "$dir" || { fail "no sample ROM"; return; }
  (cd "$dir" && exec "$wine" cmd /c start /wait "$(winpath "$exe")" diff \
    old.smc new.smc) >>"$tmp/wine.log" 2>&1 &
  exe_pid=$!
  read_box zt8dump "$tmp/diff-box.txt"
  wait_exe
  mkdir -p "$tmp/ref-diff"
  (cd "$dir" && "$linux_dump" diff old.smc new.smc) | tail -n 3 >"$tmp/diff-totals.txt"
  # The page's full path, as Windows names it.
  echo "$(winpath "$dir/ZT8Diff.html")" >>"$tmp/diff-totals.txt"
  cmp "$tmp/diff-box.txt" "$tmp/diff-totals.txt" ||
    fail "the box does not show the totals: $(cat "$tmp/diff-box.txt")"
  # The page names the files as given, so the reference run is started in
  # the same folder.
  (cd "$dir" && "$linux_dump" diff --format html -o "$tmp/ref-diff" old.smc \
    new.smc >/dev/null)
  cmp "$dir/ZT8Diff.html" "$tmp/ref-diff/ZT8Diff.html" ||
    fail "ZT8Diff.html differs from the Linux build's"
}

# --- Temporary files a killed run left, and the interruption line.

case_killed_run_leftovers() {
  # A run killed outright (SIGKILL, which ends it as TerminateProcess does)
  # cannot clean up: its temporary file stays. The next run into the folder
  # removes it, but not a file of such a name that a live process holds.
  # The file-size limit keeps the first run at its error box with its
  # temporary file there, as in case_interrupted_with_temporary.
  local rom out="$tmp/out-killed" work="$tmp/work-killed" pid left holder
  local held=.ItemData.csv.zt8dump-0123456789abcdef deadline file
  rom=$(new_rom "$tmp/roms-killed" 4m 26) || { fail "no sample ROM"; return; }
  mkdir -p "$out" "$work" "$tmp/ref-killed"
  echo old >"$out/MonsterData.csv"
  wineserver -p30
  "$wine" cmd /c exit >>"$tmp/wine.log" 2>&1
  (
    trap '' XFSZ
    ulimit -f 16 # KiB
    start_exe "$work" --format csv -o "$(winpath "$out")" "$(winpath "$rom")"
    wait "$exe_pid" 2>/dev/null # killed, which bash would report
  ) &
  exe_pid=$!
  find_window 'エラー' 20 >/dev/null || fail "no error box"
  if pid=$(program_pid); then
    kill -KILL "$pid"
  else
    fail "the program's process was not found"
  fi
  wait_exe
  left=$(cd "$out" && ls -A | grep '^\.MonsterData\.csv\.zt8dump-')
  [ -n "$left" ] || fail "the killed run left no temporary file"
  "$wine" "$hold_file" "$(winpath "$out/$held")" 60 >"$tmp/hold.txt" \
    2>>"$tmp/wine.log" &
  holder=$!
  deadline=$((SECONDS + 20))
  until grep -qx held "$tmp/hold.txt" 2>/dev/null || ((SECONDS >= deadline)); do
    sleep 0.2
  done
  grep -qx held "$tmp/hold.txt" || fail "the file was not held"
  start_exe "$work" --format csv -o "$(winpath "$out")" "$(winpath "$rom")"
  answer_box "$done_caption"
  wait_exe && expect_status 0
  [ -z "$left" ] || [ ! -e "$out/$left" ] ||
    fail "the killed run's temporary file is still there"
  [ -e "$out/$held" ] || fail "the held file was removed"
  (cd "$tmp/ref-killed" && "$linux_dump" --format csv "$rom" >/dev/null) ||
    fail "Linux reference run failed"
  for file in "$tmp/ref-killed"/*; do
    cmp "$out/$(basename "$file")" "$file" ||
      fail "$(basename "$file") is not the second run's"
  done
  kill "$holder" 2>/dev/null
  wait "$holder" 2>/dev/null
  [ "$(find "$out" -mindepth 1 | wc -l)" -eq 3 ] ||
    fail "files left in $out: $(ls -A "$out")"
  rm -rf "$out"
  wineserver -k >/dev/null 2>&1
  wineserver -w
}

case_interrupt_line() {
  # Ctrl+C typed in the terminal the program was started from (tmux gives
  # Wine a terminal, so the program gets a console, as in a console window
  # on Windows) ends the run with 130 and writes the interruption line: to
  # the console, or to standard error when that is redirected, as the
  # Linux program writes it.
  local rom out="$tmp/out-line" work="$tmp/work-line" err="$tmp/line-err.txt"
  local where screen deadline line='中断: 処理を中断しました'
  rom=$(new_rom "$tmp/roms-line" 4m 27) || { fail "no sample ROM"; return; }
  mkdir -p "$out" "$work"
  for where in console redirected; do
    echo "  $where"
    rm -f "$err"
    {
      printf 'cd %q || exit\n' "$work"
      printf '%q ' "$wine" "$exe" --format csv -o "$(winpath "$out")" \
        "$(winpath "$rom")"
      [ "$where" = console ] || printf '2>%q' "$err"
      printf '\necho "status $?"\nexec sleep 60\n'
    } >"$tmp/line-run.sh"
    tmux -S "$tmp/tmux.sock" new-session -d -x 160 -y 20 \
      "bash $(printf %q "$tmp/line-run.sh")"
    if find_window "$done_caption" 20 >/dev/null; then
      tmux -S "$tmp/tmux.sock" send-keys C-c
    else
      fail "the run did not finish"
    fi
    deadline=$((SECONDS + 20))
    screen=
    # Each may follow the ^C the terminal echoes.
    until grep -q 'status [0-9]*$' <<<"$screen" || ((SECONDS >= deadline)); do
      sleep 0.2
      screen=$(tmux -S "$tmp/tmux.sock" capture-pane -p)
    done
    tmux -S "$tmp/tmux.sock" kill-server >/dev/null 2>&1
    grep -q 'status 130$' <<<"$screen" ||
      fail "($where) no status 130 on the screen: $screen"
    if [ "$where" = console ]; then
      grep -q "$line\$" <<<"$screen" || fail "(console) no line: $screen"
    else
      [ "$(cat "$err" 2>/dev/null)" = "$line" ] ||
        fail "(redirected) standard error holds '$(cat "$err" 2>/dev/null)'"
      ! grep -q "$line" <<<"$screen" || fail "(redirected) the line on the screen"
    fi
    no_window "$done_caption" || fail "($where) the completion box stayed"
  done
  rm -rf "$out"
}

# --- patch: the same files, texts and exit statuses as the Linux program's.

# In folder $1: rom.smc, its exports (the Linux program's), and edits made
# from them as a spreadsheet saves them back: edit-bom.csv (monsters, UTF-8
# with a BOM, CRLF), edit-932.csv (items, code page 932, LF), edit.json
# (items), edit-range.csv (an attack of 1100, which does not fit).
patch_files() {
  new_rom "$1" 4m 26 >/dev/null || return 1
  (cd "$1" && "$linux_dump" --format csv,json rom.smc >/dev/null) || return 1
  python3 - "$1" <<'PY'
import csv, json, sys
d = sys.argv[1]
def rows(name):
    with open(f"{d}/{name}", encoding="utf-8-sig", newline="") as f:
        return list(csv.reader(f))
def write(name, table, encoding, end):
    with open(f"{d}/{name}", "w", encoding=encoding, newline="") as f:
        csv.writer(f, lineterminator=end).writerows(table)
monsters = rows("MonsterData.csv")
monsters[12][monsters[0].index("attack")] = "1000"
write("edit-bom.csv", monsters, "utf-8-sig", "\r\n")
monsters[12][monsters[0].index("attack")] = "1100"
write("edit-range.csv", monsters, "utf-8-sig", "\r\n")
items = rows("ItemData.csv")
items[5][items[0].index("price")] = "12345"
write("edit-932.csv", items, "cp932", "\n")
with open(f"{d}/ItemData.json", encoding="utf-8") as f:
    document = json.load(f)
document["items"][7]["price"] = 54321
with open(f"{d}/edit.json", "w", encoding="utf-8") as f:
    json.dump(document, f, ensure_ascii=False, indent=2)
PY
}

# Runs `patch ARGS...` in folder $1 under Wine, reads its box into
# $tmp/patch-box.txt, and runs the Linux program with the same arguments in
# folder $2 (a copy of $1), its standard output and error into
# $tmp/patch-linux.txt; sets exe_status and linux_status.
patch_both() {
  local dir=$1 ref=$2
  shift 2
  start_exe "$dir" patch "$@"
  read_box zt8dump "$tmp/patch-box.txt"
  wait_exe
  (cd "$ref" && "$linux_dump" patch "$@" >"$tmp/patch-linux.txt" 2>&1)
  linux_status=$?
}

expect_same_as_linux() {  # WHAT
  [ "$exe_status" = "$linux_status" ] ||
    fail "$1: exit status $exe_status, the Linux program's $linux_status"
  cmp -s "$tmp/patch-box.txt" "$tmp/patch-linux.txt" ||
    fail "$1: the box says '$(cat "$tmp/patch-box.txt")', the Linux program '$(cat "$tmp/patch-linux.txt")'"
}

case_patch_outputs() {
  # A .bps, an .ips and a patched image from edits in CSV with a BOM and in
  # JSON, and a .bps from a code page 932 CSV: each file and box as the
  # Linux program's, with status 0.
  local dir="$tmp/patch-out" ref="$tmp/patch-out-ref" out
  patch_files "$dir" || { fail "no sample files"; return; }
  cp -r "$dir" "$ref"
  for out in out.bps out.ips out.smc; do
    patch_both "$dir" "$ref" -o "$out" rom.smc edit-bom.csv edit.json
    expect_same_as_linux "$out"
    expect_status 0
    cmp "$dir/$out" "$ref/$out" || fail "$out differs from the Linux build's"
  done
  patch_both "$dir" "$ref" -o sjis.bps rom.smc edit-932.csv
  expect_same_as_linux sjis.bps
  expect_status 0
  cmp "$dir/sjis.bps" "$ref/sjis.bps" || fail "sjis.bps differs from the Linux build's"
  cmp -s "$dir/sjis.bps" "$dir/out.bps" && fail "the two patches are the same"
  cmp "$dir/rom.smc" "$ref/rom.smc" || fail "BASE changed"
}

case_patch_dry_run() {
  # The change list goes to standard output (here a file) as the Linux
  # program prints it; nothing is written and no box shown.
  local dir="$tmp/patch-dry"
  patch_files "$dir" || { fail "no sample files"; return; }
  (cd "$dir" && timeout 30 "$wine" "$exe" patch --dry-run -o out.bps rom.smc \
    edit-bom.csv edit.json >"$tmp/dry-wine.txt")
  exe_status=$?
  expect_status 0
  (cd "$dir" && "$linux_dump" patch --dry-run -o out.bps rom.smc \
    edit-bom.csv edit.json >"$tmp/dry-linux.txt") ||
    fail "Linux reference run failed"
  [ -s "$tmp/dry-linux.txt" ] || fail "no change listed"
  cmp "$tmp/dry-wine.txt" "$tmp/dry-linux.txt" ||
    fail "the change list differs from the Linux output"
  [ ! -e "$dir/out.bps" ] || fail "out.bps was written"
}

case_patch_no_change() {
  # The untouched exports (each record given once: the CSV of one table,
  # the JSON of the other): 変更はありません, status 0, nothing written.
  local dir="$tmp/patch-same" ref="$tmp/patch-same-ref"
  patch_files "$dir" || { fail "no sample files"; return; }
  cp -r "$dir" "$ref"
  patch_both "$dir" "$ref" -o out.bps rom.smc MonsterData.csv ItemData.json
  expect_same_as_linux "no change"
  expect_status 0
  [ "$(cat "$tmp/patch-box.txt")" = '変更はありません' ] ||
    fail "the box says '$(cat "$tmp/patch-box.txt")'"
  [ ! -e "$dir/out.bps" ] || fail "out.bps was written"
}

case_patch_refused() {
  # An existing OUT without --force, BASE as OUT even with --force, a value
  # out of range: the Linux program's line in an error box, status 1, OUT
  # and BASE as they were.
  local dir="$tmp/patch-refused" ref="$tmp/patch-refused-ref" before
  patch_files "$dir" || { fail "no sample files"; return; }
  echo old >"$dir/old.bps"
  cp -r "$dir" "$ref"
  before=$(sha256sum <"$dir/rom.smc")
  patch_both "$dir" "$ref" -o old.bps rom.smc edit-bom.csv
  expect_same_as_linux "an existing OUT"
  expect_status 1
  patch_both "$dir" "$ref" --force -o rom.smc rom.smc edit-bom.csv
  expect_same_as_linux "BASE as OUT"
  expect_status 1
  patch_both "$dir" "$ref" -o out.bps rom.smc edit-range.csv
  expect_same_as_linux "out of range"
  expect_status 1
  grep -q 'attack: 1100 は範囲外です' "$tmp/patch-box.txt" ||
    fail "no range error: $(cat "$tmp/patch-box.txt")"
  [ "$(cat "$dir/old.bps")" = old ] || fail "old.bps was replaced"
  [ "$(sha256sum <"$dir/rom.smc")" = "$before" ] || fail "BASE changed"
  [ ! -e "$dir/out.bps" ] || fail "out.bps was written"
}

case_patch_stored_name() {
  # OUT typed with a dot or a space at its end, which Windows drops from
  # the name: the patch is of the kind the stored name says, equal to the
  # Linux program's patch of that name.
  local dir="$tmp/patch-name" ref="$tmp/patch-name-ref" typed stored
  patch_files "$dir" || { fail "no sample files"; return; }
  cp -r "$dir" "$ref"
  for typed in "x.bps." "x.ips " "y.bps. ."; do
    stored=$(sed 's/[. ]*$//' <<<"$typed")
    echo "  -o '$typed' stored as $stored"
    start_exe "$dir" patch -o "$typed" rom.smc edit-bom.csv
    read_box zt8dump "$tmp/patch-box.txt"
    wait_exe && expect_status 0
    (cd "$ref" && "$linux_dump" patch -o "$stored" rom.smc edit-bom.csv \
      >/dev/null) || fail "Linux reference run failed"
    [ -e "$dir/$stored" ] || fail "no file $stored: $(ls "$dir")"
    cmp "$dir/$stored" "$ref/$stored" ||
      fail "$stored is not the Linux program's $stored"
  done
}

# --- Files dropped on the program (started as Explorer starts it, with the
# dropped files' full paths as its arguments), and texts longer than a box.

# A screenshot named $1 in the Japanese run, of whatever is on the screen.
snap() {
  [ "$mode" != japanese ] || screenshot "$shots/$1.png"
}

# Waits for the window captioned $1, takes the Japanese run's screenshot $3
# of it, reads its text into the file $2 and answers it; its rectangle and
# the work area of its screen land in $2.rect.
read_window() {
  if ! find_window "$1" 20 >/dev/null; then
    fail "no window captioned '$1'"
    return 1
  fi
  [ -z "${3:-}" ] || snap "$3"
  if ! timeout 30 "$wine" "$box_text" "$1" "$(winpath "$2")" 20 \
    >"$2.rect" 2>>"$tmp/wine.log"; then
    fail "no window captioned '$1' to read"
    return 1
  fi
}

# The window whose rectangle read_window kept in $1.rect lies within the
# work area of its screen, and is at least $2 pixels tall.
expect_within_work_area() {
  local window work
  window=$(grep '^window ' "$1.rect" | tr -d '\r')
  work=$(grep '^work ' "$1.rect" | tr -d '\r')
  read -r _ l t r b <<<"$window"
  read -r _ wl wt wr wb <<<"$work"
  echo "  window $l,$t-$r,$b in the work area $wl,$wt-$wr,$wb"
  if [ -z "$b" ] || [ -z "$wb" ]; then
    fail "no rectangle read: $(cat "$1.rect")"
    return
  fi
  ((t >= wt && b <= wb && l >= wl && r <= wr)) ||
    fail "the window $l,$t-$r,$b is not within the work area $wl,$wt-$wr,$wb"
  ((b - t >= $2)) || fail "the window is only $((b - t)) pixels tall"
}

# Replaces each Windows path (Z:\...) of the Unix paths given after the file
# $1 in that file with the Unix path, as the Linux program names the file.
unix_paths_in() {
  python3 - "$@" <<'PY'
import sys
name, paths = sys.argv[1], sys.argv[2:]
data = open(name, "rb").read()
for path in paths:
    data = data.replace(("Z:" + path.replace("/", "\\")).encode(), path.encode())
open(name, "wb").write(data)
PY
}

case_drop_diff() {
  # Two ROMs dropped, the newer one first: diff, the older as OLD. The page
  # goes into the starting folder and equals the Linux program's of the
  # pair (the paths as given aside); the box gives the totals and the
  # page's full path; the exit status is diff's.
  local dir="$tmp/drop-diff" work="$tmp/work-drop-diff" ref="$tmp/drop-diff-ref"
  diff_pair "$dir" || { fail "no sample ROM"; return; }
  mkdir -p "$work" "$ref"
  touch -d '2020-01-01 00:00:00' "$dir/old.smc"
  touch -d '2021-06-01 00:00:00' "$dir/new.smc"
  start_exe "$work" "$(winpath "$dir/new.smc")" "$(winpath "$dir/old.smc")"
  read_window zt8dump "$tmp/drop-diff-box.txt" drop-diff
  wait_exe && expect_status 1
  "$linux_dump" diff "$dir/old.smc" "$dir/new.smc" | tail -n 3 >"$tmp/drop-diff-want.txt"
  echo "$(winpath "$work/ZT8Diff.html")" >>"$tmp/drop-diff-want.txt"
  unix_paths_in "$tmp/drop-diff-box.txt" "$dir/old.smc" "$dir/new.smc"
  cmp -s "$tmp/drop-diff-box.txt" "$tmp/drop-diff-want.txt" ||
    fail "the box says '$(cat "$tmp/drop-diff-box.txt")'"
  "$linux_dump" diff --format html -o "$ref" "$dir/old.smc" "$dir/new.smc"
  [ -f "$work/ZT8Diff.html" ] || { fail "no ZT8Diff.html in $work"; return; }
  unix_paths_in "$work/ZT8Diff.html" "$dir/old.smc" "$dir/new.smc"
  cmp "$work/ZT8Diff.html" "$ref/ZT8Diff.html" ||
    fail "ZT8Diff.html differs from the Linux program's"
  [ "$(ls -A "$work")" = ZT8Diff.html ] || fail "files in $work: $(ls -A "$work")"
}

case_drop_patch() {
  # A ROM and two edits files dropped, an edits file first: patch writes
  # rom.bps into the starting folder, equal to the Linux program's, and the
  # box names its full path. A second drop writes rom-2.bps and leaves the
  # first as it was.
  local dir="$tmp/drop-patch" work="$tmp/work-drop-patch" ref="$tmp/drop-patch-ref"
  local name
  patch_files "$dir" || { fail "no sample files"; return; }
  mkdir -p "$work" "$ref"
  (cd "$dir" && "$linux_dump" patch -o "$ref/rom.bps" rom.smc edit-bom.csv \
    edit.json >/dev/null) || fail "Linux reference run failed"
  for name in rom.bps rom-2.bps; do
    start_exe "$work" "$(winpath "$dir/edit-bom.csv")" \
      "$(winpath "$dir/rom.smc")" "$(winpath "$dir/edit.json")"
    read_window zt8dump "$tmp/drop-patch-box.txt" "drop-${name%.bps}"
    wait_exe && expect_status 0
    [ "$(cat "$tmp/drop-patch-box.txt")" = "$(winpath "$work/$name") を書き出しました" ] ||
      fail "the box says '$(cat "$tmp/drop-patch-box.txt")'"
    cmp "$work/$name" "$ref/rom.bps" || fail "$name is not the Linux program's patch"
  done
  cmp "$work/rom.bps" "$ref/rom.bps" || fail "rom.bps was changed"
  [ "$(ls -A "$work" | tr '\n' ' ')" = "rom-2.bps rom.bps " ] ||
    fail "files in $work: $(ls -A "$work")"
}

case_drop_rom_and_patch() {
  # A patch and a ROM dropped, the patch first: the dump of the patched
  # image, its reports those the Linux program writes of the image `apply`
  # makes; the completion box as the dump's.
  local dir="$tmp/drop-soft" work="$tmp/work-drop-soft"
  patch_files "$dir" || { fail "no sample files"; return; }
  mkdir -p "$work" "$shots"
  (cd "$dir" && "$linux_dump" patch -o hack.bps rom.smc edit-bom.csv &&
    "$linux_dump" apply -o patched.smc rom.smc hack.bps) >/dev/null ||
    { fail "Linux reference run failed"; return; }
  start_exe "$work" "$(winpath "$dir/hack.bps")" "$(winpath "$dir/rom.smc")"
  read_window "$done_caption" "$tmp/drop-soft.txt" drop-soft
  wait_exe && expect_status 0
  expect_reports_in "$work" "$dir/patched.smc"
}

case_drop_refused() {
  # What the program does not take: a box listing what it does, status 2,
  # nothing written.
  local dir="$tmp/drop-refused" work="$tmp/work-drop-refused" set first=1
  mkdir -p "$work"
  patch_files "$dir" || { fail "no sample files"; return; }
  cp "$dir/rom.smc" "$dir/two.smc"
  cp "$dir/rom.smc" "$dir/three.smc"
  printf 'BPS1' >"$dir/a.bps"
  printf 'UPS1' >"$dir/b.ups"
  for set in "rom.smc two.smc three.smc" "edit-bom.csv" "a.bps b.ups" \
    "rom.smc a.bps edit.json" "rom.smc two.smc edit.json"; do
    echo "  $set"
    local args=() file
    for file in $set; do args+=("$(winpath "$dir/$file")"); done
    start_exe "$work" "${args[@]}"
    if ((first)); then
      read_window zt8dump "$tmp/drop-refused.txt" drop-refused
      first=0
    else
      read_window zt8dump "$tmp/drop-refused.txt"
    fi
    wait_exe && expect_status 2
    grep -q '^zt8dump: このファイルの組み合わせには対応していません。$' \
      "$tmp/drop-refused.txt" || fail "the box says '$(cat "$tmp/drop-refused.txt")'"
    grep -q '^・ROM 2 つ: ' "$tmp/drop-refused.txt" || fail "no combinations listed"
  done
  [ -z "$(ls -A "$work")" ] || fail "files written: $(ls -A "$work")"
}

case_long_info() {
  # info of 16 ROMs: one resizable window within the work area, holding the
  # Linux program's text.
  local dir="$tmp/long-info" i names=()
  new_rom "$dir" 4m 31 >/dev/null || { fail "no sample ROM"; return; }
  for i in $(seq -w 1 16); do
    cp "$dir/rom.smc" "$dir/r$i.smc"
    names+=("r$i.smc")
  done
  start_exe "$dir" info "${names[@]}"
  read_window zt8dump "$tmp/long-info.txt" long-info
  wait_exe && expect_status 0
  expect_within_work_area "$tmp/long-info.txt" 300
  (cd "$dir" && "$linux_dump" info "${names[@]}" >"$tmp/long-info-linux.txt")
  cmp "$tmp/long-info.txt" "$tmp/long-info-linux.txt" ||
    fail "the window's text differs from the Linux output"
}

case_long_keys() {
  # The window for long texts: its Copy button (Alt+C) puts the whole text
  # on the clipboard, which X shares (read back with xclip); Escape closes
  # it, and so does Enter.
  local dir="$tmp/long-keys" i names=() key id
  new_rom "$dir" 4m 34 >/dev/null || { fail "no sample ROM"; return; }
  for i in 1 2 3; do
    cp "$dir/rom.smc" "$dir/r$i.smc"
    names+=("r$i.smc")
  done
  (cd "$dir" && "$linux_dump" info "${names[@]}" >"$tmp/long-keys-linux.txt")
  for key in Escape Return; do
    echo "  $key"
    start_exe "$dir" info "${names[@]}"
    if ! id=$(find_window zt8dump 20); then
      fail "no window"
      continue
    fi
    sleep 1
    focus "$id" || fail "the window takes no focus"
    if [ "$key" = Escape ]; then
      xdo key alt+c
      sleep 1
      timeout 10 xclip -o -selection clipboard | tr -d '\r' >"$tmp/long-keys-copied.txt"
      cmp -s "$tmp/long-keys-copied.txt" "$tmp/long-keys-linux.txt" ||
        fail "the clipboard holds '$(head -c 200 "$tmp/long-keys-copied.txt")'"
      focus "$id"
    fi
    xdo key "$key"
    wait_exe && expect_status 0
  done
}

case_long_errors() {
  # A ROM and an edits file with 150 errors dropped: the first 100 and the
  # line that says the rest were left out, in the window within the work
  # area, as the Linux program prints them; status 1, nothing written.
  local dir="$tmp/long-errors" work="$tmp/work-long-errors"
  patch_files "$dir" || { fail "no sample files"; return; }
  mkdir -p "$work"
  python3 - "$dir" <<'PY'
import csv, sys
d = sys.argv[1]
with open(f"{d}/MonsterData.csv", encoding="utf-8-sig", newline="") as f:
    rows = list(csv.reader(f))
column = rows[0].index("attack")
for row in rows[1:151]:
    row[column] = "x"
with open(f"{d}/errors.csv", "w", encoding="utf-8", newline="") as f:
    csv.writer(f, lineterminator="\r\n").writerows(rows)
PY
  start_exe "$work" "$(winpath "$dir/rom.smc")" "$(winpath "$dir/errors.csv")"
  read_window zt8dump "$tmp/long-errors.txt" long-errors
  wait_exe && expect_status 1
  expect_within_work_area "$tmp/long-errors.txt" 300
  [ "$(wc -l <"$tmp/long-errors.txt")" -eq 101 ] ||
    fail "$(wc -l <"$tmp/long-errors.txt") lines, wanted 101"
  "$linux_dump" patch -o "$tmp/never.bps" "$dir/rom.smc" "$dir/errors.csv" \
    >"$tmp/long-errors-linux.txt" 2>&1
  unix_paths_in "$tmp/long-errors.txt" "$dir/errors.csv"
  cmp "$tmp/long-errors.txt" "$tmp/long-errors-linux.txt" ||
    fail "the errors differ from the Linux program's: $(head -n 2 "$tmp/long-errors.txt")"
  [ -z "$(ls -A "$work")" ] || fail "files written: $(ls -A "$work")"
}

case_long_dry_run() {
  # A dry run of 160 changes with no console: the change list in the window
  # within the work area, as the Linux program prints it; nothing written.
  local dir="$tmp/long-dry"
  patch_files "$dir" || { fail "no sample files"; return; }
  python3 - "$dir" <<'PY'
import csv, sys
d = sys.argv[1]
with open(f"{d}/MonsterData.csv", encoding="utf-8-sig", newline="") as f:
    rows = list(csv.reader(f))
column = rows[0].index("attack")
for row in rows[1:]:
    row[column] = "1" if row[column] != "1" else "2"
with open(f"{d}/all.csv", "w", encoding="utf-8", newline="") as f:
    csv.writer(f, lineterminator="\r\n").writerows(rows)
PY
  start_exe "$dir" patch --dry-run -o out.bps rom.smc all.csv
  read_window zt8dump "$tmp/long-dry.txt" long-dry-run
  wait_exe && expect_status 0
  expect_within_work_area "$tmp/long-dry.txt" 300
  (cd "$dir" && "$linux_dump" patch --dry-run -o out.bps rom.smc all.csv \
    >"$tmp/long-dry-linux.txt") || fail "Linux reference run failed"
  [ "$(grep -c '^モンスター' "$tmp/long-dry-linux.txt")" -ge 160 ] ||
    fail "fewer than 160 changes listed"
  cmp "$tmp/long-dry.txt" "$tmp/long-dry-linux.txt" ||
    fail "the change list differs from the Linux output"
  [ ! -e "$dir/out.bps" ] || fail "out.bps was written"
}

case_redirected_output() {
  # Standard output redirected in cmd.exe: the text goes there, not into a
  # box, for info, the dump and an error (to standard error), with the
  # Linux program's text and exit status.
  local dir="$tmp/redirected" status
  new_rom "$dir" 4m 32 >/dev/null || { fail "no sample ROM"; return; }
  (cd "$dir" && timeout 30 "$wine" cmd /c \
    "$(winpath "$exe") info --json rom.smc > info.json") >>"$tmp/wine.log" 2>&1
  status=$?
  [ "$status" = 0 ] || fail "info: exit status $status"
  (cd "$dir" && "$linux_dump" info --json rom.smc >"$tmp/info-linux.json")
  cmp "$dir/info.json" "$tmp/info-linux.json" || fail "info.json is not the Linux output"
  (cd "$dir" && timeout 30 "$wine" cmd /c \
    "$(winpath "$exe") info missing.smc > out.txt 2> err.txt") >>"$tmp/wine.log" 2>&1
  status=$?
  [ "$status" = 1 ] || fail "info of a missing file: exit status $status"
  (cd "$dir" && "$linux_dump" info missing.smc 2>"$tmp/err-linux.txt")
  cmp "$dir/err.txt" "$tmp/err-linux.txt" || fail "err.txt: '$(cat "$dir/err.txt")'"
  [ ! -s "$dir/out.txt" ] || fail "out.txt: '$(cat "$dir/out.txt")'"
  (cd "$dir" && timeout 30 "$wine" cmd /c \
    "$(winpath "$exe") rom.smc > done.txt") >>"$tmp/wine.log" 2>&1
  status=$?
  [ "$status" = 0 ] || fail "the dump: exit status $status"
  [ "$(cat "$dir/done.txt")" = '終了: 終了しました' ] ||
    fail "done.txt: '$(cat "$dir/done.txt")'"
  [ -s "$dir/MonsterData.txt" ] || fail "no MonsterData.txt"
  no_window "$done_caption" || fail "a box was shown"
  # Standard output appended to the ROM itself: no text goes into it.
  local before command
  before=$(sha256sum <"$dir/rom.smc")
  for command in "info rom.smc" "rom.smc" "info --json rom.smc"; do
    (cd "$dir" && timeout 30 "$wine" cmd /c \
      "$(winpath "$exe") $command >> rom.smc") >>"$tmp/wine.log" 2>&1
    status=$?
    [ "$status" = 1 ] || fail "$command >> rom.smc: exit status $status"
    [ "$(sha256sum <"$dir/rom.smc")" = "$before" ] ||
      fail "$command >> rom.smc changed the ROM"
  done
}

case_done_folder() {
  # The dump's completion box names the folder the reports went into.
  local rom work="$tmp/work-done-folder"
  rom=$(new_rom "$tmp/roms-done-folder" 4m 33) || { fail "no sample ROM"; return; }
  mkdir -p "$work"
  start_exe "$work" "$(winpath "$rom")"
  read_window "$done_caption" "$tmp/done-folder.txt" done-folder
  wait_exe && expect_status 0
  [ "$(cat "$tmp/done-folder.txt")" = "終了しました

出力先: $(winpath "$work")" ] || fail "the box says '$(cat "$tmp/done-folder.txt")'"
  expect_reports_in "$work" "$rom"
}

# --- Japanese Wine: the screenshots.

case_japanese_screenshots() {
  local rom work="$tmp/work-ja"
  rom=$(new_rom "$tmp/roms-ja" 4m 15) || { fail "no sample ROM"; return; }
  mkdir -p "$work" "$shots"
  start_exe "$work"
  local id
  if ! id=$(find_window "$dialog_name" 30); then
    fail "no dialog named '$dialog_name'"
    return
  fi
  screenshot "$shots/dialog.png"
  # The file-type list opened (Alt+T goes to it, Alt+Down drops it), then
  # back to the file-name box (Alt+N).
  if ! { focus "$id" && xdo key alt+t && sleep 0.3 && xdo key alt+Down &&
    screenshot "$shots/file-types.png" && xdo key alt+Up &&
    xdo key alt+n; }; then
    fail "could not show the file types"
  fi
  dialog_type "$(winpath "$rom")" || return
  shot="$shots/completion.png"
  answer_box "$done_caption"
  shot=
  wait_exe && expect_status 0
  expect_reports_in "$work" "$rom"
  echo "  screenshots in $shots: dialog.png file-types.png completion.png"
}

# --- The display and the prefix.

if [ "$mode" = japanese ]; then
  export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
  dialog_name='開く'
else
  export LANG=C.UTF-8
  unset LC_ALL
  dialog_name='Open'
fi

# shellcheck source=tests/windows/wine_session.sh
source "$(dirname "$(realpath "$0")")/wine_session.sh"
start_display
make_prefix

if [ "$mode" = japanese ]; then
  run_case "screenshots of the dialog and the completion box" \
    case_japanese_screenshots
else
  run_case "command line: standard output redirected in cmd" \
    case_redirected_output
  run_case "dialog, full path typed" case_dialog_full_path
  run_case "dialog, folder browsed to" case_dialog_browsed
  run_case "dialog, started elsewhere, full path typed" case_dialog_remembered
  run_case "dialog cancelled" case_dialog_cancelled
  run_case "dialog, wrong-size file" case_dialog_wrong_size
  run_case "dialog, -o relative to the starting folder" \
    case_dialog_output_folder
  run_case "command line: a ROM" case_argument_rom
  run_case "command line: non-ASCII path with a space" \
    case_argument_non_ascii_path
  run_case "command line: wrong-size file" case_argument_wrong_size
  run_case "command line: missing file" case_argument_missing
  run_case "command line: two paths" case_argument_two_paths
  run_case "command line: --version" case_option_version
  run_case "command line: bad options" case_option_bad
  run_case "command line: every format, UTF-8, -o, --" \
    case_options_all_formats
  run_case "command line: -o as a drive and as \\\\?\\ paths" \
    case_output_folder_forms
  run_case "command line: arguments beginning with /" case_slash_arguments
  run_case "command line: a read-only export" case_read_only_export
  run_case "command line: a read-only MonsterData.txt" case_read_only_report
  run_case "info: one box, the Linux program's text" case_info_box
  run_case "info: a path beginning with /" case_info_slash_path
  run_case "two runs into one folder" case_held_folder
  run_case "Ctrl+C at the completion box" case_interrupted_at_box
  run_case "Ctrl+C with a temporary file" case_interrupted_with_temporary
  run_case "diff: the summary to standard output" case_diff_output
  run_case "diff: no console, the page and a box" case_diff_no_console
  run_case "patch: .bps, .ips and the image, CSV and JSON" case_patch_outputs
  run_case "patch: the dry run to standard output" case_patch_dry_run
  run_case "patch: nothing to change" case_patch_no_change
  run_case "patch: refused runs" case_patch_refused
  run_case "patch: OUT ending with a dot or a space" case_patch_stored_name
fi
# In both: the drops and the long texts (the screenshots in the Japanese
# run).
run_case "drop: the completion box names the folder" case_done_folder
run_case "drop: two ROMs, the newer first" case_drop_diff
run_case "drop: a ROM and edits, twice" case_drop_patch
run_case "drop: a patch and its ROM" case_drop_rom_and_patch
run_case "drop: combinations not taken" case_drop_refused
run_case "long text: info of 16 ROMs" case_long_info
run_case "long text: 100 patch errors" case_long_errors
if [ "$mode" = english ]; then
  run_case "long text: Copy, Escape and Enter" case_long_keys
fi
run_case "long text: a dry run of 160 changes" case_long_dry_run
if [ "$mode" = english ]; then
  run_case "a killed run's temporary file, removed by the next run" \
    case_killed_run_leftovers
  run_case "Ctrl+C in a terminal: the interruption line" case_interrupt_line
fi

if ((failed)); then
  echo "--- Wine output:"
  cat "$tmp/wine.log" 2>/dev/null
fi
echo "wine e2e ($mode): $passed passed, $failed failed"
((failed == 0))
