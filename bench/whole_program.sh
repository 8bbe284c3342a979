#!/usr/bin/env bash
# The whole-program benchmark: how many seconds of show each job produces per
# second of CPU.
#
#   bash bench/whole_program.sh BIN_DIR [REF_BIN_DIR]
#
# BIN_DIR is a build's bin folder (its data files are in BIN_DIR/../data).
# With REF_BIN_DIR the two builds run in turn (A B A B ...) and the medians
# stand side by side with their ratio (how many times faster BIN_DIR is).
# Headless jobs count the user CPU time of the process; the window job counts
# the user and system time of the program's main thread only (the display's
# software renderer has threads of its own) over a stretch paced at real time.
#
# Jobs:
#   render_<module>   render_module MODULE 60 OUT.wav, for each of the three modules
#   showone_trace     showone --headless --trace --audio, the whole show
#   showtwo_trace     showtwo the same
#   showone_video     showone --headless --video /dev/null --seconds 60
#   showone_window    showone in a window under Xvfb, paced at real time
#                     (skipped when Xvfb is missing or the build has no window)
#
# Environment: RUNS (runs of each job per build, default 5), JOBS (names of
# the jobs to run, space-separated; default all), WINDOW_SECONDS (the measured
# stretch of the window job, default 10).
set -euo pipefail

usage() {
  echo "usage: $0 BIN_DIR [REF_BIN_DIR]" >&2
  exit 2
}
[ $# -ge 1 ] && [ $# -le 2 ] || usage

runs=${RUNS:-5}
window_seconds=${WINDOW_SECONDS:-10}
all_jobs="render_jx_torvi render_vek2 render_kumbro showone_trace showtwo_trace showone_video showone_window"
jobs=${JOBS:-$all_jobs}

for job in $jobs; do
  case " $all_jobs " in
    *" $job "*) ;;
    *) echo "$0: unknown job $job (jobs: $all_jobs)" >&2; exit 2 ;;
  esac
done

bins=()
for dir in "$@"; do
  dir=$(cd "$dir" && pwd) || usage
  for program in render_module showone showtwo; do
    if [ ! -x "$dir/$program" ]; then
      echo "$0: no $program in $dir (build first: bash scripts/build.sh release)" >&2
      exit 1
    fi
  done
  if [ ! -f "$dir/../data/jx_torvi.s3m" ]; then
    echo "$0: no data files in $dir/../data" >&2
    exit 1
  fi
  bins+=("$dir")
done

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The window job needs an X server of its own and a build with a window.
window_display=""
start_xvfb() {
  command -v Xvfb >/dev/null || return 1
  local n
  for n in $(seq 90 130); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && { window_display=":$n"; return 0; }
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  done
  return 1
}

has_window() {  # built with SDL2
  ldd "$1/showone" 2>/dev/null | grep libSDL2 >/dev/null
}

# Seconds of user CPU of one command (its output goes to the job's log).
user_seconds() {
  local TIMEFORMAT=%3U
  { time "$@" >>"$work/log" 2>&1; } 2>"$work/time" || {
    echo "$0: failed: $*" >&2
    tail -5 "$work/log" >&2
    exit 1
  }
  tail -1 "$work/time"
}

# Prints the CPU seconds of one run of job $1 with the build in $2.
run_job() {
  local job=$1 bin=$2 data="$2/../data"
  case "$job" in
    render_*)
      user_seconds "$bin/render_module" "$data/${job#render_}.s3m" 60 "$work/out.wav"
      ;;
    showone_trace | showtwo_trace)
      user_seconds "$bin/${job%_trace}" --headless --data "$data" --trace "$work/out.trace" --audio "$work/out.wav"
      ;;
    showone_video)
      user_seconds "$bin/showone" --headless --data "$data" --video /dev/null --seconds 60
      ;;
    showone_window)
      # The main thread's user + system ticks over a stretch of the paced run.
      DISPLAY=$window_display "$bin/showone" --data "$data" --seconds $((window_seconds + 6)) >>"$work/log" 2>&1 &
      local pid=$! hz before after
      hz=$(getconf CLK_TCK)
      sleep 3
      local stat="/proc/$pid/task/$pid/stat"
      before=$(awk '{ print $14 + $15 }' "$stat" 2>/dev/null) || before=""
      sleep "$window_seconds"
      after=$(awk '{ print $14 + $15 }' "$stat" 2>/dev/null) || after=""
      if [ -z "$before" ] || [ -z "$after" ]; then
        echo "$0: the window run ended early" >&2
        tail -5 "$work/log" >&2
        exit 1
      fi
      wait "$pid" || { echo "$0: the window run failed" >&2; tail -5 "$work/log" >&2; exit 1; }
      awk -v a="$after" -v b="$before" -v hz="$hz" 'BEGIN { printf "%.3f\n", (a - b) / hz }'
      ;;
    *)
      echo "$0: unknown job $job (jobs: $all_jobs)" >&2
      exit 2
      ;;
  esac
}

# Seconds of show one run of the job produces.
show_seconds() {
  case "$1" in
    render_* | showone_video) echo 60 ;;
    showone_window) echo "$window_seconds" ;;
    *) echo "$2" ;;  # measured from the trace
  esac
}

echo "seconds of show per second of CPU ($runs runs each, medians; $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'))"
for i in "${!bins[@]}"; do echo "build $((i + 1)): ${bins[$i]}"; done

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for job in $jobs; do
  if [ "$job" = showone_window ]; then
    skip=""
    for bin in "${bins[@]}"; do has_window "$bin" || skip="$bin has no window (built without SDL2)"; done
    if [ -z "$skip" ] && [ -z "$window_display" ] && ! start_xvfb; then skip="no Xvfb"; fi
    if [ -n "$skip" ]; then
      echo "skipping showone_window: $skip" >&2
      continue
    fi
  fi
  : >"$work/cpu.0"
  : >"$work/cpu.1"
  show=""
  for _ in $(seq "$runs"); do
    for i in "${!bins[@]}"; do
      run_job "$job" "${bins[$i]}" >>"$work/cpu.$i"
      if [ -z "$show" ] && [ -f "$work/out.trace" ]; then
        # The show lasts until the last frame's display time.
        show=$(awk '$1 == "frame" { t = $3 } END { printf "%.1f\n", t }' "$work/out.trace")
      fi
    done
  done
  rm -f "$work/out.trace" "$work/out.wav"
  show=$(show_seconds "$job" "$show")
  line=$(printf "%-16s %6.1f s of show" "$job" "$show")
  for i in "${!bins[@]}"; do
    cpu=$(median <"$work/cpu.$i")
    speed=$(awk -v s="$show" -v c="$cpu" 'BEGIN { r = (c > 0 ? s / c : 0); printf (r < 10 ? "%.1f" : "%.0f"), r }')
    line+=$(printf " | %7.3f s CPU, %5s x" "$cpu" "$speed")
    if [ "$job" = showone_window ]; then
      line+=$(awk -v s="$show" -v c="$cpu" 'BEGIN { printf " (%.1f%% of a core)", 100 * c / s }')
    fi
    eval "cpu_$i=$cpu"
  done
  if [ ${#bins[@]} -eq 2 ]; then
    line+=$(awk -v a="$cpu_0" -v b="$cpu_1" 'BEGIN { printf " | %.2fx as fast", (a > 0 ? b / a : 0) }')
  fi
  echo "$line"
done
