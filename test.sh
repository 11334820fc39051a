#!/usr/bin/env bash
# Installs what is missing, builds Kestrel and runs every test (CTest), the
# PostgreSQL ones inside a throw-away cluster on a free loopback port.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
tools/setup/install-deps.sh
build=${KESTREL_BUILD_DIR:-build}
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# Paths below the checkout are hashed relative to it, so a fresh clone in another folder
# reuses what an earlier build of any clone left in the compiler cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"
export QT_QPA_PLATFORM=offscreen
tools/setup/pg-throwaway.sh ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
