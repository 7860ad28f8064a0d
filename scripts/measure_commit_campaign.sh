#!/usr/bin/env bash
# The full kill campaign: three writer processes increment one counter in batches through a
# relay that cuts lines mid-commit, while korvaline-server is killed with SIGKILL and restarted
# 60 times (KORVALINE_CAMPAIGN_KILLS overrides). Prints the acknowledged batches that were lost,
# the batches applied twice and those told "not saved" that had landed; all three must be 0.
#
# Then the campaign of cut function calls, on a server on SQLite and on one on PostgreSQL: three
# computers create offers at once for 300 rounds (KORVALINE_CAMPAIGN_CALL_ROUNDS overrides, three
# calls a round), every other round with a line cut before the server hears a call or before its
# answer arrives. Prints the offers stored twice, the acknowledged offers lost and the users told
# "permission-denied"; all three must be 0. With --postgres-restarts N the PostgreSQL server is
# also crashed and started again every N rounds (a server that outlives its database's restart
# and answers "unavailable" meanwhile is needed for that).
#
# The same cases run with three kills and twelve rounds in the suite.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${KORVALINE_BUILD_DIR:-$root/build}"
postgres_restarts=0
while [ $# -gt 0 ]; do
  case "$1" in
    --postgres-restarts) postgres_restarts="$2"; shift 2 ;;
    *) echo "usage: $0 [--postgres-restarts N]" >&2; exit 2 ;;
  esac
done
ninja -C "$build" backend_tests offers_backend_tests cloud_store_writer korvaline-server >/dev/null
export KORVALINE_CAMPAIGN_KILLS="${KORVALINE_CAMPAIGN_KILLS:-60}"
QT_QPA_PLATFORM=offscreen "$build/tests/backend_tests" \
  --gtest_filter='*KilledAndCutServersLoseNoAcknowledgedCommitAndApplyNoneTwice*' | grep -E '^campaign:|^\[  (PASSED|FAILED) '
export KORVALINE_CAMPAIGN_CALL_ROUNDS="${KORVALINE_CAMPAIGN_CALL_ROUNDS:-300}"
export KORVALINE_CAMPAIGN_POSTGRES_RESTARTS="$postgres_restarts"
QT_QPA_PLATFORM=offscreen "$build/tests/offers_backend_tests" \
  --gtest_filter='*CutCallsStoreEveryOfferOnceAndRefuseNobody*' | grep -E '^campaign-calls:|^\[  (PASSED|FAILED) '
