#!/usr/bin/env bash
# Runs the backend and real-window tests (build/<dir>/cantora_linux_tests) headless: a private HOME, an
# Xvfb display, a session bus, an unlocked keyring and a compositing manager.
# Usage: host/tests/run-linux-tests.sh BUILD_DIR [gtest arguments...]
set -euo pipefail
build_dir=$(cd "${1:?usage: run-linux-tests.sh BUILD_DIR [gtest args]}" && pwd)
shift
binary="$build_dir/cantora_linux_tests"
[[ -x "$binary" ]] || { echo "missing $binary: build the host first" >&2; exit 2; }

work=$(mktemp -d /tmp/cantora-linux-tests.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/runtime" "$work/artifacts"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" CANTORA_ARTIFACTS_DIR="${CANTORA_ARTIFACTS_DIR:-$work/artifacts}"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
export NO_AT_BRIDGE=1 LIBGL_ALWAYS_SOFTWARE=1

cat > "$work/inner.sh" <<'INNER'
set -euo pipefail
eval "$(printf %s pass | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
eval "$(gnome-keyring-daemon --start --components=secrets 2>/dev/null)" || true
xcompmgr >/dev/null 2>&1 &
compositor=$!
status=0
"$@" || status=$?
kill "$compositor" 2>/dev/null || true
exit "$status"
INNER

xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- bash "$work/inner.sh" "$binary" "$@"
