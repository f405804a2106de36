#!/usr/bin/env python3
"""Makes the labelled set of songs: for each language and each encoding its
karaoke files are found in, songs of 200 bytes to 5 KB of real translated
text (the test side of the gettext catalogs the machine has installed: see
src/encodings/catalog_text.py), as text events (`\\` and `/` marks) and as
lyric events (CR ends a line), each beside the words it must give.

    make_songs.py DIR [--per-pair N] [--only LANG.ENCODING,...] [--sizes BYTES,...]
                      [--words N,...]

--words makes songs of so many words instead, in turn (songs of one word or
two, where detection has least to go on), each word holding a letter
beyond ASCII (a song all in ASCII has nothing to detect); words of scripts
written without blanks are runs of two to four letters, in Thai cut before
a consonant or a vowel written before one. Writes DIR/LANG.ENCODING.K.kar, DIR/LANG.ENCODING.K.txt (the lines of
words, UTF-8, NFC) and DIR/LANG.ENCODING.K.raw (the words' bytes alone)."""
import argparse
import os
import string
import struct
import sys
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "src", "encodings"))
import catalog_text  # noqa: E402

SIZES = [200, 5000, 700, 2500, 400, 1500]
# Characters that are another rule's business (marks, tags, the escaping
# of stamps), not the encoding's.
UNSUNG = set("/\\@[]<>{}\r\n\t")
WIDE = {"ja", "zh_CN", "zh_TW", "ko", "th"}
# Scripts written without blanks between words.
UNSPACED = {"ja", "zh_CN", "zh_TW", "th"}


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def meta(kind, data, delta):
    return vlq(delta) + bytes([0xFF, kind]) + vlq(len(data)) + data


def track(events):
    body = b"".join(events) + b"\x00\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(body)) + body


def kar(word_events, lyric):
    tempo = track([meta(0x51, b"\x07\xa1\x20", 0)])  # 120 beats a minute
    if lyric:
        words = track([meta(0x05, piece, 120) for piece in word_events])
        tracks = [tempo, words]
    else:
        info = track([meta(0x01, b"@KMIDI KARAOKE FILE", 0)])
        words = track([meta(0x01, b"@LENGL", 0)] + [meta(0x01, piece, 120) for piece in word_events])
        tracks = [tempo, info, words]
    return b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), 480) + b"".join(tracks)


def lines_of(message, language):
    """A message cut into lines a screen shows: at blanks, or for scripts
    written without them every few characters."""
    if language in WIDE:
        step = 12
        return [message[i:i + step].strip() for i in range(0, len(message), step) if message[i:i + step].strip()]
    lines, line = [], ""
    for word in message.split():
        if line and len(line) + 1 + len(word) > 36:
            lines.append(line)
            line = word
        else:
            line = f"{line} {word}" if line else word
    if line:
        lines.append(line)
    return lines


def syllables(line, language):
    """A line in the pieces the events hold: words cut every few characters,
    the blank kept with the piece before it (characters, never bytes)."""
    pieces = []
    size = 2 if language in WIDE else 4
    for i, word in enumerate(line.split(" ")):
        chunks = [word[k:k + size] for k in range(0, len(word), size)] or [""]
        if i + 1 < len(line.split(" ")):
            chunks[-1] += " "
        pieces.extend(chunks)
    return pieces


def words_of(message, language):
    """The words of a message that hold a letter beyond ASCII, without the
    punctuation around them, letters (with their marks, an apostrophe or a
    hyphen) and nothing else; for scripts written without blanks, runs
    of two to four of the message's letters, cut where it has none."""
    if language in UNSPACED:
        words, word, letters = [], "", 0
        for i, c in enumerate(message + " "):
            kind = unicodedata.category(c)[0]
            # A word ends at what is not a letter, or once it is long enough
            # before a letter that may begin one: never between a letter and
            # its marks, nor in Thai before a vowel written after its
            # consonant or after one written before it.
            starts = kind == "L" and (language != "th" or (
                ("\u0e01" <= c <= "\u0e2e" and not "\u0e40" <= message[i - 1:i] <= "\u0e44")
                or "\u0e40" <= c <= "\u0e44"))
            if kind == "M" and word or kind == "L" and (letters < 2 + len(words) % 3 or not starts):
                word += c
                letters += kind == "L"
            else:
                words.append(word)
                word, letters = (c, 1) if kind == "L" else ("", 0)
    else:
        words = [w.strip(string.punctuation + "«»„“”‘’¡¿…–—·") for w in message.split()]
    def word(w):
        return (len(w) >= 2 and all(c.isalpha() or unicodedata.category(c)[0] == "M" or c in "'’-" for c in w)
                and any(ord(c) >= 0x80 and c.isalpha() for c in w))
    return [w for w in words if word(w)]


def words_song(usable, language, encoding, k, count):
    """Song k of a pair, of `count` words: consecutive words of one message,
    in one line, the messages taken spread over the pool."""
    for step in range(len(usable)):
        words = words_of(usable[(k * 7919 + step * 104729) % len(usable)], language)
        if len(words) < count:
            continue
        start = (k * 31) % (len(words) - count + 1)
        line = ("" if language in UNSPACED else " ").join(words[start:start + count])
        if catalog_text.encodable(line, encoding) is not None:
            return [line]
    return []


def test_pool(language):
    """The messages of a language's catalogs that songs are made of: the
    test side's, less any the training side also has, and any a singer
    would not sing."""
    training = set(catalog_text.messages(language, training=True))
    return [m for m in catalog_text.messages(language, training=False)
            if m not in training and not (set(m) & UNSUNG)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dir")
    parser.add_argument("--per-pair", type=int, default=6)
    parser.add_argument("--only", default="")
    parser.add_argument("--sizes", default=",".join(map(str, SIZES)), help="the songs' sizes, in turn")
    parser.add_argument("--words", default="", help="the songs' numbers of words, in turn, instead of sizes")
    args = parser.parse_args()
    sizes = [int(n) for n in args.sizes.split(",")]
    counts = [int(n) for n in args.words.split(",")] if args.words else []
    only = set(filter(None, args.only.split(",")))
    os.makedirs(args.dir, exist_ok=True)
    made = 0
    for language, encodings in catalog_text.LANGUAGES.items():
        wanted = [e for e in encodings if not only or f"{language}.{e}" in only]
        if not wanted:
            continue
        pool = test_pool(language)
        if not pool:
            print(f"{language}: no catalogs installed", file=sys.stderr)
            continue
        for encoding in wanted:
            usable = [m for m in pool if catalog_text.encodable(m, encoding) is not None]
            start = 0
            for k in range(args.per_pair):
                size = sizes[k % len(sizes)]
                lyric = k % 2 == 1
                lines, total = [], 0
                i = (start + k * 7919) % len(usable)
                if counts:
                    # Each count as text events and as lyric events in turn.
                    lyric = (k // len(counts)) % 2 == 1
                    lines = words_song(usable, language, encoding, k, counts[k % len(counts)])
                    if not lines:
                        continue
                    size = 0
                while total < size and len(lines) < 400:
                    for line in lines_of(usable[i % len(usable)], language):
                        lines.append(line)
                        total += len(catalog_text.encodable(line, encoding)) + 1
                        if total >= size:
                            break
                    i += 1
                events = []
                for n, line in enumerate(lines):
                    pieces = [catalog_text.encodable(p, encoding) for p in syllables(line, language)]
                    if lyric:
                        pieces[-1] += b"\r"
                    else:
                        pieces[0] = (b"\\" if n == 0 else b"/") + pieces[0]
                    events.extend(pieces)
                stem = os.path.join(args.dir, f"{language}.{encoding}.{k}")
                with open(stem + ".kar", "wb") as f:
                    f.write(kar(events, lyric))
                with open(stem + ".txt", "w", encoding="utf-8") as f:
                    f.write("".join(unicodedata.normalize("NFC", line) + "\n" for line in lines))
                with open(stem + ".raw", "wb") as f:
                    f.write(b"".join(catalog_text.encodable(line, encoding) + b"\r" for line in lines))
                made += 1
    print(f"{made} songs in {args.dir}")


if __name__ == "__main__":
    main()
