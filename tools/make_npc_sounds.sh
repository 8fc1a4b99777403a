#!/bin/sh
# Makes the soldiers' sounds in content/sounds/npc: voice lines spoken by espeak-ng and
# roughened with sox, rifle shots, a reload and footsteps synthesized with sox.
# Run again after changing a line; the output is committed.
set -e
out="$(dirname "$0")/../content/sounds/npc"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"

# say NAME VOICE PITCH SPEED "text": a short line, band-limited like a shout across a yard.
say() {
  espeak-ng -v "$2" -p "$3" -s "$4" -w "$tmp/raw.wav" "$5"
  sox -R "$tmp/raw.wav" -r 22050 -b 16 -c 1 "$out/$1.wav" silence 1 0.02 1% reverse silence 1 0.02 1% reverse highpass 180 lowpass 3800 overdrive 4 gain -n -3
}

# Enemy voices: two speakers, lower and rougher.
say alert1 en-us+m3 30 165 "Contact! Contact!"
say alert2 en-gb+m1 25 160 "Enemy spotted!"
say alert3 en-us+m3 35 170 "There he is!"
say taunt1 en-us+m3 30 160 "You can't hide forever!"
say taunt2 en-gb+m1 25 155 "Come out and fight!"
say taunt3 en-us+m3 35 165 "Keep him pinned!"
say taunt4 en-gb+m1 28 160 "Flank him!"
say pain1 en-us+m3 40 200 "Agh!"
say pain2 en-gb+m1 35 200 "Ugh!"
say die1 en-us+m3 30 120 "Aaargh"
say die2 en-gb+m1 25 120 "Nooo"

# The player's squad: a clearer voice.
say stay1 en-us+m7 50 165 "Holding here."
say stay2 en-us+m7 50 165 "Staying put."
say follow1 en-us+m7 50 170 "Right behind you."
say follow2 en-us+m7 50 170 "On your six."
say move1 en-us+m7 50 175 "Moving!"
say move2 en-us+m7 50 175 "On my way!"
say joke1 en-us+m7 55 165 "Stop poking me, sir. I bruise like a peach."
say joke2 en-us+m7 55 165 "Keep that up and I'm telling the sergeant."
say call1 en-us+m7 50 170 "This way! Stay close!"

# Rifle shots: a crack of noise over a thump, a short tail.
shot() {
  sox -R -n -r 22050 -b 16 -c 1 "$tmp/crack.wav" synth 0.22 whitenoise fade 0 0.22 0.2 lowpass "$2" gain -2
  sox -R -n -r 22050 -b 16 -c 1 "$tmp/thump.wav" synth 0.22 sine "$3" fade 0 0.22 0.18 gain -4
  sox -R -m "$tmp/crack.wav" "$tmp/thump.wav" "$out/$1.wav" overdrive 10 gain -n -1
}
shot shot1 5200 90
shot shot2 4600 80
shot shot3 3800 70
shot sniper1 6200 60
shot heavy1 3000 55

sox -R -n -r 22050 -b 16 -c 1 "$out/reload.wav" synth 0.05 square 900 : synth 0.25 whitenoise gain -30 : synth 0.06 square 600 fade 0 0.06 0.04 gain -12

# Footsteps on gravel: brown noise thuds with a little grit.
step() {
  sox -R -n -r 22050 -b 16 -c 1 "$out/$1.wav" synth 0.09 brownnoise fade 0 0.09 0.07 lowpass "$2" gain -n -8
}
step step1 900
step step2 1100
step step3 800
step step4 1000
