#!/usr/bin/env python3
"""Every shipped sound starts and ends at zero and fades in and out, so a play does not click at either end;
the silent clip is all zeros, which is how the player knows it for silence."""
import pathlib
import struct
import sys
import unittest

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])
RESOURCES = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else ROOT / "resources"
# Near either end a sample stays within a straight ramp from zero that would reach full scale in this time: no
# step there is larger than about 2 % of full scale.
RAMP_SECONDS = 0.002


def read_wav(path):
    """16-bit mono PCM: (rate, samples)."""
    data = path.read_bytes()
    assert data[:4] == b"RIFF" and data[8:12] == b"WAVE", path
    pos, rate, samples = 12, None, None
    while pos + 8 <= len(data):
        kind, size = struct.unpack("<4sI", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + size]
        if kind == b"fmt ":
            form, channels, rate, _, _, bits = struct.unpack("<HHIIHH", body[:16])
            assert (form, channels, bits) == (1, 1, 16), f"{path.name}: not 16-bit mono PCM"
        elif kind == b"data":
            samples = list(struct.unpack(f"<{size // 2}h", body[:size // 2 * 2]))
        pos += 8 + size + (size & 1)
    assert rate and samples is not None, f"{path.name}: no format or no samples"
    return rate, samples


class SoundEdges(unittest.TestCase):
    def test_every_sound_fades_in_from_zero_and_out_to_zero(self):
        files = sorted(RESOURCES.glob("*.wav"))
        self.assertTrue(files, f"no sounds in {RESOURCES}")
        for path in files:
            with self.subTest(file=path.name):
                rate, s = read_wav(path)
                self.assertGreater(len(s), 0)
                self.assertEqual((s[0], s[-1]), (0, 0), "first and last sample")
                ramp = rate * RAMP_SECONDS
                for label, edge in (("start", s), ("end", s[::-1])):
                    for i, v in enumerate(edge[:int(ramp)]):
                        self.assertLessEqual(abs(v), 32767 * i / ramp,
                                             f"sample {i} from the {label} jumps to {v}")

    def test_the_silent_sound_is_all_zeros_and_every_other_one_sounds(self):
        for path in sorted(RESOURCES.glob("*.wav")):
            with self.subTest(file=path.name):
                peak = max(map(abs, read_wav(path)[1]))
                if path.name == "SilenceSnd.wav":
                    self.assertEqual(peak, 0)
                else:
                    self.assertGreater(peak, 3000)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
