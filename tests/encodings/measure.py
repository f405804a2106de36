#!/usr/bin/env python3
"""Runs verslab-lrc on the labelled songs (make_songs.py) and counts, for
each language and encoding, the songs whose words come out exactly: the
words as written, after NFC, less the format characters the words never
hold, compared with the stamps, line breaks and blanks taken out (where
lines break and how blanks fall is the lines' business, not the
encoding's).

    measure.py --tool VERSLAB_LRC --songs DIR [--launcher CMD] [--only L.E,...]
               [--per-pair N] [--sizes BYTES,...] [--words N,...] [--keep DIR] [--check] [--table]

--check fails (1) below 98 % in all or 90 % for a pair, and skips (77)
where fewer than 30 languages' catalogs are installed; --keep writes each
.lrc there (for comparing hosts); --table prints the table in Markdown."""
import argparse
import collections
import os
import re
import shlex
import subprocess
import sys
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
STAMP = re.compile(r"^(\[\d+:\d\d\.\d\d\])+")
TAG = re.compile(r"^\[[a-z]+:.*\]$")
WORD_STAMP = re.compile(r"<\d+:\d\d\.\d\d>")


def words_of_lrc(text):
    words = []
    for line in text.split("\n"):
        if TAG.match(line):
            continue
        line = WORD_STAMP.sub("", STAMP.sub("", line))
        words.extend(line.split())
    return "".join(words)


def left_out(c):
    o = ord(c)
    if o in (0x200C, 0x200D):
        return False
    return unicodedata.category(c) in ("Cc", "Cf", "Zl", "Zp")


def words_expected(text):
    text = "".join(c for c in unicodedata.normalize("NFC", text) if c in "\n " or not left_out(c))
    return "".join(text.split())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--songs", required=True)
    parser.add_argument("--launcher", default="")
    parser.add_argument("--only", default="")
    parser.add_argument("--per-pair", type=int, default=6)
    parser.add_argument("--keep", default="")
    parser.add_argument("--sizes", default="", help="make_songs.py's --sizes")
    parser.add_argument("--words", default="", help="make_songs.py's --words")
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--table", action="store_true")
    args = parser.parse_args()

    made = subprocess.run([sys.executable, os.path.join(HERE, "make_songs.py"), args.songs,
                           "--per-pair", str(args.per_pair), "--only", args.only]
                          + (["--sizes", args.sizes] if args.sizes else [])
                          + (["--words", args.words] if args.words else []),
                          capture_output=True, text=True)
    if made.returncode != 0:
        sys.stderr.write(made.stderr)
        return 1
    songs = sorted(f[:-4] for f in os.listdir(args.songs) if f.endswith(".kar"))
    if args.only:
        wanted = set(args.only.split(","))
        songs = [s for s in songs if ".".join(s.split(".")[:2]) in wanted]
    languages = {s.split(".")[0] for s in songs}
    if args.check and len(languages) < 30:
        print(f"only {len(languages)} languages' catalogs installed (30 wanted): skipped")
        return 77
    if args.keep:
        os.makedirs(args.keep, exist_ok=True)
    launcher = shlex.split(args.launcher)
    results = collections.defaultdict(lambda: [0, 0])
    misses = []
    for stem in songs:
        language, encoding, _ = stem.split(".")
        path = os.path.join(args.songs, stem + ".kar")
        run = subprocess.run(launcher + [args.tool, "-o", "-", path], capture_output=True)
        got = unicodedata.normalize("NFC", words_of_lrc(run.stdout.decode("utf-8", "replace")))
        with open(os.path.join(args.songs, stem + ".txt"), encoding="utf-8") as f:
            want = words_expected(f.read())
        ok = run.returncode == 0 and got == want
        pair = results[(language, encoding)]
        pair[0] += ok
        pair[1] += 1
        if not ok:
            at = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b), min(len(got), len(want)))
            misses.append(f"{stem}: status {run.returncode}, at {at}: got {got[at:at + 30]!r}, "
                          f"want {want[at:at + 30]!r} {run.stderr.decode('utf-8', 'replace').strip()}")
        if args.keep:
            with open(os.path.join(args.keep, stem + ".lrc"), "wb") as f:
                f.write(run.stdout)
    exact = sum(r[0] for r in results.values())
    total = sum(r[1] for r in results.values())
    if args.table:
        print("| language | encoding | exact |")
        print("|---|---|---|")
        for (language, encoding), (good, n) in sorted(results.items()):
            print(f"| {language} | {encoding} | {good}/{n} |")
    else:
        for (language, encoding), (good, n) in sorted(results.items()):
            print(f"{language:6} {encoding:13} {good}/{n}")
    for m in misses:
        print(m)
    print(f"{exact} of {total} songs exact ({100.0 * exact / max(1, total):.1f} %), "
          f"{len(languages)} languages, {len(results)} language/encoding pairs")
    if args.check:
        worst = min((good / n for good, n in results.values()), default=0)
        if exact < 0.98 * total or worst < 0.9:
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
