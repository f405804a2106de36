#!/usr/bin/python3
"""The .lrc of each song as two readers take it.

    read_back_lrc.py VERSLAB_LRC FOLDER...

- ffmpeg's LRC reader (`ffmpeg -i song.lrc -f srt -`): every cue that holds
  words lasts some time, and the last of them until the stamp that clears
  it, where its singing ends; as many cues hold words as the .lrc has lines
  of words.
- clrc (npm, the page's development dependency, in web/node_modules): no
  line it cannot read, and every line of words read with its stamp.

Prints the figures and each problem; exits 1 when there is any.
"""
import json
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
STAMP = re.compile(r"^\[(\d+):(\d\d)\.(\d\d)\](.*)$")

CLRC = """
const {createRequire} = require('node:module');
const req = createRequire(process.argv[1]);
const clrc = req('clrc');
const text = require('node:fs').readFileSync(0, 'utf8');
const lines = clrc.parse(text);
console.log(JSON.stringify({
  invalid: lines.filter((l) => l.type === 'invalid' && l.raw !== '').map((l) => l.raw),
  words: lines.filter((l) => l.type === 'lyric' && l.content.trim() !== '').map((l) => [l.startMillisecond, l.content]),
}));
"""


def lrc_lines(text):
    """(milliseconds, words) of each stamped line, in order."""
    out = []
    for line in text.split("\n"):
        m = STAMP.match(line)
        if m:
            out.append((((int(m[1]) * 60 + int(m[2])) * 100 + int(m[3])) * 10, m[4]))
    return out


def ffmpeg_cues(path):
    r = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "srt", "-"], capture_output=True)
    if r.returncode != 0:
        return None
    text = r.stdout.decode("utf-8", "replace")
    cues = []
    for block in re.split(r"\n\n+", text.strip()):
        rows = block.split("\n")
        m = re.match(r"(\d+):(\d\d):(\d\d),(\d{3}) --> (\d+):(\d\d):(\d\d),(\d{3})", rows[1] if len(rows) > 1 else "")
        if not m:
            continue
        ms = [((int(m[i]) * 60 + int(m[i + 1])) * 60 + int(m[i + 2])) * 1000 + int(m[i + 3]) for i in (1, 5)]
        cues.append((ms[0], ms[1], "\n".join(rows[2:])))
    return cues


def main():
    tool, folders = sys.argv[1], sys.argv[2:]
    package = os.path.join(ROOT, "web", "package.json")
    if not os.path.isdir(os.path.join(ROOT, "web", "node_modules", "clrc")):
        print("read_back_lrc: clrc is not installed: run `npm ci` in web/")
        return 1
    problems = []
    songs = lines_of_words = cues_of_words = 0
    with tempfile.TemporaryDirectory() as work:
        for folder in folders:
            for entry in sorted(os.listdir(folder)):
                if not entry.lower().endswith((".kar", ".mid", ".midi")):
                    continue
                lrc = os.path.join(work, "song.lrc")
                r = subprocess.run([tool, "-f", "-o", lrc, os.path.join(folder, entry)], capture_output=True)
                if r.returncode != 0:
                    continue  # no words: nothing to read back
                songs += 1
                with open(lrc, encoding="utf-8") as f:
                    text = f.read()
                stamped = lrc_lines(text)
                words = [(ms, w) for ms, w in stamped if w.strip()]
                lines_of_words += len(words)
                cues = ffmpeg_cues(lrc)
                if cues is None:
                    problems.append(f"{entry}: ffmpeg cannot read the .lrc")
                    continue
                held = [c for c in cues if c[2].strip()]
                cues_of_words += len(held)
                if len(held) != len(words):
                    problems.append(f"{entry}: ffmpeg reads {len(held)} cues of words for {len(words)} lines")
                for start, end, cue in held:
                    if end <= start:
                        problems.append(f"{entry}: the cue {cue!r} at {start} ms lasts no time")
                # The last line of words lasts until the stamp after it.
                last = max(i for i, (ms, w) in enumerate(stamped) if w.strip())
                if last + 1 == len(stamped):
                    problems.append(f"{entry}: nothing ends the last line")
                elif held and held[-1][1] != stamped[last + 1][0]:
                    problems.append(f"{entry}: the last cue ends at {held[-1][1]} ms, its singing at {stamped[last + 1][0]} ms")
                r = subprocess.run(["node", "-e", CLRC, package], input=text.encode(), capture_output=True)
                if r.returncode != 0:
                    problems.append(f"{entry}: clrc: {r.stderr.decode(errors='replace').strip()[:200]}")
                    continue
                read = json.loads(r.stdout)
                if read["invalid"]:
                    problems.append(f"{entry}: clrc cannot read {read['invalid'][0]!r}")
                if [ms for ms, _ in read["words"]] != [ms for ms, _ in words]:
                    problems.append(f"{entry}: clrc reads {len(read['words'])} lines of words for {len(words)}")
    print(f"read back: {songs} songs, {lines_of_words} lines of words; ffmpeg {cues_of_words} cues of words; "
          f"{len(problems)} problems")
    for p in problems[:40]:
        print("  ", p)
    return 1 if problems or songs == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
