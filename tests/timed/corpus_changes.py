#!/usr/bin/python3
"""What each rule of the timed lyric changed on a corpus, against an
earlier build of the engine (one whose timed_dump --stamps rows have no end
column).

    corpus_changes.py OLD_TIMED_DUMP NEW_TIMED_DUMP CORPUS_DIR

Prints a table: per rule, the files and the lines it changed. Each line of
the new lyric is put down to the first rule below that explains it.
"""
import collections
import os
import re
import subprocess
import sys
import unicodedata


def dump(tool, path, *args):
    return subprocess.run([tool, *args, path], check=True, capture_output=True).stdout


def stamps(tool, path, ends):
    """(source, [(track, start, end, [texts]) or (track, start, end, None) for a clearing])"""
    rows = dump(tool, path, "--stamps").split(b"\n")
    source = rows[0].decode().partition("\t")[0]
    lines = collections.OrderedDict()
    for row in rows[1:]:
        if not row:
            continue
        cells = row.split(b"\t")
        if ends:
            number, track, start, end, data = cells
        else:
            number, track, start, data = cells
            end = start
        line = lines.setdefault(int(number), [int(track), int(start), int(end), []])
        line[2] = int(end)
        if data:
            line[3].append(bytes.fromhex(data.decode()))
    return source, [(t, s, e, texts or None) for t, s, e, texts in lines.values()]


def text(pieces, utf8):
    raw = b"".join(pieces)
    words = raw.decode("utf-8", "replace") if utf8 else raw.decode("cp1252", "replace")
    return "".join(c for c in words if not unicodedata.category(c).startswith("C"))


def tags(tool, path):
    lrc = dump(tool, path, "--lrc").decode("utf-8", "replace")
    return re.findall(r"^\[(ti|ar):(.*)\]$", lrc, re.M)


def main():
    old_tool, new_tool, corpus = sys.argv[1:4]
    files = collections.defaultdict(set)
    lines = collections.Counter()
    rules = ["breaks stamped where singing stops", "a clearing stamp after the last line",
             "a clearing stamp at a pause of 5 s or more", "lines that end with their notes, before the next line",
             "information never words", "a NUL ends an event's words", "one track", "the better lyric-event track",
             "every file in lines", "tidy lines", "tags that read as a title and an artist"]

    def count(rule, entry, n=1):
        if n:
            files[rule].add(entry)
            lines[rule] += n

    total_files = total_lines = 0
    for entry in sorted(os.listdir(corpus)):
        path = os.path.join(corpus, entry)
        if not entry.lower().endswith((".kar", ".mid", ".midi")):
            continue
        old_source, old = stamps(old_tool, path, False)
        new_source, new = stamps(new_tool, path, True)
        if new_source == "none":
            continue
        total_files += 1
        total_lines += len(new)
        raw = b"".join(b"".join(l[3]) for l in old if l[3])
        try:
            raw.decode("utf-8")
            utf8 = True
        except UnicodeDecodeError:
            utf8 = False
        old_words = [(t, s, text(p, utf8)) for t, s, e, p in old if p]
        new_words = [(t, s, text(p, True)) for t, s, e, p in new if p]
        new_track = new_words[0][0]

        # Clearing stamps: after the last line, at the old breaks, at pauses.
        count(rules[1], entry, 1 if new[-1][3] is None else 0)
        old_breaks = set()
        for i, (t, s, e, p) in enumerate(old):
            if p is None and i + 1 < len(old) and old[i + 1][3]:
                old_breaks.add(text(old[i + 1][3], utf8).strip(" "))
        moved = pauses = noted = 0
        for i, (t, s, e, p) in enumerate(new):
            following = new[i + 1] if i + 1 < len(new) else None
            if p is None and following is not None:
                if text(following[3], True) in old_breaks:
                    moved += 1 if s < following[1] else 0
                else:
                    pauses += 1
            elif p is not None and following is not None and following[3] is not None and e < following[1]:
                noted += 1
        count(rules[0], entry, moved)
        count(rules[2], entry, pauses)
        count(rules[3], entry, noted)

        old_texts = [w for t, s, w in old_words]
        new_texts = [w for t, s, w in new_words]
        # Lines of words as they were against as they are.
        # An @ event joined to words, or words joined to one and dropped.
        stripped = [w.strip(" ") for w in old_texts]
        count(rules[4], entry, sum(1 for w in stripped if "@" in w and w not in new_texts) +
              sum(1 for w in new_texts if w not in stripped and not any(w in o for o in stripped)))
        count(rules[5], entry, sum(1 for t, s, e, p in old if p and b"\0" in b"".join(p)))
        count(rules[6], entry, sum(1 for t, s, w in old_words if t != new_track) if old_source == new_source else 0)
        if old_source == new_source == "lyric-events" and old_words and old_words[0][0] != new_track:
            count(rules[7], entry, len(new_words))
        if len(old_words) == 1 and len(new_words) > 1:
            count(rules[8], entry, len(new_words))
        count(rules[9], entry, sum(1 for w in old_texts if w != w.strip(" ") and w.strip(" ") in new_texts) +
              sum(1 for w in stripped if not w))
        old_tags, new_tags = tags(old_tool, path), tags(new_tool, path)
        if old_tags != new_tags:
            count(rules[10], entry, len(set(old_tags) ^ set(new_tags)))
            print(f"  tags of {entry}: {old_tags} -> {new_tags}")
    print(f"{total_files} files with words, {total_lines} lines of .lrc (stamps alone included)")
    print(f"{'rule':58} {'files':>5} {'lines':>6}")
    for rule in rules:
        print(f"{rule:58} {len(files[rule]):5} {lines[rule]:6}")
    for rule in rules[4:10]:
        if files[rule]:
            print(f"{rule}: " + "; ".join(sorted(files[rule])))


if __name__ == "__main__":
    main()
