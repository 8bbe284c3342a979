#!/bin/sh
# render_module refuses a duration that is not a finite number of seconds in
# its range, and an output that is the module itself (by any name), with one
# line on standard error and exit code 2, before it writes or truncates
# anything.
#   render_module_arguments.sh RENDER_MODULE MODULE
set -u
# A tool that took a bad duration for an endless one stops here, not at a full disk.
ulimit -f 100000
tool=$1
module=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fresh_files() {
  rm -f "$work/song.s3m" "$work/link.s3m" "$work/hard.s3m"
  cp "$module" "$work/song.s3m"
  ln -s song.s3m "$work/link.s3m"
  ln "$work/song.s3m" "$work/hard.s3m"
  printf 'keep' > "$work/old.wav"
}
fresh_files
before=$(cksum < "$work/song.s3m")
kept=$(cksum < "$work/old.wav")
failed=0

# refused SECONDS MODULE OUT WHAT: exit 2, one line naming WHAT, nothing written.
refused() {
  timeout 20 "$tool" "$2" "$1" "$3" > "$work/out.txt" 2> "$work/err.txt"
  rc=$?
  lines=$(wc -l < "$work/err.txt")
  if [ "$rc" -ne 2 ] || [ "$lines" -ne 1 ] || ! grep -q -- "$4" "$work/err.txt"; then
    echo "FAIL: render_module $2 $1 $3: exit $rc, $lines lines:"; cat "$work/err.txt"
    failed=1
  fi
  if [ "$(cksum < "$work/old.wav")" != "$kept" ] || [ "$(cksum < "$work/song.s3m")" != "$before" ]; then
    echo "FAIL: render_module $2 $1 $3 changed a file"; failed=1
  fi
  fresh_files
}

for seconds in nan NaN inf -inf infinity 1e300 -1 -0.5 0 0x0 abc 1s '' 24348 1e5; do
  refused "$seconds" "$work/song.s3m" "$work/old.wav" SECONDS
done
for out in song.s3m link.s3m hard.s3m ./song.s3m; do
  refused 1 "$work/song.s3m" "$work/$out" "is the module"
done
refused 1 "$work/link.s3m" "$work/song.s3m" "is the module"

# A duration in range still renders.
if ! "$tool" "$work/song.s3m" 0.5 "$work/ok.wav" > /dev/null 2> "$work/err.txt"; then
  echo "FAIL: 0.5 s did not render:"; cat "$work/err.txt"; failed=1
fi
exit $failed
