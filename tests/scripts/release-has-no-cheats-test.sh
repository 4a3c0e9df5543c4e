#!/usr/bin/env bash
# A build without the developer tools (the release preset, TARN_DEVTOOLS off) compiles no
# cheat: configures it in a scratch folder (no build) and reads its compile database.
# Of game/devtools/ only the hidden menu's start-up part and the kit's canvas maker may be
# compiled; the quest debug buttons and the quest test panel not at all.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/release-no-cheats.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

(cd "$root" && cmake --preset release -B "$scratch" -DTARN_BENCH=OFF >"$scratch.log" 2>&1) || {
  cat "$scratch.log" >&2
  rm -f "$scratch.log"
  echo "FAIL: the release preset does not configure" >&2
  exit 1
}
rm -f "$scratch.log"

failures=0
grep -q '^#define TARN_DEVTOOLS 0$' "$scratch/include_roots/game/TarnDevtoolsBuild.h" || {
  echo "FAIL: the release preset is a developer build" >&2
  failures=$((failures + 1))
}
compiled="$(grep -o '"file": *"[^"]*"' "$scratch/compile_commands.json" | sed 's/.*"file": *"//; s/"$//')"
kept="game/devtools/menu/HiddenMenuInitialize.cpp game/devtools/kit/CanvasConstructorCanvas.cpp"
while IFS= read -r file; do
  rel="${file#"$root"/}"
  case "$rel" in
    game/devtools/*)
      [[ " $kept " == *" $rel "* ]] || { echo "FAIL: the release build compiles $rel" >&2; failures=$((failures + 1)); } ;;
    game/quests/ui/QuestDebugButtons.cpp | game/quests/ui/DailyQuestModelTest.cpp)
      echo "FAIL: the release build compiles $rel" >&2
      failures=$((failures + 1)) ;;
  esac
done <<<"$compiled"
for file in $kept; do
  grep -qF "$root/$file" <<<"$compiled" || { echo "FAIL: the release build leaves out $file" >&2; failures=$((failures + 1)); }
done
if ((failures > 0)); then exit 1; fi
echo "release build: no cheat compiled"
