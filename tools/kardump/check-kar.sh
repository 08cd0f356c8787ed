#!/bin/sh
# Runs kardump on the corpus karaoke file and compares the model it prints
# with the expected one.
tool=$1
file=$2/edge-cases/test-karaoke-kar.mid
expected=$3
if [ ! -f "$file" ]; then
  echo "corpus file not found at $file: skipped"
  exit 77
fi
"$tool" "$file" | diff -u "$expected" -
