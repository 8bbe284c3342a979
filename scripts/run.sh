#!/usr/bin/env bash
# Sets up a fresh machine, builds, and runs showone: in a window when a display
# is there, otherwise headless into out/showone.mp4 (video and sound, encoded
# by ffmpeg while the show runs) and out/showone.trace.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/showone --data build/data "$@"
fi
mkdir -p out
pipes=$(mktemp -d)
trap 'rm -rf "$pipes"' EXIT
mkfifo "$pipes/video.y4m" "$pipes/audio.wav"
# The raw video would take about 4 GB; ffmpeg reads it and the sound through
# the two named pipes and encodes them as they come (see the README). It runs
# in a session of its own, so Ctrl-C reaches the show alone: the show ends
# early and closes both pipes, and ffmpeg finishes the MP4 at their end.
setsid -w ffmpeg -loglevel error -nostdin -y \
  -nofind_stream_info -thread_queue_size 64 -f yuv4mpegpipe -i "$pipes/video.y4m" \
  -nofind_stream_info -thread_queue_size 4096 -f wav -i "$pipes/audio.wav" \
  -r 60 -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 192k -movflags +faststart \
  out/showone.mp4 &
encoder=$!
status=0
build/bin/showone --headless --data build/data --video "$pipes/video.y4m" --audio "$pipes/audio.wav" \
  --trace out/showone.trace "$@" || status=$?
# A failed run (not one stopped by a signal, whose files are complete) ends
# the encoder too. A run that ended before it opened the pipes leaves ffmpeg
# waiting for them: open each once (for at most a second) so that it sees
# their end.
case "$status" in
  0 | 129 | 130 | 143) ;;
  *) kill "$encoder" 2>/dev/null || true ;;
esac
for pipe in "$pipes/video.y4m" "$pipes/audio.wav"; do
  timeout 1 sh -c ': > "$1"' sh "$pipe" 2>/dev/null || true
done
encoded=0
wait "$encoder" || encoded=$?
if [ "$encoded" -ne 0 ] && [ "$status" -eq 0 ]; then
  echo "ffmpeg could not encode out/showone.mp4 (exit status $encoded)" >&2
  status=1
fi
case "$status" in
  0) echo "wrote out/showone.mp4, out/showone.trace" ;;
  129 | 130 | 143) [ "$encoded" -ne 0 ] || echo "stopped early: wrote out/showone.mp4, out/showone.trace up to the stop" ;;
esac
exit "$status"
