#!/usr/bin/env python3
"""Writes the game's short sound effects as small WAV files (16-bit mono,
22050 Hz) under content/resources/Sounds/, next to their clip assets.

Each sound is a few plain tones with a quick fade, made from fixed numbers,
so running this again writes the same bytes. The clip assets' "length" must
match what is written here (the engine warns when they differ). The two music
tracks are not made here: their assets carry only a length.

    python3 tools/make_sounds.py
"""
import math
import os
import struct
import wave

RATE = 22050
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "content", "resources", "Sounds")

# name: (length in seconds, [(start, duration, frequency, loudness), ...])
SOUNDS = {
    "ButtonClick": (0.12, [(0.0, 0.12, 1200.0, 0.5)]),
    "Coin": (0.4, [(0.0, 0.1, 988.0, 0.45), (0.08, 0.32, 1319.0, 0.45)]),
    "WarningTick": (0.25, [(0.0, 0.08, 880.0, 0.5)]),
    "Win": (2.5, [(0.0, 0.4, 523.3, 0.4), (0.35, 0.4, 659.3, 0.4), (0.7, 0.4, 784.0, 0.4), (1.05, 1.45, 1046.5, 0.4)]),
    "Fail": (2.0, [(0.0, 0.5, 392.0, 0.4), (0.45, 0.5, 349.2, 0.4), (0.9, 1.1, 261.6, 0.4)]),
}


def render(length, notes):
    count = int(round(length * RATE))
    samples = [0.0] * count
    for start, duration, freq, loud in notes:
        first = int(start * RATE)
        n = min(int(duration * RATE), count - first)
        for i in range(n):
            t = i / RATE
            fade = min(1.0, i / (0.005 * RATE)) * (1.0 - i / n) ** 2  # soft attack, falling tail
            samples[first + i] += loud * fade * math.sin(2 * math.pi * freq * t)
    return b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, (length, notes) in SOUNDS.items():
        path = os.path.join(OUT, name + ".wav")
        with wave.open(path, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(render(length, notes))
        print(path)


if __name__ == "__main__":
    main()
