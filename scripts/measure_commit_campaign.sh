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
# "permission-denied"; all three must be 0.
#
# With --postgres-restarts the server runs on PostgreSQL and PostgreSQL is restarted instead of
# the kills, 60 times (the same variable overrides); it also prints the writers told
# "permission-denied" and "unauthenticated", which must be 0 as well. The call campaign then also
# restarts PostgreSQL every 50 rounds (KORVALINE_CAMPAIGN_POSTGRES_RESTARTS overrides).
#
# The same cases run with three kills or restarts and twelve rounds in the suite.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${KORVALINE_BUILD_DIR:-$root/build}"
filter='*KilledAndCutServersLoseNoAcknowledgedCommitAndApplyNoneTwice*'
call_restarts=0
if [[ "${1:-}" == "--postgres-restarts" ]]; then
  filter='*PostgresRestartsUnderTheCommitCampaignRefuseNobodyAndLoseNothing*'
  call_restarts="${KORVALINE_CAMPAIGN_POSTGRES_RESTARTS:-50}"
elif [[ $# -gt 0 ]]; then
  echo "usage: $0 [--postgres-restarts]" >&2
  exit 2
fi
ninja -C "$build" backend_tests offers_backend_tests cloud_store_writer korvaline-server korvaline-scratch-server >/dev/null
export KORVALINE_CAMPAIGN_KILLS="${KORVALINE_CAMPAIGN_KILLS:-60}"
QT_QPA_PLATFORM=offscreen "$build/tests/backend_tests" \
  --gtest_filter="$filter" | grep -E '^campaign:|^\[  (PASSED|FAILED) '
export KORVALINE_CAMPAIGN_CALL_ROUNDS="${KORVALINE_CAMPAIGN_CALL_ROUNDS:-300}"
export KORVALINE_CAMPAIGN_POSTGRES_RESTARTS="$call_restarts"
QT_QPA_PLATFORM=offscreen "$build/tests/offers_backend_tests" \
  --gtest_filter='*CutCallsStoreEveryOfferOnceAndRefuseNobody*' | grep -E '^campaign-calls:|^\[  (PASSED|FAILED) '
