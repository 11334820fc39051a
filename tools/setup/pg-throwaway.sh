#!/usr/bin/env bash
# Runs a command inside a throw-away PostgreSQL 15 cluster: a fresh data folder in a
# private temporary directory, a free port on 127.0.0.1, a random superuser password.
# The command sees PGHOST, PGPORT, PGUSER, PGPASSWORD and PGDATABASE; the cluster is
# stopped and removed when the command ends, however it ends. Several runs may go on
# at the same time without touching each other or the machine's own clusters.
set -euo pipefail
bindir=$(ls -d /usr/lib/postgresql/15/bin 2>/dev/null || true)
[[ -x "$bindir/initdb" ]] || { echo "pg-throwaway: PostgreSQL 15 server binaries not found" >&2; exit 2; }

workdir=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-pg.XXXXXX")
chmod 0755 "$workdir"
as_owner=()
if [[ $(id -u) -eq 0 ]]; then
    chown postgres: "$workdir"
    as_owner=(runuser -u postgres --)
fi

cleanup() {
    "${as_owner[@]}" "$bindir/pg_ctl" -D "$workdir/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$workdir"
}
trap cleanup EXIT INT TERM

password=$(head -c 18 /dev/urandom | od -An -tx1 | tr -d ' \n')
printf '%s\n' "$password" > "$workdir/pw"
[[ ${#as_owner[@]} -eq 0 ]] || chown postgres: "$workdir/pw"
"${as_owner[@]}" "$bindir/initdb" -D "$workdir/data" -U postgres -A scram-sha-256 \
    --pwfile="$workdir/pw" -E UTF8 --locale=C.UTF-8 >/dev/null
rm -f "$workdir/pw"

started=0
for _ in $(seq 1 20); do
    port=$((20000 + RANDOM % 30000))
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && continue
    if "${as_owner[@]}" "$bindir/pg_ctl" -D "$workdir/data" -l "$workdir/server.log" -w -t 60 \
        -o "-p $port -k $workdir -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=300" \
        start >/dev/null; then
        started=1
        break
    fi
done
if [[ $started -ne 1 ]]; then
    echo "pg-throwaway: the cluster did not start:" >&2
    cat "$workdir/server.log" >&2 || true
    exit 2
fi

export PGHOST=127.0.0.1 PGPORT=$port PGUSER=postgres PGPASSWORD=$password PGDATABASE=postgres
set +e
"$@"
status=$?
set -e
exit $status
