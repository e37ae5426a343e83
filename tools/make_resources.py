#!/usr/bin/env python3
"""Makes every picture, sound and cursor in resources/ from code; the same bytes on every run.

Each module in tools/artwork/ (but common.py) has generate(out) that returns {relative path: bytes}.
  make_resources.py            writes them into resources/
  make_resources.py --check    exits 1 when resources/ differs from what the generators make
"""
import importlib
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))


def build():
    files = {}
    for module_path in sorted((HERE / "artwork").glob("*.py")):
        if module_path.stem in ("common", "__init__"):
            continue
        module = importlib.import_module("artwork." + module_path.stem)
        for name, data in module.generate().items():
            if name in files:
                raise SystemExit(f"{name} is made twice")
            files[name] = data
    return files


def main(argv):
    check = "--check" in argv
    args = [a for a in argv if not a.startswith("--")]
    out = pathlib.Path(args[0]) if args else HERE.parent / "resources"
    bad = []
    for name, data in sorted(build().items()):
        target = out / name
        if check:
            if not target.exists() or target.read_bytes() != data:
                bad.append(name)
        else:
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_bytes(data)
    if bad:
        print("differs from its generator: " + ", ".join(bad))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
