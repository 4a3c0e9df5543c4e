#!/usr/bin/env bash
# scripts/check-deps on small trees made here: one that passes, then one change each
# that must fail, naming the file and line that makes it fail.
set -euo pipefail
check="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/check-deps"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/check-deps-test.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
failures=0

# A tree of three layers: game/core/boot and game/remote/fetch both use game/base.
make_tree() { # dir
  local d=$1
  mkdir -p "$d/engine/core" "$d/platform/net" "$d/game/base" "$d/game/core/boot" "$d/game/remote/fetch" "$d/scripts"
  printf '#pragma once\n' >"$d/engine/core/Object.h"
  printf '#pragma once\n#include "engine/core/Object.h"\n' >"$d/platform/net/Client.h"
  printf '#pragma once\n#include "engine/core/Object.h"\n' >"$d/game/base/IService.h"
  printf '#pragma once\n#include "game/base/IService.h"\n' >"$d/game/core/boot/Boot.h"
  printf '#include "game/core/boot/Boot.h"\n#include "game/remote/fetch/Fetch.h"\n' >"$d/game/core/boot/Boot.cpp"
  printf '#pragma once\n#include "platform/net/Client.h"\n#include "game/base/IService.h"\n' >"$d/game/remote/fetch/Fetch.h"
  cat >"$d/scripts/deps-allowed.txt" <<'LIST'
[headers]
game/core/boot -> game/base
game/remote/fetch -> game/base
[sources]
game/core/boot -> game/remote/fetch  # the boot starts the fetch
LIST
}

expect() { # name, want (pass or the text the failure must name), tree
  local name=$1 want=$2 tree=$3 out rc=0
  out="$("$check" --root "$tree" 2>&1)" || rc=$?
  if [[ "$want" == pass ]]; then
    if ((rc != 0)); then
      printf 'FAIL %s: expected a pass, got:\n%s\n' "$name" "$out"
      failures=$((failures + 1))
      return
    fi
  elif ((rc == 0)) || ! grep -qF -- "$want" <<<"$out"; then
    printf 'FAIL %s: expected a failure naming "%s", got (exit %d):\n%s\n' "$name" "$want" "$rc" "$out"
    failures=$((failures + 1))
    return
  fi
  printf 'ok   %s\n' "$name"
}

make_tree "$scratch/clean"
expect "the tree as allowed passes" pass "$scratch/clean"

make_tree "$scratch/upward"
printf '#pragma once\n#include "engine/core/Object.h"\n#include "platform/net/Client.h"\n' >"$scratch/upward/engine/core/Object.h"
expect "engine including platform fails" "engine/core/Object.h:3:" "$scratch/upward"

make_tree "$scratch/game-from-platform"
printf '#pragma once\n#include "game/base/IService.h"\n' >>"$scratch/game-from-platform/platform/net/Client.h"
expect "platform including game fails" "platform/net/Client.h:4:" "$scratch/game-from-platform"

# The acceptance case: a header of game/core includes a header of game/remote. The
# edge exists for sources only, so the header's include is new.
make_tree "$scratch/new-edge"
printf '#include "game/remote/fetch/Fetch.h"\n' >>"$scratch/new-edge/game/core/boot/Boot.h"
expect "a new header edge fails" "game/core/boot/Boot.h:3: new header edge game/core/boot -> game/remote/fetch" \
  "$scratch/new-edge"

make_tree "$scratch/new-source-edge"
printf '#include "game/core/boot/Boot.h"\n' >"$scratch/new-source-edge/game/remote/fetch/Fetch.cpp"
expect "a new source edge fails" "game/remote/fetch/Fetch.cpp:1: new edge game/remote/fetch -> game/core/boot" \
  "$scratch/new-source-edge"

# Both header edges allowed, so only the cycle between the subsystems is wrong.
make_tree "$scratch/cycle"
printf '#include "game/remote/fetch/Fetch.h"\n' >>"$scratch/cycle/game/core/boot/Boot.h"
printf '#include "game/core/boot/Boot.h"\n' >>"$scratch/cycle/game/remote/fetch/Fetch.h"
printf '[headers]\ngame/core/boot -> game/remote/fetch\ngame/remote/fetch -> game/core/boot\n' \
  >>"$scratch/cycle/scripts/deps-allowed.txt"
expect "a header cycle fails" "header cycle between game/core, game/remote" "$scratch/cycle"
expect "the cycle names its includes" "game/remote/fetch/Fetch.h:4: game/remote -> game/core" "$scratch/cycle"

if ((failures > 0)); then
  printf '%d check-deps cases failed\n' "$failures"
  exit 1
fi
printf 'all check-deps cases passed\n'
