#!/usr/bin/env python3
"""Makes the game's sounds: the short effects, the win and fail jingles, and
the two music loops, as 16-bit mono WAV files at 22050 Hz.

The build runs this (tools/CMakeLists.txt) and writes the files into the
build's generated content folder (<build>/content-gen/resources/Sounds/); their
clip assets stay under content/resources/Sounds/. They are not kept in git. Every
sound comes from fixed numbers (the noise too, from a seeded generator), so
running it again writes the same bytes.

Each clip asset's "length" must be the length of its file: this script
refuses to write a sound whose asset says otherwise, so the two cannot drift.

    python3 tools/make_sounds.py [--out DIR] [--assets DIR] [NAME ...]
"""
import argparse
import json
import math
import os
import random
import struct
import sys
import wave

RATE = 22050
HERE = os.path.dirname(os.path.abspath(__file__))
SOUNDS_DIR = os.path.join(HERE, "..", "content", "resources", "Sounds")


# ---------------------------------------------------------------- notes

def hz(note):
    """Frequency of a note name like "A4", "C#5", "Bb3"."""
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    step = names[note[0]]
    rest = note[1:]
    if rest[0] == "#":
        step, rest = step + 1, rest[1:]
    elif rest[0] == "b":
        step, rest = step - 1, rest[1:]
    return 440.0 * 2 ** ((step + (int(rest) - 4) * 12) / 12)


def tone(freq, duration, shape="sine", attack=0.005, decay=None):
    """One note: a waveform under an envelope (a soft attack, then a fall to
    silence at `duration`, exponential with time constant `decay` if given)."""
    n = int(duration * RATE)
    out = [0.0] * n
    step = freq / RATE
    phase = 0.0
    for i in range(n):
        t = i / RATE
        if shape == "sine":
            w = math.sin(2 * math.pi * phase)
        elif shape == "triangle":
            w = 4 * abs(phase - 0.5) - 1
        elif shape == "soft-square":  # a square's first three odd harmonics: bright, not harsh
            x = 2 * math.pi * phase
            w = math.sin(x) + math.sin(3 * x) / 3 + math.sin(5 * x) / 5
        else:  # "bell": a sine with a quieter octave and twelfth
            x = 2 * math.pi * phase
            w = math.sin(x) + 0.4 * math.sin(2 * x) + 0.2 * math.sin(3 * x)
        env = min(1.0, t / attack) if attack > 0 else 1.0
        env *= (1.0 - i / n) if decay is None else math.exp(-t / decay) * (1.0 - i / n)
        out[i] = w * env
        phase += step
        phase -= int(phase)
    return out


def sweep(start_hz, end_hz, duration, decay):
    """A sine falling from one pitch to another: a drum or a click."""
    n = int(duration * RATE)
    out = [0.0] * n
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = end_hz + (start_hz - end_hz) * math.exp(-t / (duration * 0.25))
        out[i] = math.sin(2 * math.pi * phase) * math.exp(-t / decay)
        phase += f / RATE
    return out


def noise(duration, decay, seed):
    """A burst of seeded noise, lightly smoothed: a snare or hi-hat."""
    rng = random.Random(seed)
    n = int(duration * RATE)
    out = [0.0] * n
    last = 0.0
    for i in range(n):
        x = rng.uniform(-1.0, 1.0)
        last = 0.5 * x + 0.5 * (x - last)  # tilts it bright
        out[i] = last * math.exp(-(i / RATE) / decay)
    return out


class Track:
    """A sound being mixed, `length` seconds long. A looping track wraps the
    tails of its last notes to its start, so it loops without a seam."""

    def __init__(self, length, loop=False):
        self.count = int(round(length * RATE))
        self.samples = [0.0] * self.count
        self.loop = loop
        self._cache = {}

    def add(self, at, sound, loud):
        first = int(round(at * RATE))
        s = self.samples
        count = self.count
        for i, v in enumerate(sound):
            j = first + i
            if j >= count:
                if not self.loop:
                    break
                j %= count
            s[j] += loud * v

    def note(self, at, note, duration, loud, shape="sine", attack=0.005, decay=None):
        key = (note, duration, shape, attack, decay)
        if key not in self._cache:
            self._cache[key] = tone(hz(note), duration, shape, attack, decay)
        self.add(at, self._cache[key], loud)

    def pcm(self, peak=0.8):
        top = max(1e-9, max(abs(v) for v in self.samples))
        scale = peak / top
        return b"".join(struct.pack("<h", int(round(v * scale * 32767))) for v in self.samples)


# ---------------------------------------------------------------- effects

def button_click():
    t = Track(0.12)
    t.add(0, sweep(1800, 700, 0.06, 0.012), 0.8)
    t.add(0, noise(0.02, 0.004, seed=1), 0.3)
    return t


def coin():
    t = Track(0.4)
    t.note(0.0, "B5", 0.1, 0.5, "soft-square", decay=0.08)
    t.note(0.08, "E6", 0.32, 0.5, "soft-square", decay=0.12)
    return t


def warning_tick():
    t = Track(0.25)
    t.note(0.0, "A5", 0.08, 0.6, "bell", attack=0.002, decay=0.03)
    t.add(0, noise(0.01, 0.003, seed=2), 0.2)
    return t


def win_jingle():
    t = Track(2.5)
    for i, n in enumerate(["C5", "E5", "G5"]):
        t.note(i * 0.15, n, 0.4, 0.45, "soft-square", decay=0.2)
    for n in ["C5", "E5", "G5", "C6"]:  # the held chord
        t.note(0.45, n, 2.05, 0.3, "bell", attack=0.01, decay=0.6)
    for n, at in [("C3", 0.45), ("G3", 0.45)]:
        t.note(at, n, 1.6, 0.35, "triangle", decay=0.5)
    return t


def fail_jingle():
    t = Track(2.0)
    for i, n in enumerate(["G4", "F#4", "F4"]):
        t.note(i * 0.4, n, 0.45, 0.45, "triangle", attack=0.01, decay=0.25)
    t.note(1.2, "E4", 0.8, 0.45, "triangle", attack=0.01, decay=0.3)
    t.note(1.2, "E3", 0.8, 0.35, "sine", attack=0.01, decay=0.3)
    return t


# ---------------------------------------------------------------- music

def chord_notes(root, minor):
    """A triad on `root` (a note name) as names in the same octave and up."""
    base = hz(root)
    third = 3 if minor else 4
    return [base, base * 2 ** (third / 12), base * 2 ** (7 / 12)]


def add_freq(track, at, freq, duration, loud, shape, attack=0.005, decay=None):
    key = (round(freq, 4), duration, shape, attack, decay)
    if key not in track._cache:
        track._cache[key] = tone(freq, duration, shape, attack, decay)
    track.add(at, track._cache[key], loud)


def drums(track, at, kick=False, snare=False, hat=False):
    if kick:
        if "kick" not in track._cache:
            track._cache["kick"] = sweep(150, 45, 0.3, 0.09)
        track.add(at, track._cache["kick"], 0.9)
    if snare:
        if "snare" not in track._cache:
            track._cache["snare"] = [a + 0.4 * b for a, b in zip(noise(0.18, 0.05, seed=3), sweep(260, 180, 0.18, 0.04))]
        track.add(at, track._cache["snare"], 0.4)
    if hat:
        if "hat" not in track._cache:
            track._cache["hat"] = noise(0.05, 0.012, seed=4)
        track.add(at, track._cache["hat"], 0.15)


def music(bpm, bars, progression, melody, busy):
    """A loop of `bars` bars in 4/4: pad chords, a bass line, a beat and a
    plucked arpeggio; `melody` is a note (or None) per beat, repeating."""
    beat = 60.0 / bpm
    bar = 4 * beat
    t = Track(bars * bar, loop=True)
    for b in range(bars):
        root, minor = progression[b % len(progression)]
        start = b * bar
        triad = chord_notes(root + "3", minor)
        for f in triad:  # pad: soft, the whole bar
            add_freq(t, start, f, bar, 0.12, "triangle", attack=0.25)
        bass = hz(root + "2")
        steps = 8 if busy else 4
        for s in range(steps):  # bass: roots, the fifth on the last step
            f = bass * (2 ** (7 / 12) if s == steps - 1 else 1)
            add_freq(t, start + s * bar / steps, f, bar / steps * 0.9, 0.32, "soft-square", decay=0.15)
        arp = [triad[0] * 2, triad[1] * 2, triad[2] * 2, triad[1] * 2]
        per_beat = 4 if busy else 2
        for s in range(4 * per_beat):  # plucked arpeggio
            add_freq(t, start + s * beat / per_beat, arp[s % 4], beat / per_beat * 1.5, 0.07, "bell", decay=0.08)
        for k in range(4):
            at = start + k * beat
            drums(t, at, kick=busy or k % 2 == 0, snare=k % 2 == 1, hat=False)
            drums(t, at + beat / 2, hat=True)
            if busy:
                drums(t, at + beat / 4, hat=True)
                drums(t, at + 3 * beat / 4, hat=True)
            tune = melody[(b * 4 + k) % len(melody)]
            if tune:
                t.note(at, tune, beat * 0.95, 0.18, "sine", attack=0.01, decay=0.4)
    return t


def main_menu_music():
    # 80 beats a minute, eight bars: 24 s. Calm: C, A minor, F, G.
    return music(80, 8, [("C", False), ("A", True), ("F", False), ("G", False)],
                 ["E5", None, "G5", None, "E5", None, "C5", None, "A4", None, "C5", "E5",
                  "D5", None, "B4", None], busy=False)


def game_play_music():
    # 120 beats a minute, sixteen bars: 32 s. Brisker: A minor, F, C, G.
    return music(120, 16, [("A", True), ("F", False), ("C", False), ("G", False)],
                 ["A4", "C5", "E5", None, "F4", "A4", "C5", None, "E4", "G4", "C5", "E5",
                  "D5", None, "B4", None, None, None, None, None, None, None, None, None,
                  None, None, None, None, None, None, None, None], busy=True)


def explosion():
    """A blast: a deep falling thump under a long roar of dark noise."""
    t = Track(1.6)
    t.add(0, sweep(120, 32, 1.2, 0.35), 1.0)
    roar = noise(1.6, 0.45, seed=61)
    dark = [0.0] * len(roar)
    last = 0.0
    for i, v in enumerate(roar):  # a one-pole low pass: rumble, not hiss
        last += 0.08 * (v - last)
        dark[i] = last
    t.add(0, dark, 3.5)
    t.add(0, noise(0.08, 0.02, seed=62), 0.5)  # the crack at the front
    return t


def fire_crackle():
    """A fire: a soft bed of low noise with seeded crackles and pops."""
    t = Track(3.0)
    bed = noise(3.0, 100.0, seed=71)
    soft = [0.0] * len(bed)
    last = 0.0
    for i, v in enumerate(bed):
        last += 0.05 * (v - last)
        soft[i] = last * min(1.0, i / (0.2 * RATE)) * min(1.0, (len(bed) - i) / (0.6 * RATE))
    t.add(0, soft, 1.5)
    rng = random.Random(72)
    at = 0.02
    while at < 2.8:
        t.add(at, noise(0.015, 0.004, seed=int(at * 1000)), rng.uniform(0.2, 0.6))
        at += rng.uniform(0.02, 0.16)
    return t


SOUNDS = {
    "ButtonClick": button_click,
    "Coin": coin,
    "WarningTick": warning_tick,
    "Win": win_jingle,
    "Fail": fail_jingle,
    "MainMenuMusic": main_menu_music,
    "GamePlayMusic": game_play_music,
    "Grenade6Short": explosion,
    "fire3": fire_crackle,
}


def asset_length(assets, name):
    # Clips that the game loads by bare name ("Grenade6Short") have their
    # asset at the top of the resources, one folder up from the others.
    path = os.path.join(assets, name + ".json")
    if not os.path.exists(path):
        path = os.path.join(os.path.dirname(os.path.normpath(assets)), name + ".json")
    with open(path) as f:
        return path, json.load(f)["fields"]["length"]


def write(path, track):
    tmp = path + ".tmp"
    with wave.open(tmp, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(track.pcm())
    os.replace(tmp, path)  # a build reading the folder never sees half a file


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", default=SOUNDS_DIR, help="where the WAV files go")
    parser.add_argument("--assets", default=SOUNDS_DIR, help="the clip assets (Name.json) to check lengths against")
    parser.add_argument("names", nargs="*", help="sounds to make (default: all)")
    args = parser.parse_args()
    names = args.names or list(SOUNDS)
    unknown = [n for n in names if n not in SOUNDS]
    if unknown:
        sys.exit("make_sounds: no sound named " + ", ".join(unknown))
    os.makedirs(args.out, exist_ok=True)
    for name in names:
        track = SOUNDS[name]()
        seconds = track.count / RATE
        asset, length = asset_length(args.assets, name)
        if abs(seconds - length) > 0.001:
            sys.exit("make_sounds: %s says %s s, but %s lasts %s s" % (asset, length, name, seconds))
        write(os.path.join(args.out, name + ".wav"), track)


if __name__ == "__main__":
    main()
