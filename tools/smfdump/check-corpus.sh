#!/bin/sh
# Runs smfdump over every file of the corpus: each must be reported, loaded
# or refused, and the tool must end normally (0 or 1), never crash.
# The corpus is ORV_CORPUS_DIR when set, else the folder the build was configured with.
tool=$1
corpus=${ORV_CORPUS_DIR:-$2}
list=$(mktemp)
out=$(mktemp)
trap 'rm -f "$list" "$out"' EXIT
[ -d "$corpus" ] && find "$corpus" -type f | sort > "$list"
count=$(wc -l < "$list")
if [ "$count" -eq 0 ]; then
  echo "no corpus files at $corpus: skipped"
  exit 77
fi
set --
while IFS= read -r file; do set -- "$@" "$file"; done < "$list"
"$tool" "$@" > "$out"
status=$?
reported=$(grep -c '^file ' "$out")
results=$(grep -c '^result ' "$out")
echo "smfdump: $count files, $reported reported, $results results, exit $status"
grep '^result refused' "$out" | sort | uniq -c
[ "$status" -le 1 ] && [ "$reported" -eq "$count" ] && [ "$results" -eq "$count" ]
