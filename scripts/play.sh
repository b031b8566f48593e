#!/usr/bin/env bash
# Builds the game with its Resources folder and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" "$root/build/game" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTHISTLEWICK_TESTS=OFF -DTHISTLEWICK_BENCH=OFF
exec "$root/build/game/bin/Thistlewick" "$@"
