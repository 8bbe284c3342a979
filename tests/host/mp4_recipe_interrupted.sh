#!/usr/bin/env bash
# The README's recipe for an MP4 while the show runs, as a user pastes it: in
# a shell of its own process group, interrupted after a few seconds the way a
# terminal's Ctrl-C does (SIGINT to the whole group). The show must end early
# and leave, within a few seconds, an MP4 that ffprobe reads with a video and
# an audio stream, and the folder the recipe made for its named pipes must be
# gone.
# Usage: mp4_recipe_interrupted.sh README.md BIN_DIR DATA_DIR
set -uo pipefail
readme=$1 bin=$2 data=$3
for tool in ffmpeg ffprobe setsid; do  # setsid: the recipe's own
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/setup.sh installs it): skipped"; exit 77; }
done
work=$(mktemp -d)
leftover=""
cleanup() {
  for p in $leftover; do kill -KILL "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# The indented block of the README's "Into pipes" section, run as it stands in
# a folder whose build/ leads to the build under test, with TMPDIR in $work so
# that the folder it makes for its named pipes is seen to come and go.
recipe=$(awk '/^### Into pipes/ { inside = 1; next } /^##/ { inside = 0 } inside && /^    / { print substr($0, 5) }' "$readme")
if [ -z "$recipe" ]; then
  echo "no recipe found in the \"Into pipes\" section of $readme" >&2
  exit 1
fi
mkdir -p "$work/build" "$work/tmp"
ln -s "$bin" "$work/build/bin"
ln -s "$data" "$work/build/data"

cd "$work"
# A job of its own, as a terminal's shell starts one: in its own process
# group, with SIGINT as the user has it (a script's background job would
# have it ignored).
set -m
TMPDIR="$work/tmp" bash -c "$recipe" >"$work/out.txt" 2>&1 &
shell=$!
set +m
sleep 4
# Everything the recipe started, for the cleanup should it hang.
descendants() { for p in $(ps -o pid= --ppid "$1"); do echo "$p"; descendants "$p"; done; }
leftover="$shell $(descendants "$shell" | tr '\n' ' ')"
if ! kill -0 "$shell" 2>/dev/null; then
  echo "the recipe ended before it was interrupted:" >&2
  cat "$work/out.txt" >&2
  exit 1
fi
pipes=$(find "$work/tmp" -mindepth 2 -maxdepth 2 -type p | wc -l)
if [ "$pipes" -ne 2 ]; then
  echo "the recipe's two named pipes are not in a folder of their own under TMPDIR ($pipes there)" >&2
  exit 1
fi
kill -INT -- "-$shell"
ended=0
for _ in $(seq 1 150); do
  if ! kill -0 "$shell" 2>/dev/null; then
    ended=1
    break
  fi
  sleep 0.1
done
if [ "$ended" -ne 1 ]; then
  echo "the recipe still runs 15 s after Ctrl-C:" >&2
  ps -o pid,stat,wchan:20,args --ppid "$shell" >&2
  cat "$work/out.txt" >&2
  exit 1
fi
wait "$shell"
if [ -n "$(ls -A "$work/tmp")" ]; then
  echo "the recipe left its folder behind: $(ls -A "$work/tmp")" >&2
  exit 1
fi
streams=$(ffprobe -v error -show_entries stream=codec_type -of csv=p=0 "$work/showone.mp4" 2>&1 | sort | tr '\n' ' ')
if [ "$streams" != "audio video " ]; then
  echo "the MP4 does not hold a video and an audio stream: $streams" >&2
  cat "$work/out.txt" >&2
  exit 1
fi
duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/showone.mp4")
if ! awk -v d="$duration" 'BEGIN { exit !(d > 0.5) }'; then
  echo "the MP4 lasts $duration s" >&2
  exit 1
fi
echo "interrupted after 4 s: an MP4 of $duration s with $streams"
