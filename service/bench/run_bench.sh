#!/usr/bin/env bash
# halvex-service benchmarks: REST settings reads with a valid JWT under load (wrk, keep-alive,
# 2 threads x 50 connections, 10 s; goal >= 3,000 req/s), next to a baseline of a routed request that
# touches neither JWT nor database, the time of one password hash, the analyst's accuracy on the question
# set (goal: no wrong figure, at least 95% answered) and on the blind set (goal: no wrong figure, at least
# 90% correct), and its time to an answer over a kept file of 100,000 and 1,000,000 rows next to the
# same figure by hand-written SQLite on the same table (goals: <= 300 ms at 100,000 rows, ratio <= 2),
# a whole file's import through the datasets API against SQLite's bulk insert (goal: ratio <= 3; with
# the service's peak memory and another request's latency meanwhile), one knowledge search over 100
# documents of 1 MiB against scanning their text,
# answers over hostile sources (answer_bounds_bench.py), the peak memory of one 8 MiB integration response
# of several shapes (goal <= 50 MB above idle) and another user's latency while one floods or stalls the
# service.
# Usage: run_bench.sh <service build folder>; BENCH_SIZE=small runs everything once, briefly.
set -euo pipefail
build_dir="$1"
repo="$(cd "$(dirname "$0")/../.." && pwd)"
deploy="$repo/deploy/local.env"
project="$(sed -n 's/^APPWRITE_PROJECT_ID=//p' "$deploy")"
work="$(mktemp -d)"

"$build_dir/halvex-service" --port 0 --data "$work/data" --deploy "$deploy" --open-sign-ups > "$work/service.log" 2>&1 &
service_pid=$!
trap 'kill "$service_pid" 2>/dev/null; wait "$service_pid" 2>/dev/null; rm -rf "$work"' EXIT
until grep -q 'listening on' "$work/service.log"; do
  kill -0 "$service_pid" 2>/dev/null || { cat "$work/service.log"; exit 1; }
  sleep 0.1
done
base="http://127.0.0.1:$(sed -n 's/.*listening on http:\/\/127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/service.log")"

json=(-H 'Content-Type: application/json' -H "X-Appwrite-Project: $project")
user_id="$(curl -fsS "${json[@]}" -d '{"userId":"unique()","email":"bench@example.test","password":"bench password"}' \
  "$base/v1/account" | sed -E 's/.*"\$id":"([^"]+)".*/\1/')"
fallback="$(curl -fsS -o /dev/null -D - "${json[@]}" -d '{"email":"bench@example.test","password":"bench password"}' \
  "$base/v1/account/sessions/email" | sed -n 's/^[Xx]-[Ff]allback-[Cc]ookies: //p' | tr -d '\r')"
jwt="$(curl -fsS "${json[@]}" -H "X-Fallback-Cookies: $fallback" -d '{}' "$base/v1/account/jwts" | sed -E 's/.*"jwt":"([^"]+)".*/\1/')"
for key in agent_preferences notification_preferences integrations_config agent_reports; do
  curl -fsS -o /dev/null "${json[@]}" -H "X-Appwrite-JWT: $jwt" \
    -d "{\"userId\":\"$user_id\",\"settingKey\":\"$key\",\"settingValue\":{\"example\":true}}" "$base/api/settings"
done

wrk_seconds=10
benchmark_flags=(--benchmark_format=console)
if [ "${BENCH_SIZE:-}" = small ]; then
  wrk_seconds=1
  benchmark_flags+=(--benchmark_min_time=0.01)
fi

# Prints "<req/s> <p99>" of one wrk run.
measure() {
  wrk -t2 -c50 -d${wrk_seconds}s --latency "$@" > "$work/wrk.txt"
  printf '%s %s\n' "$(awk '/Requests\/sec/ {print $2}' "$work/wrk.txt")" "$(awk '$1 == "99%" {print $2}' "$work/wrk.txt")"
}

read -r baseline_rps baseline_p99 < <(measure "$base/api/reports")
read -r settings_rps settings_p99 < <(measure -H "X-Appwrite-JWT: $jwt" "$base/api/settings?userId=$user_id&settingKey=agent_preferences&limit=1")

echo "halvex-service benchmark (wrk, keep-alive, 2 threads x 50 connections, $wrk_seconds s each)"
printf '  baseline  GET /api/reports (routing only)        %10s req/s   p99 %s\n' "$baseline_rps" "$baseline_p99"
printf '  settings  GET /api/settings?... with a JWT       %10s req/s   p99 %s\n' "$settings_rps" "$settings_p99"
awk -v s="$settings_rps" -v b="$baseline_rps" 'BEGIN {
  printf "  settings / baseline throughput: %.2f\n", s / b
  printf "  goal >= 3000 req/s for settings reads: %s\n", (s >= 3000 ? "met" : "NOT met")
}'
echo
"$build_dir/bench/password_hash_bench" "${benchmark_flags[@]}" 2>/dev/null | grep -E '^(Benchmark|BM_|-)'

echo
echo "analyst: question set (correct / wrong / asked back)"
"$build_dir/tests/service_tests" --gtest_filter='AnalystQuestionSetTest.*' 2>/dev/null | grep -E '^(question set|asked back)' | sed 's/^/  /'
echo "analyst: blind question set, nine datasets of other domains, by round and in all (goal: no wrong figure, at least 90% correct)"
HALVEX_BLIND_REPORT_ONLY=1 "$build_dir/tests/service_tests" --gtest_filter='BlindQuestionSetTest.*' 2>/dev/null | grep -E '^blind set( round [0-9]+)?: [0-9]' | sed 's/^/  /'
echo "analyst: time to the answer over a kept file, next to a hand-written SQLite query on the same table (goals: ratio <= 2; <= 300 ms at 100,000 rows; the first token follows at once)"
"$build_dir/bench/analyst_bench" | sed 's/^/  /'
echo "analyst: time to the answer over 50,000 integration records, read from their documents against kept as tables (goal: >= 5x faster while current)"
"$build_dir/bench/record_tables_bench" | sed 's/^/  /'
echo "dataset import: 1,000,000 x 12 rows through the datasets API against SQLite's own bulk insert (goal: ratio <= 3)"
"$build_dir/bench/dataset_import_bench"
echo "word knowledge: opening WordNet's files once per process, and one word linked by meaning against comparing as spelt"
"$build_dir/bench/lexicon_bench" "${benchmark_flags[@]}" --benchmark_counters_tabular=true 2>/dev/null | grep -E '^(Benchmark|BM_|-)'
echo "knowledge search over 100 documents of 1 MiB: full-text index against scanning every document's text"
"$build_dir/bench/knowledge_search_bench" "${benchmark_flags[@]}" 2>/dev/null | grep -E '^(Benchmark|BM_|-)'
echo
python3 "$repo/service/bench/answer_bounds_bench.py" "$build_dir/halvex-service" "$deploy"
echo
"$build_dir/bench/service_load_bench"
