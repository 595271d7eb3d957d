#!/usr/bin/env bash
# Runs one test executable in a fresh temporary home: documents, settings and
# Firebird lock folder all live there and vanish afterwards.
set -u
home=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-test.XXXXXX")
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/Documents" "$home/.config" "$home/fblock"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DOCUMENTS_DIR="$home/Documents"
export FIREBIRD_LOCK="$home/fblock" XDG_RUNTIME_DIR="$home"
# The new-database template is a pure function of the schema: share it between runs.
export XDG_CACHE_HOME="${QUORVEL_TEST_CACHE:-$home/.cache}"
chmod 700 "$home"
# A crash fails the test at once instead of hanging in the stack dumper.
export QTEST_DISABLE_STACK_DUMP=1
"$@"
