#!/usr/bin/env bash
# The README's commands on a fresh machine: makes a minimal Debian 12 root
# (debootstrap --variant=minbase bookworm: no compiler, no CMake, no Python),
# copies this checkout into it (its files that git tracks or would track, no
# build folders), and runs there, as root in a chroot, the README's first
# command exactly as README.md writes it (its first ```sh block). Then
# MonsterData.txt and ItemData.txt must be there, and equal the reports this
# machine's build of the same files writes from the same sample image (and
# the sample image must be this build's too). With --second, runs the
# README's second command (its second ```sh block: every test) instead, and
# passes when it does; with --run, a command of one's own (a part of the
# suite, say), the same way.
#
#   bash tests/package/fresh-root.sh [--second | --run COMMAND]
#                                    [--reference BUILD] [--keep]
#
#   --reference BUILD  a build folder of this checkout holding zt8dump and
#                      zt8-sample-rom to compare with (else build-fresh-ref/
#                      is built, the program alone)
#   --keep             leaves the root in place afterwards (its path is shown)
#
# The finished root is kept as a tarball in the cache folder
# (ZT8_FRESH_ROOT_CACHE, /var/cache/zt8dump by default), and so are the
# packages the commands download (put in the root's /var/cache/apt/archives
# before, the new ones taken back after), so that a second run starts in
# seconds; each run unpacks a fresh root of its own, and runs side by side
# share no lock. Needs root and the Debian archive; exits
# 77 (skipped) with a line saying why when it cannot have them. Builds inside
# use CMAKE_BUILD_PARALLEL_LEVEL when set.
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
checkout=$PWD

mode=first
reference=
keep=
run=
while [ $# -gt 0 ]; do
  case $1 in
    --second) mode=second ;;
    --run)
      mode=run
      run=${2:?--run needs a command}
      shift
      ;;
    --reference)
      reference=$(realpath "${2:?--reference needs a folder}")
      shift
      ;;
    --keep) keep=1 ;;
    *)
      echo "usage: $0 [--second | --run COMMAND] [--reference BUILD] [--keep]" >&2
      exit 2
      ;;
  esac
  shift
done

skip() {
  echo "fresh-root: SKIPPED: $*"
  exit 77
}

mirror=http://deb.debian.org/debian
suite=bookworm
[ "$(id -u)" -eq 0 ] || skip "needs root (debootstrap, chroot and mounts)"

# The whole run in a mount namespace of its own: whatever is mounted on the
# root goes with this process, however it ends (the cleanup below unmounts
# it on every exit path all the same).
if [ -z "${ZT8_FRESH_ROOT_NAMESPACE:-}" ]; then
  if ! unshare -m --propagation private true 2>/dev/null; then
    skip "cannot make a mount namespace here (unshare -m)"
  fi
  again=()
  [ -z "$reference" ] || again+=(--reference "$reference")
  [ -z "$keep" ] || again+=(--keep)
  [ "$mode" != second ] || again+=(--second)
  [ "$mode" != run ] || again+=(--run "$run")
  ZT8_FRESH_ROOT_NAMESPACE=1 exec unshare -m --propagation private \
    "$BASH" "$0" "${again[@]}"
fi

# The archive must answer (debootstrap, and the commands' apt-get, need it).
host=${mirror#http://}
host=${host%%/*}
if ! timeout 20 bash -c "exec 3<>/dev/tcp/$host/80" 2>/dev/null; then
  skip "the Debian archive ($host) cannot be reached"
fi

# The commands, as README.md writes them: the lines of its first (second)
# ```sh block.
block=1
[ "$mode" != second ] || block=2
command=$(awk -v want="$block" '
  /^```sh[[:space:]]*$/ { n++; inside = (n == want); next }
  /^```/ { inside = 0; next }
  inside { print }
' README.md)
what="the README's $mode command"
if [ "$mode" = run ]; then
  command=$run
  what="the command"
fi
if [ -z "$command" ]; then
  echo "fresh-root: README.md has no ${mode} \`\`\`sh block" >&2
  exit 1
fi

bash scripts/install-packages.sh debootstrap || exit 1

cache=${ZT8_FRESH_ROOT_CACHE:-/var/cache/zt8dump}
tarball=$cache/$suite-minbase.tar
mkdir -p "$cache/apt-archives" || exit 1

work=$(mktemp -d /var/tmp/zt8-fresh-root.XXXXXX) || exit 1
root=$work/root
mounted=()
cleanup() {
  local status=$? i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" ||
      echo "fresh-root: could not unmount ${mounted[i]}" >&2
  done
  mounted=()
  # The packages downloaded, kept for the next run.
  if [ -d "$root/var/cache/apt/archives" ]; then
    find "$root/var/cache/apt/archives" -maxdepth 1 -name '*.deb' \
      -exec cp -n -t "$cache/apt-archives" {} + 2>/dev/null
  fi
  if [ -n "$keep" ]; then
    echo "fresh-root: the root is kept in $root"
  elif grep -q " $work/" /proc/self/mounts; then
    echo "fresh-root: something is still mounted under $work; left there" >&2
  else
    rm -rf --one-file-system "$work"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

started=$SECONDS

# --- The root: unpacked from the cache, or made and then cached.
if [ -f "$tarball" ]; then
  echo "== unpacking the $suite minbase root ($tarball)"
  mkdir "$root" && tar -xpf "$tarball" -C "$root" || exit 1
else
  echo "== debootstrap --variant=minbase $suite (cached in $tarball after)"
  if ! debootstrap --variant=minbase "$suite" "$root" "$mirror" \
    >"$work/debootstrap.log" 2>&1; then
    tail -n 20 "$work/debootstrap.log"
    skip "debootstrap could not make the root (log above)"
  fi
  if ! tar -cpf "$tarball.$$" -C "$root" . ||
    ! mv "$tarball.$$" "$tarball"; then
    rm -f "$tarball.$$"
    exit 1
  fi
fi
echo "   root ready after $((SECONDS - started)) s"

# --- The checkout, without build folders or anything git ignores (a copy
# that is no git checkout, such as the one in a root of this check, without
# the folders .gitignore names).
dest=/root/zt8dump
mkdir -p "$root$dest" || exit 1
if command -v git >/dev/null && git rev-parse --git-dir >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    tar --null --ignore-failed-read -T - -cf - 2>/dev/null |
    tar -xf - -C "$root$dest" || exit 1
else
  tar --exclude=./build --exclude='./build-*' --exclude=./dist -cf - . |
    tar -xf - -C "$root$dest" || exit 1
fi

# --- What a machine has running: its root a mount of its own (as / is
# everywhere, so that a test can make a mount namespace with its own
# propagation), /proc, /sys, /dev (with its terminals and shared memory),
# name resolution; the downloaded packages kept between runs.
bind() { # SOURCE TARGET [OPTIONS...]
  mount "${@:3}" "$1" "$2" || exit 1
  mounted+=("$2")
}
bind "$root" "$root" --bind
cp -L /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null
mount -t proc proc "$root/proc" || exit 1
mounted+=("$root/proc")
bind /dev "$root/dev" --bind
bind /dev/pts "$root/dev/pts" --bind
bind tmpfs "$root/dev/shm" -t tmpfs -o mode=1777,nosuid,nodev
bind sysfs "$root/sys" -t sysfs -o ro,nosuid,nodev,noexec
# Links to the packages downloaded before (apt never writes into a package
# it has; it may remove one, which removes the link).
find "$cache/apt-archives" -maxdepth 1 -name '*.deb' \
  -exec cp -l -n -t "$root/var/cache/apt/archives" {} + 2>/dev/null ||
  find "$cache/apt-archives" -maxdepth 1 -name '*.deb' \
    -exec cp -n -t "$root/var/cache/apt/archives" {} +

# --- The command, as a user runs it in the checkout: a login's environment,
# no input.
echo "== in a fresh $suite root, $what:"
echo "$command" | sed 's/^/   /'
run_started=$SECONDS
chroot "$root" /usr/bin/env -i HOME=/root USER=root LOGNAME=root \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  ${CMAKE_BUILD_PARALLEL_LEVEL:+CMAKE_BUILD_PARALLEL_LEVEL=$CMAKE_BUILD_PARALLEL_LEVEL} \
  ${CI:+CI=$CI} \
  /bin/bash -c "cd $dest && $command" </dev/null
status=$?
took=$((SECONDS - run_started))
echo "== $what exited with $status after $took s"
if [ "$mode" != first ]; then
  echo "== fresh-root --$mode took $((SECONDS - started)) s in all"
  if [ "$status" -eq 0 ]; then
    echo "fresh-root: 1 passed, 0 failed"
  else
    echo "fresh-root: 0 passed, 1 failed"
  fi
  exit "$((status != 0))"
fi

# --- The reports against this machine's build of the same files.
failed=0
fail() {
  echo "  FAIL: $*"
  failed=1
}
[ "$status" -eq 0 ] || fail "the first command exited with $status"
if [ -z "$reference" ]; then
  reference=$checkout/build-fresh-ref
  echo "== this machine's build of the program ($reference)"
  cmake -S "$checkout" -B "$reference" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DZT8_BUILD_TESTS=OFF -DZT8_BUILD_BENCHMARKS=OFF >/dev/null &&
    cmake --build "$reference" --target zt8dump zt8-sample-rom >/dev/null ||
    { echo "fresh-root: the reference build failed" >&2; exit 1; }
fi
mkdir "$work/ref"
"$reference/zt8-sample-rom" "$work/ref/sample.smc" >/dev/null ||
  fail "$reference/zt8-sample-rom failed"
cmp -s "$work/ref/sample.smc" "$root$dest/sample.smc" ||
  fail "sample.smc differs from this machine's build's sample (or is missing)"
(cd "$work/ref" && "$reference/zt8dump" "$root$dest/sample.smc" >/dev/null) ||
  fail "$reference/zt8dump failed on the fresh root's sample.smc"
for report in MonsterData.txt ItemData.txt; do
  if [ ! -f "$root$dest/$report" ]; then
    fail "no $report in the checkout after the first command"
  elif ! cmp -s "$root$dest/$report" "$work/ref/$report"; then
    fail "$report differs from this machine's build's"
  fi
done
echo "== fresh-root took $((SECONDS - started)) s in all (the command $took s)"
if ((failed)); then
  echo "fresh-root: 0 passed, 1 failed"
  exit 1
fi
echo "fresh-root: 1 passed, 0 failed"
