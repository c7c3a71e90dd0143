#!/usr/bin/env bash
# Runs a fuzz target for a bounded time from the given seed files (a minute on one input is
# a hang):
# run_fuzz.sh FUZZER SECONDS SEED...
set -euo pipefail
fuzzer=$1
seconds=$2
shift 2
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
for seed in "$@"; do
  [ -f "$seed" ] && cp "$seed" "$corpus/"
done
cd "$corpus"
"$fuzzer" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -max_len=65536 \
  -print_final_stats=1 "$corpus" 2>&1 | tail -n 20
exit "${PIPESTATUS[0]}"
