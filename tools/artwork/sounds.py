"""The game's sounds: leaf rustles, the opened leaf, the find, the time-out, the volume sample, silence."""
import math

from .common import TAU, Noise, envelope, wav

RATE = 22050
FADE_SECONDS = 0.004


def _seconds(s):
    return int(RATE * s)


def rustle(seed, length, low, high, grains, level):
    """Band-limited noise in a few grains, like a leaf brushing against others.

    low and high are one-pole filter coefficients (0..1): the band between them colours the noise.
    """
    n = _seconds(length)
    noise = Noise(seed)
    jitter = Noise(seed * 7 + 3)
    starts = sorted(int(n * (0.05 + 0.6 * (k / grains) + 0.08 * jitter.next())) for k in range(grains))
    grain_len = n // (grains + 1)
    lp_fast = lp_slow = 0.0
    out = []
    for i in range(n):
        x = noise.next()
        lp_fast += high * (x - lp_fast)
        lp_slow += low * (lp_fast - lp_slow)
        band = lp_fast - lp_slow
        amp = 0.0
        for s in starts:
            if s <= i < s + grain_len:
                amp = max(amp, envelope(i - s, grain_len, grain_len // 8, 2.0))
        out.append(band * amp * level * envelope(i, n, _seconds(0.005), 0.7))
    return out


def pop():
    """A soft pop: a short downward sweep with a round body."""
    n = _seconds(0.12)
    phase = 0.0
    out = []
    for i in range(n):
        t = i / n
        freq = 520 * (1 - t) + 180 * t
        phase += TAU * freq / RATE
        out.append(0.55 * math.sin(phase) * envelope(i, n, _seconds(0.004), 3.0))
    return out


def chime():
    """A bright two-note chime (E6 then B6) with bell-like partials."""
    n = _seconds(0.55)
    notes = [(0.0, 1318.5), (0.09, 1975.5)]
    out = [0.0] * n
    for start, freq in notes:
        s = _seconds(start)
        for i in range(s, n):
            t = (i - s) / RATE
            decay = math.exp(-t * 7.0)
            attack = min(1.0, (i - s) / _seconds(0.003))
            v = (math.sin(TAU * freq * t) + 0.35 * math.sin(TAU * freq * 2.76 * t) * math.exp(-t * 12)
                 + 0.2 * math.sin(TAU * freq * 5.4 * t) * math.exp(-t * 20))
            out[i] += 0.3 * v * decay * attack
    return out


def falling():
    """A falling tone, a little reedy, ending softly."""
    n = _seconds(0.5)
    phase = 0.0
    out = []
    for i in range(n):
        t = i / n
        freq = 660 * (1 - t) ** 1.3 + 196 * (1 - (1 - t) ** 1.3)
        phase += TAU * freq / RATE
        v = math.sin(phase) + 0.3 * math.sin(2 * phase) + 0.12 * math.sin(3 * phase)
        out.append(0.38 * v * envelope(i, n, _seconds(0.01), 1.2))
    return out


def click():
    """A short wooden click."""
    n = _seconds(0.04)
    noise = Noise(99)
    out = []
    for i in range(n):
        t = i / RATE
        v = 0.7 * math.sin(TAU * 1800 * t) + 0.3 * noise.next()
        out.append(0.6 * v * math.exp(-t * 160))
    return out


def edges_faded(samples):
    """The clip starting and ending at zero through a short raised-cosine fade, so a play does not click
    where it starts or stops."""
    n = min(_seconds(FADE_SECONDS), len(samples) // 2)
    out = list(samples)
    for i in range(n):
        gain = 0.5 - 0.5 * math.cos(math.pi * i / n)
        out[i] *= gain
        out[-1 - i] *= gain
    return out


def generate():
    clips = {
        "Move1Snd.wav": rustle(11, 0.22, 0.05, 0.55, 3, 0.9),
        "Move2Snd.wav": rustle(23, 0.30, 0.02, 0.35, 4, 1.1),
        "Move3Snd.wav": rustle(37, 0.18, 0.10, 0.80, 2, 0.8),
        "Move4Snd.wav": rustle(51, 0.26, 0.04, 0.45, 5, 1.0),
        "TestSnd.wav": pop(),
        "HitSnd.wav": chime(),
        "OutSnd.wav": falling(),
        "SoundVolSnd.wav": click(),
        "SilenceSnd.wav": [0.0] * _seconds(0.05),
    }
    return {name: wav(edges_faded(samples), RATE) for name, samples in clips.items()}
