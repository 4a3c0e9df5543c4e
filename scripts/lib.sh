# Shared by the scripts in this folder; source it, do not run it.
# shellcheck shell=bash

# The repository root, whatever the caller's working directory.
TARN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Where the presets' build folders live. The presets put them in build/<preset>;
# a different root (TARN_BUILD_ROOT=/tmp/x) lets two checkouts or two people
# build side by side without sharing object files.
TARN_BUILD_ROOT="${TARN_BUILD_ROOT:-$TARN_ROOT/build}"
TARN_JOBS="${TARN_JOBS:-$(nproc)}"

# ccache: hash paths relative to the checkout, not the checkout's own path, so a
# fresh clone elsewhere (CI's) reuses the objects an earlier build compiled. The
# cache itself stays where ccache keeps it, outside the checkout (CCACHE_DIR, else
# ccache's own default, ~/.cache/ccache): CI keeps that folder between runs.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$TARN_ROOT}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"

tarn_note() { printf '%s: %s\n' "${0##*/}" "$*" >&2; }
tarn_die() {
  tarn_note "$*"
  exit 1
}

# The build folder of a preset.
tarn_build_dir() { printf '%s/%s\n' "$TARN_BUILD_ROOT" "$1"; }

# Configures a preset when its build folder has never been configured; after
# that, ninja re-runs CMake by itself whenever a CMakeLists.txt changes.
tarn_configure() {
  local preset=$1 dir
  dir="$(tarn_build_dir "$preset")"
  if [[ -f "$dir/build.ninja" && -f "$dir/CMakeCache.txt" ]]; then
    return 0
  fi
  (cd "$TARN_ROOT" && cmake --preset "$preset" -B "$dir")
}

# A duration in seconds as people read it: 42s, 3m07s, 1h02m.
tarn_duration() {
  local s=$1
  if ((s < 60)); then
    printf '%ds' "$s"
  elif ((s < 3600)); then
    printf '%dm%02ds' $((s / 60)) $((s % 60))
  else
    printf '%dh%02dm' $((s / 3600)) $((s % 3600 / 60))
  fi
}

# "1 file", "3 files": a count with its noun.
tarn_count() { # n, noun
  if (($1 == 1)); then printf '1 %s' "$2"; else printf '%d %ss' "$1" "$2"; fi
}
