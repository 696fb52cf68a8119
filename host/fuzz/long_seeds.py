#!/usr/bin/env python3
"""Writes long seed inputs for the fuzz targets that read links and log text: from the lengths at
which a backtracking matcher overflows its stack (tens of thousands of characters) to several MB.
Usage: long_seeds.py OUTPUT_DIR; seeds go to OUTPUT_DIR/<fuzz target>/."""

import pathlib
import sys

LENGTHS = (60_000, 1 << 20, 4 << 20)

SHAPES = {
    "fuzz_open_path": lambda n: {
        "https-path": "https://example.com/" + "a" * n,
        "https-host": "https://" + "a" * n,
        "mailto-query": "mailto:a@example.com?subject=" + "s" * n + "&attach=/etc/passwd",
        "tel": "tel:" + "1" * n,
    },
    "fuzz_redaction": lambda n: {
        "token": "GET https://api/x?token=" + "k" * n + "&next=1",
        "bearer": "authorization: Bearer " + "b" * n,
        "jwt": "eyJ" + "j" * (n // 3) + ".eyJ" + "j" * (n // 3) + "." + "s" * (n // 3),
        "json-password": '{"password":"' + "p\\\"" * (n // 3) + '"}',
        "cookie": "Cookie: " + "c" * n,
    },
}


def main() -> None:
    out = pathlib.Path(sys.argv[1])
    for target, shapes in SHAPES.items():
        folder = out / target
        folder.mkdir(parents=True, exist_ok=True)
        for length in LENGTHS:
            for name, text in shapes(length).items():
                seed = folder / f"{name}-{length}"
                if not seed.exists():
                    seed.write_bytes(text.encode())


if __name__ == "__main__":
    main()
