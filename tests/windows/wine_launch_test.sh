#!/usr/bin/env bash
# wine-launch.sh against a stand-in for Wine whose launches are scripted:
# only a launch that failed without writing a byte is made again, at most
# twice, and the program's status, output and errors come through as the
# program gave them.
set -u
launcher="$(dirname "$0")/wine-launch.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# The stand-in takes its Nth launch's behaviour from line N of $work/plan:
# "silent STATUS" ends at once, "say STATUS" writes to both streams first,
# "warn STATUS" to standard error only.
cat >"$work/wine" <<'STANDIN'
#!/usr/bin/env bash
n=$(($(cat "$PLAN_DIR/count" 2>/dev/null || echo 0) + 1))
echo "$n" >"$PLAN_DIR/count"
read -r what status < <(sed -n "${n}p" "$PLAN_DIR/plan")
if [ "$what" = say ]; then
  echo "out of $*"
  echo "err of $*" >&2
elif [ "$what" = warn ]; then
  echo "warning" >&2
fi
exit "$status"
STANDIN
chmod +x "$work/wine"
export PLAN_DIR=$work

# name | plan, one launch per ';' | status | launches | relaunch lines
while IFS='|' read -r name plan want_status want_launches want_logged; do
  printf '%s\n' "${plan//;/$'\n'}" >"$work/plan"
  rm -f "$work/count" "$work/log"
  ZT8_WINE_RELAUNCH_LOG="$work/log" "$launcher" "$work/wine" prog.exe --a \
    >"$work/stdout" 2>"$work/stderr"
  status=$?
  launches=$(cat "$work/count")
  logged=0
  [ -f "$work/log" ] && logged=$(wc -l <"$work/log")
  problem=""
  [ "$status" = "$want_status" ] || problem+=" status $status"
  [ "$launches" = "$want_launches" ] || problem+=" launches $launches"
  [ "$logged" = "$want_logged" ] || problem+=" logged $logged"
  if grep -q say <<<"$(tail -n 1 "$work/plan")"; then
    [ "$(cat "$work/stdout")" = "out of prog.exe --a" ] ||
      problem+=" stdout '$(cat "$work/stdout")'"
    grep -qx "err of prog.exe --a" "$work/stderr" || problem+=" stderr"
  fi
  if [ -n "$problem" ]; then
    echo "FAIL $name:$problem"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
done <<'CASES'
passes at once|say 0|0|1|0
a failing test is not run again|say 1|1|1|0
a silent pass is not run again|silent 0|0|1|0
a failure that wrote only errors stands|warn 1|1|1|0
a silent failure is launched again|silent 1;say 0|0|2|1
then the test's own failure stands|silent 1;say 3|3|2|1
two silent failures, then a run|silent 1;silent 5;say 0|0|3|2
three silent failures give up|silent 1;silent 5;silent 7|7|3|2
CASES
exit $((failures > 0))
