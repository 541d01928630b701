# Sourced by the scripts that run zt8dump.exe under Wine: a private X
# display and a fresh Wine prefix, both under the caller's scratch folder
# $tmp (WINEPREFIX must already point into it). The caller's cleanup ends
# them: `kill "$xvfb_pid"` and `wineserver -k`.
# shellcheck shell=bash disable=SC2154,SC2034  # tmp and xvfb_pid are the caller's

# Starts Xvfb on a free display (it writes the display's number to fd 3),
# exports DISPLAY and sets xvfb_pid; exits when it does not start.
start_display() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp \
    3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local deadline=$((SECONDS + 10))
  while [ ! -s "$tmp/display" ] && ((SECONDS < deadline)); do sleep 0.1; done
  if [ ! -s "$tmp/display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$tmp/xvfb.log" >&2
    exit 1
  fi
  DISPLAY=":$(head -n 1 "$tmp/display")"
  export DISPLAY
}

# Makes the prefix once, before any program runs in it (several Wine
# processes racing to make it fail); exits when it cannot.
make_prefix() {
  timeout 120 wineboot -i >"$tmp/wineboot.log" 2>&1
  timeout 60 wineserver -w
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "could not create the Wine prefix:" >&2
    cat "$tmp/wineboot.log" >&2
    exit 1
  fi
}
