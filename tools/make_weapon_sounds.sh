#!/bin/sh
# Makes the weapon sounds in content/sounds/weapons with sox: shots, a silenced shot, shells,
# reload clicks, the empty click, the switch rattle, a melee swish and the grenade blast.
# Run again after changing a recipe; the output is committed.
set -e
out="$(dirname "$0")/../content/sounds/weapons"
mkdir -p "$out"
w="-r 44100 -b 16 -c 1"
# Rifle: a crack of noise over a low thump, dying fast.
sox -R -n $w "$out/shot_rifle.wav" synth 0.22 brownnoise synth 0.22 sine mix 70 \
  lowpass 3200 fade 0 0.22 0.2 gain -3 overdrive 12 gain -4
# Submachine gun: shorter and brighter.
sox -R -n $w "$out/shot_smg.wav" synth 0.14 whitenoise lowpass 4200 fade 0 0.14 0.13 gain -7 overdrive 8 gain -5
# Machine gun and battle rifle: heavier body.
sox -R -n $w "$out/shot_heavy.wav" synth 0.3 brownnoise synth 0.3 sine mix 55 lowpass 2200 \
  fade 0 0.3 0.28 gain -2 overdrive 16 gain -4
# Sniper: a long crack with a tail.
sox -R -n $w "$out/shot_sniper.wav" synth 0.6 brownnoise lowpass 2600 fade 0 0.6 0.55 gain -1 overdrive 18 gain -3 reverb 30
# Silenced: a soft cough.
sox -R -n $w "$out/shot_silenced.wav" synth 0.09 pinknoise lowpass 900 fade 0 0.09 0.08 gain -10
# Brass on the ground: two tiny high pings.
sox -R -n $w "$out/shell.wav" synth 0.05 sine 5200 fade 0 0.05 0.045 : synth 0.07 sine 4700 fade 0 0.07 0.06 gain -18
# Reload: magazine out, magazine in, bolt.
sox -R -n $w "$out/reload.wav" synth 0.04 square 900 fade 0 0.04 0.03 pad 0 0.45 : \
  synth 0.05 square 700 fade 0 0.05 0.04 pad 0 0.5 : synth 0.06 square 1300 fade 0 0.06 0.05 gain -16
# Empty: a dry click.
sox -R -n $w "$out/empty.wav" synth 0.03 square 2200 fade 0 0.03 0.025 gain -16
# Switch: cloth and metal.
sox -R -n $w "$out/ready.wav" synth 0.12 pinknoise lowpass 1800 fade 0 0.12 0.1 : synth 0.04 square 1100 fade 0 0.04 0.03 gain -16
# Ammunition picked up: a magazine pocketed, two metal clicks rising.
sox -R -n $w "$out/pickup.wav" synth 0.05 square 1500 fade 0 0.05 0.04 pad 0 0.06 : \
  synth 0.07 square 2100 fade 0 0.07 0.06 : synth 0.1 pinknoise lowpass 2400 fade 0 0.1 0.09 gain -6 gain -14
# Melee: a swish.
sox -R -n $w "$out/swing.wav" synth 0.25 pinknoise bandpass 1400 600 fade 0.05 0.25 0.15 gain -8
# Grenade: a deep boom rolling off.
sox -R -n $w "$out/explosion.wav" synth 1.6 brownnoise synth 1.6 sine mix 45 lowpass 900 \
  fade 0 1.6 1.5 gain 0 overdrive 20 gain -2 reverb 40
# Bullets striking the player.
sox -R -n $w "$out/hurt.wav" synth 0.12 brownnoise lowpass 500 fade 0 0.12 0.1 gain -6
# The player's footsteps: two soft scuffs on gravel.
sox -R -n $w "$out/step1.wav" synth 0.09 brownnoise lowpass 700 fade 0.005 0.09 0.07 gain -14
sox -R -n $w "$out/step2.wav" synth 0.08 brownnoise lowpass 820 fade 0.005 0.08 0.06 gain -15
