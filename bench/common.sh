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

# Writes OUT, the item export IN with every item's price moved by one (229
# edited rows), as a user's edits of a table would be.
edit_every_price() {  # IN OUT
  python3 - "$1" "$2" <<'PY'
import csv, sys
rows = list(csv.reader(open(sys.argv[1], encoding="utf-8-sig")))
price = rows[0].index("price")
for row in rows[1:]:
    value = int(row[price])
    row[price] = str(value + 1 if value < 65535 else value - 1)
with open(sys.argv[2], "w", encoding="utf-8-sig", newline="") as f:
    csv.writer(f).writerows(rows)
PY
}
