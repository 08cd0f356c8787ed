#!/bin/sh
# Runs kardump on the corpus karaoke file and compares the model it prints
# with the expected one.
# The corpus is ORV_CORPUS_DIR when set, else the folder the build was configured with.
tool=$1
file=${ORV_CORPUS_DIR:-$2}/edge-cases/test-karaoke-kar.mid
expected=$3
if [ ! -f "$file" ]; then
  echo "corpus file not found at $file: skipped"
  exit 77
fi
"$tool" "$file" | diff -u "$expected" -
