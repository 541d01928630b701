# What the benchmark scripts share; sourced by them from the project's root.

# Builds TARGET... in BUILD unless every FILE exists already: in the default
# preset's folder through the preset, elsewhere as a Release build of its
# own. A build that is there is timed as it is, not rebuilt.
build_if_missing() {  # BUILD TARGET... -- FILE...
  local build=$1
  shift
  local targets=()
  while [ "$1" != -- ]; do
    targets+=("$1")
    shift
  done
  shift
  local file
  for file in "$@"; do
    [ -x "$file" ] && continue
    if [ "$build" = "$(realpath -m build)" ]; then
      cmake --preset default >/dev/null
    else
      cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    fi
    cmake --build "$build" --target "${targets[@]}" >/dev/null
    return
  done
}

# Drops files from the page cache, so that they are read back as files from
# the disk are.
drop_from_cache() {  # FILE...
  python3 - "$@" <<'PY'
import os, sys
for path in sys.argv[1:]:
    fd = os.open(path, os.O_RDONLY)
    os.fsync(fd)
    os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
    os.close(fd)
PY
}
