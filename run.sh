#!/usr/bin/env bash
# Installs what is missing, builds KestrelDesk and starts it in the local run mode on a
# SQLite database of its own working folder. The first run prepares that folder (a fresh
# database UserData.dll, the query catalogue ClientCtrl.dll, UserCtrl.dll) and gives the
# administrator "系统管理员" a generated password, printed once. Later runs reuse the
# folder and its data; KestrelDesk brings a database made by an earlier build up to date at
# its start (keeping a copy of the old one beside it).
#
#   ./run.sh                    prepare (first time) and start
#   ./run.sh --reset-password   give "系统管理员" a new generated password, then start
#
# KESTREL_DESK_DIR chooses the working folder (default ~/.local/share/kestrel/desk),
# KESTREL_BUILD_DIR the build folder (default ./build).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
root=$(pwd)

reset_password=0
desk_args=()
for arg in "$@"; do
    case "$arg" in
        --reset-password) reset_password=1 ;;
        -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) desk_args+=("$arg") ;;
    esac
done

tools/setup/install-deps.sh
build=${KESTREL_BUILD_DIR:-build}
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target KestrelDesk kestrel-admin kestrel_catalogue

admin="$root/$build/tools/admin/kestrel-admin"
desk="$root/$build/apps/kestreldesk/KestrelDesk"
work=${KESTREL_DESK_DIR:-$HOME/.local/share/kestrel/desk}

new_password() {
    # 16 letters and digits from the kernel's random source (no pipe is cut short,
    # which pipefail would count as a failure).
    local text
    text=$(head -c 64 /dev/urandom | base64 -w0 | LC_ALL=C tr -dc 'A-Za-z0-9')
    echo "${text:0:16}"
}

set_admin_password() {
    local database=$1 password
    password=$(new_password)
    KESTREL_USER_PASSWORD="$password" "$admin" set-password --sqlite "$database" \
        --user 系统管理员 --password-env KESTREL_USER_PASSWORD >/dev/null
    echo
    echo "  Login: 系统管理员 (department 系统维护部)"
    echo "  Password: $password"
    echo "  It is shown only this once; ./run.sh --reset-password gives a new one."
    echo
}

if [[ ! -f "$work/UserData.dll" ]]; then
    echo "Preparing the working folder $work"
    mkdir -p "$work"
    chmod 700 "$work"
    # Made aside and moved in at the end, so that a failed first run leaves no half folder.
    fresh=$(mktemp -d "$work/.prepare.XXXXXX")
    trap 'rm -rf "$fresh"' EXIT
    "$admin" create-sqlite "$fresh/UserData.dll" >/dev/null
    if [[ ! -f "$work/UserCtrl.dll" ]]; then
        printf '[LoginForm]\nUIType=1\nUserName=系统管理员\nDepartmentName=系统维护部\n' \
            >"$fresh/UserCtrl.dll"
    fi
    set_admin_password "$fresh/UserData.dll"
    [[ -f "$fresh/UserCtrl.dll" ]] && mv "$fresh/UserCtrl.dll" "$work/UserCtrl.dll"
    mv "$fresh/UserData.dll" "$work/UserData.dll"
    rm -rf "$fresh"
    trap - EXIT
elif [[ $reset_password -eq 1 ]]; then
    set_admin_password "$work/UserData.dll"
fi
# The catalogue belongs to the build: the current one each time. A ConfigClient.ini or
# Configserver.ini left in the folder does not matter, the catalogue with UserData.dll
# selects the local run mode on the SQLite file.
cp "$root/$build/ClientCtrl.dll" "$work/ClientCtrl.dll"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "KestrelDesk needs a graphical session (DISPLAY is not set)." >&2
    exit 1
fi
exec "$desk" --dir "$work" "${desk_args[@]}"
