#!/usr/bin/env bash
# Runs a program headless and compares a digest of its run (every frame line
# of its trace with its CRC, every event line, and the checksum of its audio) with the
# golden digest stored beside this script. A missing golden digest is written
# and the check fails until someone has looked at the run and committed it; a
# mismatch writes <name>.ACTUAL beside the golden file and names the first
# differing line. scripts/bless_golden.sh rewrites the golden digests.
set -euo pipefail
program=$1 data=$2 golden=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$program" --headless --data "$data" --trace "$work/trace" --audio "$work/audio.wav" >/dev/null
{
  cat "$work/trace"
  echo "audio $(cksum < "$work/audio.wav")"
} > "$work/digest"
if [ ! -f "$golden" ]; then
  cp "$work/digest" "$golden"
  echo "no golden digest yet: wrote $golden; look at the run, then commit it" >&2
  exit 1
fi
if ! cmp -s "$work/digest" "$golden"; then
  cp "$work/digest" "$golden.ACTUAL"
  line=$(cmp "$work/digest" "$golden" | awk '{print $NF}')
  echo "the run differs from $golden at line $line:" >&2
  diff <(sed -n "${line}p" "$golden") <(sed -n "${line}p" "$work/digest") >&2 || true
  echo "the whole digest is in $golden.ACTUAL" >&2
  exit 1
fi
