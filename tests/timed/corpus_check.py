#!/usr/bin/python3
"""The timed-lyric engine against two other readings of each karaoke file.

    corpus_check.py TIMED_DUMP VERSLAB CORPUS_DIR

- verslab: where the words come from the text events, the lines are the
  lines of verslab's own lyric file as a singer would read them: decoded
  (UTF-8 where the words are, else Windows-1252 as timed_dump reads them),
  control characters out, no blank at either end, empty lines and
  soft-karaoke @ lines aside. Where the timed lyric departs from verslab by
  design the file is named in DEPARTURES with its reason and the departure
  itself is checked; any other difference, or a departure that no longer
  holds, fails.
- verslab's walk: the text events it takes (any FF 01 pair, a one-byte
  length) against those of the real decode; every file where they differ
  is listed, with the count of events that only one of them sees.
- no line of words longer than MOST_CHARACTERS characters.
- mido (Debian's python3-mido, an independent decoder): every syllable's
  stamp lies within 0.01 s of the time mido gives the event that holds it,
  on the files mido can parse.

Prints the figures; exits 1 when lines differ from verslab's or a stamp
disagrees with mido.
"""
import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unicodedata

import mido

TRAILER_SIZE = 71
# No line a player shows runs longer: the songs' own lines are shorter, and
# one without line ends is cut at 60.
MOST_CHARACTERS = 120
PREFIX = "sempogi-PHP-Karaoke-Player__"

# Files whose .lrc words are verslab's but for a rule of the timed lyric:
# the reason, and what the lines are then.
DEPARTURES = {
    # A second track also holds `\`: verslab's rule takes words from both,
    # the timed lyric from the one with more, so its stamps never go back.
    "Alphaville - Forever Young.kar": "one track: the other track's lines left out",
    # "ng maling akala. @MM;30;0;..." in verslab's last line.
    "Maling Akala-Brownman Revival.kar": "information: an @ event among the words is none of them",
}


def one_track(theirs, ours):
    """Ours are theirs less whole lines, in order."""
    left = iter(theirs)
    return len(ours) < len(theirs) and all(any(line == t for t in left) for line in ours)


def information(theirs, ours):
    """Ours are theirs with each @ event's text taken out."""
    return ours == [line for line in (re.sub(r" ?@\S*", "", t).strip(" ") for t in theirs) if line] and ours != theirs


CHECKS = {"one track": one_track, "information": information}


def readable(data, utf8):
    """Words as a singer reads them: decoded, no control character, no
    blank at either end."""
    text = data.decode("utf-8", "replace") if utf8 else data.decode("cp1252", "replace")
    return "".join(c for c in text if not unicodedata.category(c).startswith("C")).strip(" ")


def is_utf8(data):
    try:
        data.decode("utf-8")
        return True
    except UnicodeDecodeError:
        return False


def engine(dump, path):
    out = subprocess.run([dump, "--stamps", path], check=True, capture_output=True).stdout
    rows = out.split(b"\n")
    source, _, why = rows[0].decode().partition("\t")
    lines = collections.OrderedDict()
    for row in rows[1:]:
        if not row:
            continue
        number, track, centiseconds, _end, data = row.split(b"\t")
        syllables = lines.setdefault(int(number), [])
        if data:
            syllables.append((int(track), int(centiseconds), bytes.fromhex(data.decode())))
    return source, why, list(lines.values())


def verslab_lines(tool, path):
    with tempfile.TemporaryDirectory() as work:
        copy = os.path.join(work, "song.kar")
        shutil.copyfile(path, copy)
        subprocess.run([tool, copy], cwd=work, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        with open(os.path.join(work, "song.txt"), "rb") as f:
            text = f.read()
    return [line for line in text[:-TRAILER_SIZE].split(b"\r\n") if line]


def decoded_texts(dump, path):
    out = subprocess.run([dump, "--texts", path], check=True, capture_output=True).stdout
    return [bytes.fromhex(row.split(b"\t")[1].decode()) for row in out.split(b"\n") if row]


def walked_texts(data):
    """The text events of verslab's byte walk: FF 01 wherever the pair
    stands, a one-byte length, chunk lengths' low 16 bits."""
    texts = []
    at = 14
    count = (data[10] << 8 | data[11]) if len(data) >= 12 else 0
    for _ in range(count):
        if at + 8 > len(data):
            break
        length = data[at + 6] << 8 | data[at + 7]
        at += 8
        end = at + length
        while at < end and at < len(data):
            at += 1
            if data[at - 1] != 0xFF or at >= len(data):
                continue
            at += 1
            if data[at - 1] != 0x01 or at >= len(data):
                continue
            size = data[at]
            texts.append(data[at + 1:at + 1 + size])
            at += 1 + size
    return texts


def only_in_one(a, b):
    left, right = collections.Counter(a), collections.Counter(b)
    return sum((left - right).values()), sum((right - left).values())


def mido_events(path):
    """Per track (from 1): [(seconds, type, bytes)] of text and lyric events."""
    song = mido.MidiFile(path)
    ppq = song.ticks_per_beat
    ticked = []
    tempos = []
    for number, track in enumerate(song.tracks, 1):
        tick = 0
        events = []
        for msg in track:
            tick += msg.time
            if msg.type == "set_tempo":
                tempos.append((tick, number, msg.tempo))
            elif msg.type in ("text", "lyrics"):
                events.append((tick, msg.type, msg.text.encode("latin-1")))
        ticked.append(events)
    tempos.sort(key=lambda t: t[0])  # stable: at one tick, the later track wins

    def seconds(tick, number):
        at, last, tempo = 0.0, 0, 500000
        for t, n, value in tempos:
            if song.type == 2 and n != number:
                continue
            if t > tick:
                break
            at += (t - last) * tempo / ppq / 1e6
            last, tempo = t, value
        return at + (tick - last) * tempo / ppq / 1e6

    return {n: [(seconds(t, n), kind, data) for t, kind, data in events]
            for n, events in enumerate(ticked, 1)}


def holds(event, kind, syllable):
    """Whether `syllable` (UTF-8, tidy) is the whole of `event`'s words or one
    of its pieces between line ends; the words end at a NUL."""
    _, event_kind, data = event
    data = data.split(b"\0")[0]
    utf8 = is_utf8(data)
    words = readable(syllable, True)
    return event_kind == kind and (words == readable(data, utf8) or
                                   words in [readable(p, utf8) for p in re.split(rb"[/\\\r\n]", data)])


def check_times(source, lines, events, name, problems):
    kind = "lyrics" if source == "lyric-events" else "text"
    at = collections.defaultdict(lambda: -1)  # per track, the event of the latest syllable
    checked = 0
    for line in lines:
        for place, (track, centiseconds, data) in enumerate(line):
            candidates = events.get(track, [])
            # Within a line each syllable has an event of its own; a line's
            # first may share the event whose line end ended the line before.
            i = at[track] + 1
            if place == 0 and i > 0 and re.search(rb"[/\\\r\n]", candidates[i - 1][2]):
                i -= 1
            while i < len(candidates) and not holds(candidates[i], kind, data):
                i += 1
            if i == len(candidates):
                problems.append(f"{name}: no {kind} event of track {track} holds {data!r}")
                return checked
            at[track] = i
            seconds = candidates[i][0]
            if abs(seconds - centiseconds / 100) > 0.01 + 1e-9:
                problems.append(f"{name}: {data!r} at {centiseconds / 100:.2f} s, mido {seconds:.4f} s")
            checked += 1
    return checked


def main():
    dump, tool, corpus = sys.argv[1:4]
    sources = collections.Counter()
    reasons = collections.Counter()
    verslab_differs = []
    departed = []
    walk_differs = []
    info_lines = 0
    parsed = refused = syllables = 0
    problems = []
    longest = (0, "")
    for entry in sorted(os.listdir(corpus)):
        path = os.path.join(corpus, entry)
        if not entry.lower().endswith((".kar", ".mid", ".midi")):
            continue
        source, why, lines = engine(dump, path)
        sources[source] += 1
        if source == "none":
            reasons[why] += 1
        theirs = verslab_lines(tool, path)
        kept = [line for line in theirs if not line.startswith(b"@")]
        info_lines += len(theirs) - len(kept)
        utf8 = is_utf8(b"".join(kept))
        kept = [line for line in (readable(k, utf8) for k in kept) if line]
        ours = [b"".join(s[2] for s in line).decode("utf-8") for line in lines if line]
        longest = max(longest, max(((len(line), entry) for line in ours), default=(0, "")))
        name = entry[len(PREFIX):] if entry.startswith(PREFIX) else entry
        departure = DEPARTURES.get(name)
        if source == "text-events" and ours != kept:
            if departure is None:
                verslab_differs.append(entry)
            elif not CHECKS[departure.partition(":")[0]](kept, ours):
                verslab_differs.append(f"{entry}: not the departure stated ({departure})")
            else:
                departed.append(f"{entry}: {departure}")
        elif source == "text-events" and departure is not None:
            verslab_differs.append(f"{entry}: stated as departing ({departure}) but the same")
        elif source != "text-events" and kept:
            verslab_differs.append(entry)
        with open(path, "rb") as f:
            walked = walked_texts(f.read())
        decoded = decoded_texts(dump, path)
        if walked != decoded:
            walk_only, decode_only = only_in_one(walked, decoded)
            walk_differs.append(f"{entry}: {walk_only} only in verslab's walk, {decode_only} only in the decode")
        try:
            events = mido_events(path)
        except Exception:  # mido refuses damaged files outright
            refused += 1
            continue
        parsed += 1
        syllables += check_times(source, lines, events, entry, problems)
    print("words by source:", ", ".join(f"{k} {v}" for k, v in sorted(sources.items())))
    for why, n in reasons.items():
        print(f"  none, {n}: {why}")
    print(f"verslab's lines: {len(verslab_differs)} files differ; {len(departed)} depart as stated; "
          f"{info_lines} @ lines left out")
    for entry in verslab_differs:
        print("  differs:", entry)
    for entry in departed:
        print("  departs:", entry)
    print(f"the longest line: {longest[0]} characters ({longest[1]}); at most {MOST_CHARACTERS}")
    print(f"text events: verslab's walk and the decode differ in {len(walk_differs)} files")
    for entry in walk_differs:
        print("  ", entry)
    print(f"mido: {parsed} files parsed, {refused} refused; {syllables} syllables compared, "
          f"{len(problems)} disagree")
    for p in problems[:40]:
        print("  ", p)
    return 1 if problems or verslab_differs or longest[0] > MOST_CHARACTERS else 0


if __name__ == "__main__":
    sys.exit(main())
