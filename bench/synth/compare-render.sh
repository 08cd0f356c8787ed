#!/usr/bin/env bash
# Renders the same song with the same bank through the system's export render and through
# FluidSynth's own fast render (fluidsynth -F), and prints the median wall time of each.
#   compare-render.sh BENCH_SYNTH [MIDI] [BANK]
# Without MIDI the benchmark's generated dense song is used; without BANK the "Default" bank.
set -euo pipefail
bench=${1:?usage: compare-render.sh BENCH_SYNTH [MIDI] [BANK]}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
midi=${2:-$work/song.mid}
bank=${3:-${ORV_DEFAULT_BANK:-/usr/share/sounds/sf2/default-GM.sf2}}
runs=5

export ORV_BENCH_BANK=$bank
[ -n "${2:-}" ] && export ORV_BENCH_MIDI=$midi || export ORV_BENCH_SONG_OUT=$midi
ours=$("$bench" --benchmark_filter=BM_ExportRender --benchmark_repetitions=$runs \
        --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
       awk -F, '/_median/ { print $3 / 1000 }')

# The export renders at full volume, which is FluidSynth's gain 0.5 (the kit's full scale).
# The gain decides how long released voices stay audible, so both renders run at it.
times=()
for _ in $(seq $runs); do
  start=$(date +%s.%N)
  fluidsynth -q -n -i -g 0.5 -F "$work/fluidsynth.aiff" -T aiff -O s16 -r 44100 "$bank" "$midi" >/dev/null 2>&1
  end=$(date +%s.%N)
  times+=("$(echo "$end - $start" | bc -l)")
done
theirs=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")

printf 'song %s\nbank %s\n' "$midi" "$bank"
printf 'export render (ours)    %8.3f s\n' "$ours"
printf 'fluidsynth -F           %8.3f s\n' "$theirs"
printf 'ours / fluidsynth       %8.3f\n' "$(echo "$ours / $theirs" | bc -l)"
