#!/bin/sh
# Runs smfdump over every file of the corpus: each must be reported, loaded
# or refused, and the tool must end normally (0 or 1), never crash.
tool=$1
corpus=$2
if [ ! -d "$corpus" ]; then
  echo "corpus not found at $corpus: skipped"
  exit 77
fi
list=$(mktemp)
out=$(mktemp)
trap 'rm -f "$list" "$out"' EXIT
find "$corpus" -type f | sort > "$list"
count=$(wc -l < "$list")
set --
while IFS= read -r file; do set -- "$@" "$file"; done < "$list"
"$tool" "$@" > "$out"
status=$?
reported=$(grep -c '^file ' "$out")
results=$(grep -c '^result ' "$out")
echo "smfdump: $count files, $reported reported, $results results, exit $status"
grep '^result refused' "$out" | sort | uniq -c
[ "$status" -le 1 ] && [ "$reported" -eq "$count" ] && [ "$results" -eq "$count" ]
