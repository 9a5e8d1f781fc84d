#!/usr/bin/env python3
"""Compares our extraction with python-docx and with a bare inflate-plus-parse.

For generated contracts of about 300, 5,000 and 50,000 paragraphs it prints, in one run:
our extraction time (CPU time, best of several runs); its ratio to (a) python-docx doing the same extraction (skipped with a
message when python-docx is absent) and (b) inflating the main part plus a bare pugixml parse;
and our peak memory over the main part's inflated size. The largest size is checked against
the targets: at least 30x faster than python-docx, within 2x of inflate-plus-parse, peak
memory under 4x the inflated main part.

Usage: bench/compare_extract.py [--build-dir DIR] [--sizes 300,5000,50000] [--repeat N]
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time
import unicodedata

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

WHITE_SPACE = "".join(
    chr(c)
    for c in list(range(0x09, 0x0E)) + list(range(0x1C, 0x21))
    + [0x85, 0xA0, 0x1680] + list(range(0x2000, 0x200B))
    + [0x2028, 0x2029, 0x202F, 0x205F, 0x3000]
)


def python_docx_blocks(path, docx):
    """The same extraction with python-docx: paragraphs, then table rows."""

    def normalize(text):
        return unicodedata.normalize("NFKC", text).strip(WHITE_SPACE)

    document = docx.Document(path)
    blocks = []
    for paragraph in document.paragraphs:
        text = normalize(paragraph.text)
        if text:
            blocks.append(("本文", text))
    for table in document.tables:
        for row in table.rows:
            cells = [cell.text.strip(WHITE_SPACE) for cell in row.cells]
            joined = " | ".join(cell for cell in cells if cell)
            text = normalize(joined) if joined else ""
            if text:
                blocks.append(("表", text))
    return blocks


def probe(build_dir, *args):
    exe = os.path.join(build_dir, "bench", "extract_probe")
    out = subprocess.run([exe, *map(str, args)], check=True, capture_output=True, text=True).stdout
    return dict(item.split("=") for item in out.split())


def import_docx():
    """python-docx, looking in the system's Python too when another one runs this script."""
    try:
        import docx  # Debian: python3-docx
        return docx
    except ImportError:
        pass
    system_python = "/usr/bin/python3"
    if os.path.exists(system_python) and os.path.realpath(sys.executable) != os.path.realpath(
            system_python) and not os.environ.get("VANTREL_COMPARE_REEXEC"):
        os.environ["VANTREL_COMPARE_REEXEC"] = "1"
        os.execv(system_python, [system_python, os.path.abspath(__file__), *sys.argv[1:]])
    return None


def main():
    docx = import_docx()
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", default=os.environ.get("BENCH_BUILD_DIR",
                                                              os.path.join(ROOT, "build", "bench")))
    parser.add_argument("--sizes", default="300,5000,50000")
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args()

    subprocess.run(["cmake", "-S", ROOT, "-B", args.build_dir, "-G", "Ninja",
                    "-DCMAKE_BUILD_TYPE=Release", "-DVANTREL_BUILD_BENCH=ON",
                    "-DVANTREL_BUILD_TESTS=OFF", "-DVANTREL_BUILD_UI=OFF"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", args.build_dir, "--target", "extract_probe"],
                   check=True, stdout=subprocess.DEVNULL)

    if docx is None:
        print("python-docx is not installed (apt-get install python3-docx): "
              "the python-docx comparison is skipped.")

    sizes = [int(s) for s in args.sizes.split(",")]
    print(f"{'paragraphs':>10} {'part MiB':>9} {'ours ms':>9} {'parse ms':>9} {'ours/parse':>10} "
          f"{'py-docx ms':>11} {'py/ours':>8} {'peak/part':>9} {'blocks':>13}")
    last = None
    with tempfile.TemporaryDirectory() as work:
        for size in sizes:
            path = os.path.join(work, f"contract_{size}.docx")
            probe(args.build_dir, "write", size, path)
            ours = probe(args.build_dir, "ours", path, args.repeat)
            base = probe(args.build_dir, "baseline", path, args.repeat)
            ours_s = float(ours["seconds"])
            base_s = float(base["seconds"])
            inflated = int(ours["inflated_bytes"])
            peak_ratio = int(ours["peak_bytes"]) / inflated
            py_s = None
            py_blocks = "-"
            if docx is not None:
                best = None
                for _ in range(1 if size >= 50000 else 3):
                    # CPU time, as for our side: wall time on a shared machine is noise.
                    start = time.process_time()
                    blocks = python_docx_blocks(path, docx)
                    took = time.process_time() - start
                    best = took if best is None else min(best, took)
                py_s = best
                py_blocks = str(len(blocks))
            print(f"{size:>10} {inflated / 2**20:>9.1f} {ours_s * 1e3:>9.1f} {base_s * 1e3:>9.1f} "
                  f"{ours_s / base_s:>10.2f} "
                  f"{(f'{py_s * 1e3:.0f}' if py_s else '-'):>11} "
                  f"{(f'{py_s / ours_s:.1f}' if py_s else '-'):>8} {peak_ratio:>9.2f} "
                  f"{ours['blocks'] + '/' + py_blocks:>13}")
            last = (size, ours_s, base_s, py_s, peak_ratio)

    size, ours_s, base_s, py_s, peak_ratio = last
    print(f"\nTargets on {size} paragraphs:")
    misses = 0
    checks = [("ours within 2x of inflate-plus-parse", ours_s / base_s <= 2.0, f"{ours_s / base_s:.2f}x"),
              ("peak memory under 4x the inflated main part", peak_ratio < 4.0, f"{peak_ratio:.2f}x")]
    if py_s is not None:
        checks.insert(0, ("at least 30x faster than python-docx", py_s / ours_s >= 30.0,
                          f"{py_s / ours_s:.1f}x"))
    for name, ok, figure in checks:
        print(f"  {'met ' if ok else 'MISS'}  {name}: {figure}")
        misses += 0 if ok else 1
    return 1 if misses else 0


if __name__ == "__main__":
    sys.exit(main())
