#!/usr/bin/env bash
# Installs the Debian packages named that are missing, with apt-get (through
# sudo when not run as root); the one installer of the project's scripts.
# Works on Debian 12 and Ubuntu 24.04.
#
#   scripts/install-packages.sh [--with-recommends] PACKAGE...
#
# Without --with-recommends a package comes without the packages Debian
# merely recommends (Wine and Chromium want theirs: fonts and libraries).
# The package lists are refreshed only when an install needs it. When
# another package manager holds apt's or dpkg's lock, this says which
# process holds it and waits for it (ZT8_APT_LOCK_TIMEOUT seconds, 600 by
# default) before giving up.
set -euo pipefail

recommends=(--no-install-recommends)
if [ "${1:-}" = --with-recommends ]; then
  recommends=()
  shift
fi
missing=()
for package in "$@"; do
  # Installed means dpkg's "install ok installed", not a package removed
  # with its configuration left behind.
  status=$(dpkg-query -W -f '${Status}' "$package" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "install-packages.sh: ${missing[*]} must be installed, which needs" \
      "root: run this as root (or install sudo)" >&2
    exit 1
  fi
  sudo=(sudo)
fi

timeout=${ZT8_APT_LOCK_TIMEOUT:-600}
locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock
  /var/cache/apt/archives/lock)

# The processes of this system (the same root folder) that have one of
# apt's or dpkg's lock files open, as "PID (command line)", one a line;
# nothing when /proc cannot tell (a process of another user, without root).
lock_holders() {
  local fd target pid
  for fd in /proc/[0-9]*/fd/*; do
    target=$(readlink "$fd" 2>/dev/null) || continue
    case " ${locks[*]} " in
      *" $target "*)
        pid=${fd#/proc/}
        pid=${pid%%/*}
        [ "$pid" != $$ ] || continue
        [ "/proc/$pid/root/" -ef / ] || continue
        echo "$pid ($(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null))"
        ;;
    esac
  done | sort -u
}

holders=$(lock_holders)
if [ -n "$holders" ]; then
  echo "== apt's lock is held by:" >&2
  echo "$holders" | sed 's/^/   /' >&2
  echo "   waiting for it (at most $timeout s) before installing" >&2
fi

apt_get() {
  local status=0
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q \
    -o DPkg::Lock::Timeout="$timeout" "$@" </dev/null || status=$?
  if [ "$status" -ne 0 ]; then
    holders=$(lock_holders)
    if [ -n "$holders" ]; then
      echo "install-packages.sh: apt-get $1 failed; apt's lock is still" \
        "held by:" >&2
      echo "$holders" | sed 's/^/   /' >&2
    fi
  fi
  return "$status"
}

echo "== installing ${missing[*]}"
if ! apt_get install -y "${recommends[@]}" "${missing[@]}"; then
  # Package lists absent (a fresh system) or out of date: refresh, then
  # install again.
  apt_get update
  apt_get install -y "${recommends[@]}" "${missing[@]}"
fi
