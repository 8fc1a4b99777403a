#!/bin/sh
# Makes the menu sounds in content/sounds with sox: short synthesized clicks and a
# quiet looping menu tune. Run again after changing a recipe; the output is committed.
set -e
out="$(dirname "$0")/../content/sounds"
mkdir -p "$out"
# Clicks: 16-bit mono WAV, a few tens of milliseconds.
sox -n -r 44100 -b 16 -c 1 "$out/click.wav" synth 0.05 sine 1200 fade 0 0.05 0.04 gain -6
sox -n -r 44100 -b 16 -c 1 "$out/confirm.wav" synth 0.09 sine 880 : synth 0.12 sine 1320 fade 0 0.12 0.08 gain -6
sox -n -r 44100 -b 16 -c 1 "$out/error.wav" synth 0.18 square 180 fade 0 0.18 0.1 gain -14
sox -n -r 44100 -b 16 -c 1 "$out/purchase.wav" synth 0.06 sine 660 : synth 0.06 sine 990 : synth 0.14 sine 1320 fade 0 0.14 0.1 gain -6
sox -n -r 44100 -b 16 -c 1 "$out/page.wav" synth 0.04 pinknoise fade 0 0.04 0.03 gain -12
# Menu music: eight bars of a soft chord loop, Ogg Vorbis stereo, exactly 8 s with no
# tail of silence, so the loop comes round without a gap. Fades of a few milliseconds
# keep the seam from clicking.
tmp="$(mktemp -d)"
sox -n -r 44100 -c 2 "$tmp/a.wav" synth 2 sine 220 sine 277.18
sox -n -r 44100 -c 2 "$tmp/b.wav" synth 2 sine 196 sine 246.94
sox -n -r 44100 -c 2 "$tmp/c.wav" synth 2 sine 174.61 sine 220
sox "$tmp/a.wav" "$tmp/b.wav" "$tmp/c.wav" "$tmp/b.wav" -C 3 "$out/menu_music.ogg" tremolo 3 20 gain -12 fade 0.01 8 0.01
rm -r "$tmp"
