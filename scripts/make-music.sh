#!/usr/bin/env bash
# Composes and renders the game's three music tracks from the score written below, with sox
# (synthesis, mixing, reverb) and lame (MP3, 128 kbit/s constant bit rate, 44100 Hz stereo).
#
#   bash scripts/make-music.sh            writes assets/music1.mp3, music2.mp3, music3.mp3
#   bash scripts/make-music.sh DIR        writes them into DIR instead
#   MUSIC_TRACKS="2" bash scripts/...     renders only the tracks named (1, 2 and/or 3)
#   MUSIC_KEEP_WAV=1 bash scripts/...     also leaves the 16-bit WAV masters beside the MP3s
#   MUSIC_WORK=DIR bash scripts/...       keeps every intermediate file in DIR
#
# Track 1 is the menu theme, which the game repeats; tracks 2 and 3 play in turn during a game.
# Every track opens with a soft swell and ends with its last chord ringing out to silence, so
# a repeat or the next track enters naturally after the player's own fade-in.
#
# How a track is made: the score helpers below write note events (voice, start and length in
# beats, MIDI pitch, velocity, pan) into a list. Each note is synthesised by its voice's
# instrument into a stereo clip exactly as long as the note plus its release, and placed on
# the first "lane" of its voice that is free at its start (a lane is one clip after another,
# separated by silence), so overlapping notes ring into each other without being cut. The
# lanes of a voice are mixed and get the voice's effects (mostly reverb); the voices are mixed
# with their gains, normalised to a peak of -3 dBFS, dithered to 16 bits and encoded.
# sox runs with -R (repeatable random numbers), so the noise of the percussion, the dither and
# therefore the files come out the same on every run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
outdir=${1:-$root/assets}
tracks=${MUSIC_TRACKS:-1 2 3}
mkdir -p "$outdir"
outdir=$(cd "$outdir" && pwd)

for tool in sox lame awk; do
  command -v "$tool" >/dev/null 2>&1 || { echo "make-music: $tool is required (scripts/install-deps.sh installs it)" >&2; exit 1; }
done

# MUSIC_WORK=DIR keeps the intermediate clips, lanes and voices there for inspection.
if [ -n "${MUSIC_WORK:-}" ]; then
  work=$MUSIC_WORK
  rm -rf "$work" && mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
export RATE=44100
jobs=$(nproc 2>/dev/null || echo 4)

# ---------------------------------------------------------------------------------------------
# Instruments. render_note writes one stereo 32-bit float clip: `gap` samples of silence, then
# the note, `samples` long (its length plus the instrument's release).
# ---------------------------------------------------------------------------------------------

# Seconds an instrument sounds after the end of its note.
instrument_tail() {
  case "$1" in
    pad) echo 2.2 ;;
    keys) echo 0.9 ;;
    pluck) echo 1.6 ;;
    bell) echo 1.4 ;;
    lead) echo 0.45 ;;
    bass) echo 0.25 ;;
    *) echo 0 ;;  # percussion: the hit's own length
  esac
}

render_note() {
  local inst=$1 midi=$2 vel=$3 pan=$4 len=$5 samples=$6 gap=$7 out=$8
  local f f2a f2b fo gain l r secs cut att
  read -r f f2a f2b fo gain l r secs cut att < <(awk -v m="$midi" -v v="$vel" -v p="$pan" -v n="$samples" -v len="$len" 'BEGIN {
    f = 440 * exp((m - 69) / 12 * log(2));
    pi = 3.14159265358979; th = (p + 1) * pi / 4;
    cut = f * 5; if (cut < 700) cut = 700; if (cut > 2600) cut = 2600;
    att = len * 0.45; if (att > 1.1) att = 1.1; if (att < 0.05) att = 0.05;
    printf "%.4f %.4f %.4f %.4f %.2f %.4f %.4f %.5f %.0f %.3f\n", f, f * 0.9965, f * 1.0035, f / 2,
      20 * log(v) / log(10), cos(th), sin(th), n / 44100 + 0.02, cut, att }')
  local sox=(sox -R -V1 -r "$RATE")
  local fmt=(-e floating-point -b 32)
  local end=(trim 0 "${samples}s" pad "${gap}s" 0)
  case "$inst" in
    pad)  # two detuned saws (one per side), a triangle and a sub-octave sine; slow swell
      "${sox[@]}" -c 4 -n "${fmt[@]}" "$out" synth "$secs" sawtooth "$f2a" sawtooth "$f2b" triangle "$f" sine "$fo" \
        remix 1v0.22,3v0.30,4v0.10 2v0.22,3v0.30,4v0.10 lowpass "$cut" lowpass "$cut" \
        fade h "$att" "$secs" 2.2 gain "$gain" "${end[@]}" ;;
    keys)  # soft electric piano: sine with a little octave and triangle, slow tremolo, long decay
      "${sox[@]}" -c 3 -n "${fmt[@]}" "$out" synth "$secs" sine "$f" sine "$(awk -v f="$f" 'BEGIN{print f*2}')" triangle "$f" \
        remix 1v0.55,2v0.07,3v0.12 fade l 0.006 7 6.99 tremolo 4.2 18 lowpass 2400 \
        fade t 0 "$secs" 0.8 remix 1v"$l" 1v"$r" gain "$gain" "${end[@]}" ;;
    pluck)  # plucked string, softened
      "${sox[@]}" -c 1 -n "${fmt[@]}" "$out" synth "$secs" pluck "$f" lowpass 2600 lowpass 4000 \
        fade t 0.003 "$secs" 0.5 remix 1v"$l" 1v"$r" gain "$gain" "${end[@]}" ;;
    bell)  # glassy bell: fundamental, octave and twelfth decaying together
      "${sox[@]}" -c 3 -n "${fmt[@]}" "$out" synth "$secs" sine "$f" sine "$(awk -v f="$f" 'BEGIN{print f*2}')" \
        sine "$(awk -v f="$f" 'BEGIN{print f*3}')" remix 1v0.55,2v0.16,3v0.04 fade l 0.004 6 5.99 \
        fade t 0 "$secs" 0.6 remix 1v"$l" 1v"$r" gain "$gain" "${end[@]}" ;;
    lead)  # breathy soft lead: triangle and sine, gentle attack and a slow shimmer
      "${sox[@]}" -c 3 -n "${fmt[@]}" "$out" synth "$secs" triangle "$f" sine "$f" sine "$(awk -v f="$f" 'BEGIN{print f*2}')" \
        remix 1v0.25,2v0.35,3v0.05 lowpass 2200 tremolo 5.2 12 fade q 0.07 "$secs" 0.45 \
        remix 1v"$l" 1v"$r" gain "$gain" "${end[@]}" ;;
    bass)  # round sine bass with a trace of triangle
      "${sox[@]}" -c 2 -n "${fmt[@]}" "$out" synth "$secs" sine "$f" triangle "$f" \
        remix 1v0.62,2v0.16 lowpass 500 fade q 0.02 "$secs" 0.25 remix 1v"$l" 1v"$r" gain "$gain" "${end[@]}" ;;
    kick)  # soft, low thump
      "${sox[@]}" -c 1 -n "${fmt[@]}" "$out" synth 0.42 sine 95/42 fade l 0.003 0.42 0.41 lowpass 260 \
        remix 1v"$l" 1v"$r" gain "$gain" pad 0 1 "${end[@]}" ;;
    hat)  # short closed hat
      "${sox[@]}" -c 1 -n "${fmt[@]}" "$out" synth 0.07 whitenoise highpass 7500 highpass 7500 fade l 0.001 0.07 0.069 \
        remix 1v"$l" 1v"$r" gain "$gain" pad 0 1 "${end[@]}" ;;
    shaker)  # soft shaker: band of pink noise with a rounded attack
      "${sox[@]}" -c 1 -n "${fmt[@]}" "$out" synth 0.12 pinknoise highpass 4500 lowpass 10000 fade q 0.025 0.12 0.09 \
        remix 1v"$l" 1v"$r" gain "$gain" pad 0 1 "${end[@]}" ;;
    rim)  # muted rim knock: two short sines and a breath of noise
      "${sox[@]}" -c 3 -n "${fmt[@]}" "$out" synth 0.12 sine 1480 sine 620 whitenoise remix 1v0.25,2v0.35,3v0.12 \
        bandpass 1100 1.2q fade l 0.001 0.12 0.119 remix 1v"$l" 1v"$r" gain "$gain" pad 0 1 "${end[@]}" ;;
    *) echo "make-music: unknown instrument $inst" >&2; return 1 ;;
  esac
}
export -f render_note

# ---------------------------------------------------------------------------------------------
# Score helpers. Bars count from 1 in 4/4; times inside a bar are in beats. Note names are
# letter, optional # or b, octave (C4 is MIDI 60). Each helper appends event lines
# "voice start-beat length-beats midi velocity pan" to $events.
# ---------------------------------------------------------------------------------------------
events=""
declare -A PAD ARP ROOT

# awk functions shared by the helpers.
awk_lib='
function midi(name,   l, base, acc, oct) {
  l = substr(name, 1, 1); base = index("C D EF G A B", l) - 1;
  if (base < 0) { print "make-music: bad note " name > "/dev/stderr"; exit 1 }
  acc = substr(name, 2, 1); oct = substr(name, 2);
  if (acc == "#") { base++; oct = substr(name, 3) } else if (acc == "b") { base--; oct = substr(name, 3) }
  return (oct + 1) * 12 + base;
}
function panOf(m,   q) { q = (m - 64) / 26; if (q > 0.65) q = 0.65; if (q < -0.65) q = -0.65; return q }
'

# melody VOICE BAR PAN "NOTE/LEN[@VEL] ..."  (a NOTE of "." is a rest; "A+B/LEN" a chord)
melody() {
  awk -v voice="$1" -v bar="$2" -v pan="$3" -v toks="$4" "$awk_lib"'BEGIN {
    t = (bar - 1) * 4; n = split(toks, a, " ");
    for (i = 1; i <= n; i++) {
      vel = 0.8; s = a[i];
      if (index(s, "@")) { split(s, q, "@"); s = q[1]; vel = q[2] }
      split(s, q, "/"); len = q[2];
      if (q[1] != ".") { k = split(q[1], ns, "+"); for (j = 1; j <= k; j++) printf "%s %.4f %.4f %d %.3f %.3f\n", voice, t, len, midi(ns[j]), vel, pan }
      t += len;
    } }' >>"$events"
}

# pads VOICE BAR VEL CHORD...: each chord held one bar (a little longer, to blend).
pads() {
  local voice=$1 bar=$2 vel=$3; shift 3
  local c
  for c in "$@"; do
    if [ "$c" != "-" ]; then
      awk -v voice="$voice" -v bar="$bar" -v vel="$vel" -v notes="${PAD[$c]}" "$awk_lib"'BEGIN {
        n = split(notes, a, " "); for (i = 1; i <= n; i++) printf "%s %.4f 4.3 %d %.3f 0\n", voice, (bar - 1) * 4, midi(a[i]), vel }' >>"$events"
    fi
    bar=$((bar + 1))
  done
}

# arps VOICE BAR VEL STEP "PATTERN" CHORD...: per bar, the chord's arpeggio notes by index in
# PATTERN, one every STEP beats ("." in the pattern is a rest); velocities lean on the beat.
arps() {
  local voice=$1 bar=$2 vel=$3 step=$4 pattern=$5; shift 5
  local c
  for c in "$@"; do
    if [ "$c" != "-" ]; then
      awk -v voice="$voice" -v bar="$bar" -v vel="$vel" -v step="$step" -v pat="$pattern" -v notes="${ARP[$c]}" "$awk_lib"'BEGIN {
        n = split(notes, a, " "); k = split(pat, p, " ");
        for (i = 0; i * step < 4 - 1e-6; i++) {
          idx = p[(i % k) + 1]; if (idx == ".") continue;
          t = i * step; v = vel * ((t == int(t)) ? 1.0 : 0.8) * (t == 0 ? 1.1 : 1.0);
          m = midi(a[idx + 1]);
          printf "%s %.4f %.4f %d %.3f %.3f\n", voice, (bar - 1) * 4 + t, step, m, v, panOf(m) }
      }' >>"$events"
    fi
    bar=$((bar + 1))
  done
}

# basses VOICE BAR VEL "BEAT:LEN:SEMITONES ..." CHORD...: the rhythm repeated on each chord's
# root (SEMITONES above it: 0 root, 7 fifth, 12 octave).
basses() {
  local voice=$1 bar=$2 vel=$3 rhythm=$4; shift 4
  local c
  for c in "$@"; do
    if [ "$c" != "-" ]; then
      awk -v voice="$voice" -v bar="$bar" -v vel="$vel" -v rh="$rhythm" -v root="${ROOT[$c]}" "$awk_lib"'BEGIN {
        n = split(rh, a, " "); r = midi(root);
        for (i = 1; i <= n; i++) { split(a[i], q, ":"); v = vel * (q[1] == 0 ? 1.0 : 0.85);
          printf "%s %.4f %.4f %d %.3f 0\n", voice, (bar - 1) * 4 + q[1], q[2], r + q[3], v } }' >>"$events"
    fi
    bar=$((bar + 1))
  done
}

# beats VOICE FIRST-BAR BARS VEL PAN STEP "PATTERN": a percussion pattern over the bars, one
# character per STEP beats: "X" accent, "x" normal, "o" soft, "." rest.
beats() {
  awk -v voice="$1" -v bar="$2" -v bars="$3" -v vel="$4" -v pan="$5" -v step="$6" -v pat="$7" 'BEGIN {
    k = length(pat);
    for (b = 0; b < bars; b++) for (i = 0; i * step < 4 - 1e-6; i++) {
      c = substr(pat, (i % k) + 1, 1); if (c == ".") continue;
      v = vel * (c == "X" ? 1.0 : (c == "x" ? 0.7 : 0.45));
      printf "%s %.4f %.4f 60 %.3f %.3f\n", voice, (bar - 1 + b) * 4 + i * step, step, v, pan } }' >>"$events"
}

# ---------------------------------------------------------------------------------------------
# Rendering.
# ---------------------------------------------------------------------------------------------
declare -A INST GAIN FX

# voice NAME INSTRUMENT GAIN-DB "SOX EFFECTS"
voice() { INST[$1]=$2; GAIN[$1]=$3; FX[$1]=$4; }

# render_track NUMBER BPM BARS: renders $events into music<NUMBER>.mp3.
render_track() {
  local number=$1 bpm=$2 bars=$3
  local dir="$work/track$number"
  mkdir -p "$dir/seg"
  local beat total
  beat=$(awk -v b="$bpm" 'BEGIN { printf "%.10f", 60 / b }')
  # The music's length plus 2.5 seconds in which the last chord and the reverb fade away.
  total=$(awk -v b="$beat" -v n="$bars" 'BEGIN { printf "%.0f", (n * 4 * b + 2.5) * 44100 }')

  # Lane assignment and clip list: one job line per note.
  local v tails=""
  for v in "${!INST[@]}"; do tails+="$v=$(instrument_tail "${INST[$v]}") "; done
  local insts=""
  for v in "${!INST[@]}"; do insts+="$v=${INST[$v]} "; done
  sort -k1,1 -k2,2g "$events" | awk -v beat="$beat" -v tails="$tails" -v insts="$insts" -v dir="$dir/seg" '
    BEGIN { n = split(tails, a, " "); for (i = 1; i <= n; i++) { split(a[i], q, "="); tail[q[1]] = q[2] }
            n = split(insts, a, " "); for (i = 1; i <= n; i++) { split(a[i], q, "="); inst[q[1]] = q[2] } }
    {
      v = $1; if (!(v in inst)) { print "make-music: no voice " v > "/dev/stderr"; exit 1 }
      s = int($2 * beat * 44100 + 0.5);
      len = $3 * beat; if (inst[v] ~ /^(kick|hat|shaker|rim)$/) len = 0.42;
      n = int((len + tail[v]) * 44100 + 0.5);
      for (l = 0; (v SUBSEP l) in cursor && cursor[v, l] > s; l++) ;
      gap = s - ((v SUBSEP l) in cursor ? cursor[v, l] : 0); cursor[v, l] = s + n;
      idx = count[v, l]++;
      printf "%s %s %.3f %.3f %.4f %d %d %s/%s_%02d_%05d.wav\n", inst[v], $4, $5, $6, len, n, gap, dir, v, l, idx
    }' >"$dir/jobs.txt"
  echo "music$number: $(wc -l <"$dir/jobs.txt") notes, $bpm bpm, $bars bars"
  xargs -P "$jobs" -L 1 bash -c 'render_note "$@"' _ <"$dir/jobs.txt"

  # Lanes -> voices -> mix.
  local mixargs=()
  for v in "${!INST[@]}"; do
    local lanes=()
    local lane
    for lane in $(ls "$dir/seg" | sed -n "s/^${v}_\([0-9][0-9]\)_.*/\1/p" | sort -u); do
      ls "$dir/seg/${v}_${lane}_"*.wav | sort >"$dir/list"
      mapfile -t clips <"$dir/list"
      if [ "${#clips[@]}" -eq 1 ]; then cp "${clips[0]}" "$dir/lane_${v}_$lane.wav"
      else sox -V1 "${clips[@]}" "$dir/lane_${v}_$lane.wav"; fi
      lanes+=("$dir/lane_${v}_$lane.wav")
    done
    [ "${#lanes[@]}" -gt 0 ] || continue
    # shellcheck disable=SC2086
    if [ "${#lanes[@]}" -eq 1 ]; then
      sox -V1 "${lanes[0]}" -e floating-point -b 32 "$dir/voice_$v.wav" pad 0 4 ${FX[$v]}
    else
      local margs=()
      for lane in "${lanes[@]}"; do margs+=(-v 1 "$lane"); done
      sox -V1 -m "${margs[@]}" -e floating-point -b 32 "$dir/voice_$v.wav" pad 0 4 ${FX[$v]}
    fi
    mixargs+=(-v "$(awk -v g="${GAIN[$v]}" 'BEGIN { printf "%.5f", exp(g / 20 * log(10)) }')" "$dir/voice_$v.wav")
  done
  if [ "${#mixargs[@]}" -eq 2 ]; then mixargs+=(-v 0 "$dir/voice_$v.wav"); fi
  sox -V1 -m "${mixargs[@]}" -e floating-point -b 32 "$dir/mix.wav" trim 0 "${total}s" \
    highpass 28 treble 3 3500 fade q 0.3 "${total}s" 3
  sox -R -V1 "$dir/mix.wav" -b 16 "$dir/master.wav" gain -n -3 dither
  lame --silent -b 128 -q 2 "$dir/master.wav" "$outdir/music$number.mp3"
  if [ -n "${MUSIC_KEEP_WAV:-}" ]; then cp "$dir/master.wav" "$outdir/music$number.wav"; fi
  echo "music$number: $(awk -v n="$total" 'BEGIN { printf "%.2f", n / 44100 }') s written to $outdir/music$number.mp3"
}

# Clears the score and the voices before the next track.
new_track() {
  events="$work/events$1.txt"
  : >"$events"
  INST=(); GAIN=(); FX=(); PAD=(); ARP=(); ROOT=()
}

# chord NAME ROOT "PAD NOTES" "ARPEGGIO NOTES"
chord() { ROOT[$1]=$2; PAD[$1]=$3; ARP[$1]=$4; }

# ---------------------------------------------------------------------------------------------
# Track 1, the menu theme: "Morning over the river". D major, 76 bpm, 24 bars. Pads and a
# plucked arpeggio carry a bell melody; only a whisper of shaker in the middle.
# ---------------------------------------------------------------------------------------------
track1() {
  new_track 1
  chord G    G2 "G3 B3 D4 F#4 A4" "G3 D4 F#4 A4 B4"
  chord A6   A2 "A3 C#4 E4 F#4"   "A3 E4 F#4 A4 C#5"
  chord F#m7 F#2 "F#3 A3 C#4 E4"  "F#3 C#4 E4 A4 C#5"
  chord Bm7  B1 "A3 B3 D4 F#4"    "B3 F#4 A4 B4 D5"
  chord Em9  E2 "G3 B3 D4 F#4"    "E3 B3 D4 F#4 G4"
  chord A7   A2 "G3 A3 C#4 E4"    "A3 E4 G4 A4 C#5"
  chord Dmaj7 D2 "A3 C#4 D4 F#4"  "D4 A4 C#5 D5 F#5"
  chord D9   D2 "A3 C#4 E4 F#4"   "D4 A4 C#5 E5 F#5"

  voice pad pad -8.5 "reverb 70 45 100 100 25 -5"
  voice arp pluck -3 "reverb 60 55 90 100 15 -4"
  voice bell bell 3 "reverb 65 50 100 100 30 -3"
  voice bass bass -4.5 ""
  voice shaker shaker 6 "reverb 40 50 60 100 0 -8"

  local A=(G A6 F#m7 Bm7) B=(Em9 A7 Dmaj7 Bm7)
  pads pad 1 0.55 "${A[@]}" "${A[@]}" "${A[@]}" "${B[@]}" "${A[@]}" G A6 D9 -
  basses bass 1 0.55 "0:4:0" "${A[@]}"
  basses bass 5 0.6 "0:2:0 2:1.5:7" "${A[@]}" "${A[@]}" "${B[@]}" "${A[@]}" G A6
  basses bass 23 0.55 "0:6:0" D9
  arps arp 3 0.45 0.5 "0 1 2 3 4 3 2 1" F#m7 Bm7
  arps arp 5 0.5 0.5 "0 1 2 3 4 3 2 1" "${A[@]}" "${A[@]}"
  arps arp 13 0.5 0.5 "0 2 1 3 2 4 3 1" "${B[@]}"
  arps arp 17 0.5 0.5 "0 1 2 3 4 3 2 1" "${A[@]}" G A6
  arps arp 23 0.4 1 "0 2 4 ." D9
  beats shaker 9 12 0.8 -0.35 0.5 "ox"

  melody bell 5 0.12 "F#5/1.5 E5/0.5 D5/1 B4/1  C#5/1.5 D5/0.5 E5/2  A5/1.5 F#5/0.5 E5/1 C#5/1  D5/3 ./1"
  melody bell 9 0.12 "F#5/1.5 E5/0.5 D5/1 E5/1  F#5/1 E5/1 C#5/1 A4/1  C#5/1.5 E5/0.5 A5/1 F#5/1  B4/3 ./1"
  melody bell 13 0.12 "./0.5 B4/0.5@0.7 D5/0.5@0.7 F#5/0.5 G5/2  F#5/0.5 E5/0.5 C#5/1 E5/2 \
    ./0.5 A4/0.5@0.7 D5/0.5@0.7 F#5/0.5 A5/1.5 G5/0.5  F#5/2 D5/1 E5/1"
  melody bell 17 0.12 "F#5/1.5 E5/0.5 D5/1 B4/1  C#5/1.5 D5/0.5 E5/2  A5/1.5 B5/0.5 A5/1 F#5/1  F#5/2 E5/1 D5/1"
  melody bell 21 0.12 "D5/3 B4/1@0.6  C#5/2 E5/2@0.7  D5/4@0.75"
  render_track 1 76 24
}

# ---------------------------------------------------------------------------------------------
# Track 2: "Blocks and avenues". F major, 98 bpm, 36 bars. An easy groove: soft kick, rim and
# hats under electric-piano chords, a round bass, a plucked arpeggio and a bell melody.
# ---------------------------------------------------------------------------------------------
track2() {
  new_track 2
  chord F   F2  "F3 A3 C4 E4"   "F3 C4 E4 A4 C5"
  chord Am7 A2  "G3 A3 C4 E4"   "A3 E4 G4 A4 C5"
  chord Bb  Bb1 "F3 A3 Bb3 D4"  "Bb3 F4 A4 Bb4 D5"
  chord C6  C2  "G3 A3 C4 E4"   "C4 G4 A4 C5 E5"
  chord Dm7 D2  "F3 A3 C4 D4"   "D4 A4 C5 D5 F5"
  chord Gm7 G2  "F3 Bb3 D4 G4"  "G3 D4 F4 G4 Bb4"
  chord C9  C2  "G3 C4 D4 E4"   "C4 G4 C5 D5 E5"

  voice keys keys -4 "reverb 45 50 80 100 10 -6"
  voice pad pad -8 "reverb 70 45 100 100 25 -5"
  voice arp pluck -3 "reverb 50 55 80 100 10 -5"
  voice bell bell 1 "reverb 55 50 90 100 25 -4"
  voice bass bass -4 ""
  voice kick kick -2.5 ""
  voice rim rim 12 "reverb 40 50 60 100 0 -6"
  voice hat hat -0.5 "reverb 30 50 50 100 0 -8"
  voice shaker shaker -1 ""

  local A=(F Am7 Bb C6) B=(Dm7 Bb Gm7 C9)
  local K="F3+A3+C4+E4"
  # Chords for the keys: a stab on the beat and a lighter push on the "and" of two.
  local bar c
  keys_bars() {  # keys_bars BAR CHORD...
    local b=$1; shift
    for c in "$@"; do
      [ "$c" = "-" ] || melody keys "$b" -0.1 "$(echo "${PAD[$c]}" | tr ' ' '+')/1.5@0.7 ./1 $(echo "${PAD[$c]}" | tr ' ' '+')/1.5@0.5"
      b=$((b + 1))
    done
  }
  keys_bars 1 "${A[@]}" "${A[@]}" "${A[@]}" "${A[@]}" "${B[@]}" "${B[@]}" "${A[@]}" "${A[@]}"
  pads pad 17 0.5 "${B[@]}" "${B[@]}"
  pads pad 33 0.55 Bb C6 F -
  melody keys 35 -0.1 "$K/4@0.6"
  basses bass 5 0.6 "0:1:0 1.5:0.5:0 2:1:7 3.5:0.5:12" "${A[@]}" "${A[@]}" "${A[@]}" "${B[@]}" "${B[@]}" "${A[@]}" "${A[@]}"
  basses bass 33 0.55 "0:3:0" Bb C6
  basses bass 35 0.55 "0:6:0" F
  arps arp 17 0.45 0.5 "0 2 1 3 2 4 3 1" "${B[@]}" "${B[@]}" "${A[@]}" "${A[@]}"
  arps arp 33 0.4 0.5 "0 1 2 3 4 3 2 1" Bb C6
  arps arp 35 0.35 1 "0 2 4 3" F
  beats hat 1 32 0.8 0.3 0.5 "ox"
  beats kick 5 28 0.9 0 1 "Xxox"
  beats rim 9 24 0.7 0.15 1 ".x.x"
  beats shaker 9 24 0.7 -0.35 0.25 "oxox"

  local MA1="C5/0.5 F5/0.5 G5/0.5 A5/1.5 G5/0.5 F5/0.5  E5/1.5 C5/0.5 E5/0.5 G5/1.5 \
    F5/0.5 D5/0.5 F5/0.5 A5/1 G5/0.5 F5/1  G5/3 ./1"
  local MA2="C5/0.5 F5/0.5 G5/0.5 A5/1.5 C6/0.5 A5/0.5  G5/1.5 E5/0.5 C5/0.5 E5/1.5 \
    D5/0.5 F5/0.5 A5/0.5 G5/1 F5/0.5 D5/1  E5/1 G5/1 F5/2"
  melody bell 9 0.1 "$MA1 $MA2"
  melody bell 17 0.1 "A5/1 ./0.5 F5/0.5 A5/0.5 C6/1.5  A5/1 F5/1 D5/2  ./0.5 D5/0.5 F5/0.5 G5/0.5 Bb5/1 A5/1  G5/2 F5/1 E5/1 \
    D6/1 ./0.5 C6/0.5 A5/0.5 F5/1.5  G5/1 A5/1 F5/2  ./0.5 Bb4/0.5 D5/0.5 F5/0.5 G5/2  E5/2 G5/2"
  melody bell 25 0.1 "$MA1 $MA2"
  melody bell 33 0.1 "D5/2@0.6 F5/2@0.6  E5/2@0.6 G5/2@0.6  F5/4@0.7"
  render_track 2 98 36
}

# ---------------------------------------------------------------------------------------------
# Track 3: "Evening lights". A minor turning to C major, 84 bpm, 32 bars. A plucked arpeggio
# with a dotted echo, warm pads, a soft breathy lead and light percussion.
# ---------------------------------------------------------------------------------------------
track3() {
  new_track 3
  chord Am9   A1 "G3 B3 C4 E4"  "A3 E4 G4 B4 C5"
  chord Fmaj7 F2 "A3 C4 E4 F4"  "F3 C4 E4 F4 A4"
  chord Cadd9 C2 "G3 C4 D4 E4"  "C4 G4 D5 E5 G5"
  chord G6    G2 "G3 B3 D4 E4"  "G3 D4 E4 G4 B4"
  chord Dm9   D2 "F3 A3 C4 E4"  "D4 A4 C5 E5 F5"
  chord Am7   A1 "G3 A3 C4 E4"  "A3 E4 G4 A4 C5"
  chord E     E2 "G#3 B3 D4 E4" "E3 B3 D4 E4 G#4"

  voice pad pad -9.5 "reverb 75 45 100 100 30 -4"
  voice arp pluck -0.5 "echo 0.8 0.75 536 0.32 reverb 55 55 90 100 10 -4"
  voice lead lead -1 "reverb 60 55 100 100 35 -3"
  voice keys keys -3 "reverb 50 50 80 100 10 -5"
  voice bass bass -4.5 ""
  voice kick kick -0.5 ""
  voice hat hat 1.5 "reverb 35 50 50 100 0 -8"
  voice shaker shaker 2 "reverb 40 50 60 100 0 -8"

  local A=(Am9 Fmaj7 Cadd9 G6) B=(Dm9 Am7 Fmaj7 E)
  pads pad 1 0.5 "${A[@]}" "${A[@]}" "${A[@]}" "${B[@]}" "${B[@]}" "${A[@]}" "${A[@]}" Fmaj7 G6 Cadd9 -
  arps arp 1 0.45 0.5 "0 1 2 3 4 2 3 1" "${A[@]}" "${A[@]}" "${A[@]}"
  arps arp 13 0.4 0.5 "0 2 1 3 2 4 3 1" "${B[@]}" "${B[@]}"
  arps arp 21 0.45 0.5 "0 1 2 3 4 2 3 1" "${A[@]}" "${A[@]}" Fmaj7 G6
  arps arp 31 0.35 1 "0 2 4 ." Cadd9
  basses bass 5 0.6 "0:2.5:0 2.5:1.5:7" "${A[@]}" "${A[@]}" "${B[@]}" "${B[@]}" "${A[@]}" "${A[@]}" Fmaj7 G6
  basses bass 31 0.55 "0:6:0" Cadd9
  for bar in 13 14 15 16 17 18 19 20; do
    local c=${B[$(((bar - 13) % 4))]}
    melody keys "$bar" 0 "./1 $(echo "${PAD[$c]}" | tr ' ' '+')/1@0.5 ./1 $(echo "${PAD[$c]}" | tr ' ' '+')/1@0.4"
  done
  beats kick 5 24 0.85 0 1 "X.x."
  beats hat 5 24 0.8 0.3 0.5 ".x"
  beats shaker 13 16 0.7 -0.35 0.25 "oxoo"

  melody lead 5 -0.05 "E5/1.5 D5/0.5 C5/1 B4/0.5 C5/0.5  A4/2 C5/1 E5/1  D5/1.5 E5/0.5 G5/1 E5/1  D5/3 ./1 \
    E5/1.5 D5/0.5 C5/1 E5/0.5 G5/0.5  A5/2 G5/1 E5/1  G5/1.5 E5/0.5 D5/1 C5/1  B4/2 D5/2"
  melody lead 13 -0.05 "./1 A4/0.5 C5/0.5 F5/1 E5/1  C5/2 ./0.5 B4/0.5 C5/0.5 E5/0.5  A5/1.5 G5/0.5 E5/1 C5/1  B4/2 G#4/2 \
    ./1 F5/0.5 E5/0.5 D5/1 A5/1  G5/2 E5/2  F5/1 E5/1 C5/1 A4/1  B4/3 ./1"
  melody lead 21 -0.05 "E5/1.5 D5/0.5 C5/1 B4/0.5 C5/0.5  A4/2 C5/1 E5/1  D5/1.5 E5/0.5 G5/1 E5/1  D5/3 ./1 \
    E5/1.5 D5/0.5 C5/1 E5/0.5 G5/0.5  A5/2 G5/1 E5/1  G5/1.5 E5/0.5 D5/1 C5/1  B4/2 D5/2"
  melody lead 29 -0.05 "C5/2@0.6 A4/2@0.6  B4/2@0.6 D5/2@0.6  C5/4@0.6"
  render_track 3 84 32
}

for t in $tracks; do
  case "$t" in
    1) track1 ;;
    2) track2 ;;
    3) track3 ;;
    *) echo "make-music: no track $t" >&2; exit 1 ;;
  esac
done
