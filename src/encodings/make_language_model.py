#!/usr/bin/env python3
"""Writes language_model.cc, the language statistics that tell apart the
encodings of one script, from the training side of the gettext catalogs
(catalog_text.py; the songs the tests measure on come from the other side).

    python3 src/encodings/make_language_model.py > src/encodings/language_model.cc

For each language: how often each character comes, each pair of
neighbours of which one is beyond ASCII, and each pair of ASCII letters
(which say which language it is), as costs (-4 log2 of the
share, so a smaller cost is likelier). Letters are folded to small letters
the way detection.cc folds them; characters of ASCII that are not letters
are one blank."""
import collections
import math
import os
import sys
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalog_text  # noqa: E402

# Chinese, Japanese and Korean: how often each character comes alone, which
# tells a reading that holds from one that only decodes.
EAST_ASIAN = ["ja", "zh_CN", "zh_TW", "ko"]
EAST_ASIAN_KEPT = 3000
PAIRS_KEPT = 700
# detection.cc's costs of a character, and of a pair, never seen.
UNSEEN_CHARACTER = 90
UNSEEN_PAIR = 16
TEXT_PER_LANGUAGE = 600_000


def fold(c):
    """Small letter for the alphabets the statistics know (detection.cc's Fold)."""
    o = ord(c)
    if 0x41 <= o <= 0x5A:
        return chr(o + 0x20)
    if o < 0x80:
        return c if 0x61 <= o <= 0x7A else " "
    if (0xC0 <= o <= 0xDE and o != 0xD7) or 0x391 <= o <= 0x3AB or 0x410 <= o <= 0x42F:
        return chr(o + 0x20)
    if 0x400 <= o <= 0x40F:
        return chr(o + 0x50)
    if 0x100 <= o <= 0x137 or 0x14A <= o <= 0x177 or 0x490 <= o <= 0x4BF or 0x1EA0 <= o <= 0x1EF9:
        return chr(o | 1)
    if 0x139 <= o <= 0x148 or 0x179 <= o <= 0x17E:
        return chr(o + 1) if o % 2 == 1 else c
    if o == 0x178:
        return "\u00ff"
    return c


def cost(count, total):
    return min(255, round(-4 * math.log2(count / total)))


def main():
    languages = [l for l in catalog_text.LANGUAGES if l not in EAST_ASIAN]
    entries = []  # (language index, a, b, cost)
    alone = {}  # character: {language index: cost}, for the languages of letters
    ascii_tables = []  # per language: the cost of each pair of blank and small ASCII letters
    # Punctuation beyond ASCII (quotes, dashes, the ellipsis) is any
    # language's: each knows it at least as all of them write it.
    pooled = collections.Counter()
    pooled_chars = 0
    tables = []
    for index, language in enumerate(languages):
        singles = collections.Counter()
        pairs = collections.Counter()
        size = 0
        chars = 0
        for message in catalog_text.messages(language, training=True):
            text = " " + "".join(fold(c) for c in message) + " "
            text = " ".join(text.split(" "))
            for i, c in enumerate(text):
                singles[c] += 1
                if i:
                    pairs[text[i - 1] + c] += 1
            chars += len(text)
            size += len(message)
            if size > TEXT_PER_LANGUAGE:
                break
        for c, n in singles.items():
            if ord(c) >= 0x80 and not c.isalpha() and unicodedata.category(c)[0] in "PS":
                pooled[c] += n
        pooled_chars += chars
        tables.append((singles, pairs, chars, size))
    for index, language in enumerate(languages):
        singles, pairs, chars, size = tables[index]
        kept = {ord(c): cost(n, chars) for c, n in singles.items() if n >= 2 and ord(c) <= 0xFFFF}
        for c, n in pooled.items():
            if n >= 20 and ord(c) <= 0xFFFF and ord(c) not in kept:
                kept[ord(c)] = cost(n, pooled_chars) + 4
        for c, k in kept.items():
            alone.setdefault(c, {})[index] = k
        table = []
        wide = collections.Counter({p: n for p, n in pairs.items() if ord(p[0]) >= 0x80 or ord(p[1]) >= 0x80})
        top = [p for p, n in wide.most_common(PAIRS_KEPT) if n >= 3 and all(ord(x) <= 0xFFFF for x in p)]
        # Pairs of ASCII letters say which language it is.
        ascii_pairs = {p: cost(n, chars) for p, n in pairs.items()
                       if ord(p[0]) < 0x80 and ord(p[1]) < 0x80 and n >= 3 and p != "  "}
        letters = " abcdefghijklmnopqrstuvwxyz"
        for a in letters:
            for b in letters:
                if a + b in ascii_pairs:
                    table.append(ascii_pairs[a + b])
                else:
                    # As detection.cc's PairCost backs off.
                    table.append(kept.get(ord(a), UNSEEN_CHARACTER) + kept.get(ord(b), UNSEEN_CHARACTER) + UNSEEN_PAIR)
        ascii_tables.append(table)
        for p in sorted(top):
            entries.append((index, ord(p[0]), ord(p[1]), cost(pairs[p], chars)))
        print(f"{language}: {size} bytes of text, {len(kept)} characters, {len(top)} pairs", file=sys.stderr)
    for index, language in enumerate(EAST_ASIAN, start=len(languages)):
        singles = collections.Counter()
        size = 0
        for message in catalog_text.messages(language, training=True):
            singles.update(c for c in message if 0x80 <= ord(c) <= 0xFFFF)
            size += len(message)
            if size > TEXT_PER_LANGUAGE:
                break
        total = sum(singles.values())
        for c, n in singles.most_common(EAST_ASIAN_KEPT):
            entries.append((index, ord(c), 0, cost(n, total)))
        print(f"{language}: {size} characters of text", file=sys.stderr)
    entries.sort()
    out = ["// Generated by make_language_model.py from the gettext catalogs' training side; do not edit.",
           "#include \"encodings/language_model.h\"", "",
           "namespace verslab::encodings::model {", "",
           f"const unsigned kLanguageCount = {len(languages)};",
           f"const unsigned kEastAsianCount = {len(EAST_ASIAN)};",
           "const std::string_view kLanguages[] = {"]
    out.append("    " + " ".join(f'"{l}",' for l in languages + EAST_ASIAN))
    out.append("};")
    out.append("")
    out.append("// (character, next character or 0 for the character alone, cost), in a")
    out.append("// run for each language; the languages of letters' characters alone are")
    out.append("// in kCharacters.")
    out.append("const Entry kEntries[] = {")
    line = []
    for _, a, b, c in entries:
        line.append(f"{{0x{a:X}, 0x{b:X}, {c}}},")
        if len(line) == 8:
            out.append("    " + " ".join(line))
            line = []
    if line:
        out.append("    " + " ".join(line))
    out.append("};")
    out.append(f"const unsigned kEntryCount = {len(entries)};")
    out.append("// Where each language's run of entries starts, and after the last, where they end.")
    starts = [0] * (len(languages) + len(EAST_ASIAN) + 1)
    for index, _, _, _ in entries:
        starts[index + 1] += 1
    for i in range(1, len(starts)):
        starts[i] += starts[i - 1]
    out.append("const std::uint32_t kEntryStarts[] = {")
    out.append("    " + " ".join(f"{v}," for v in starts))
    out.append("};")
    out.append("")
    out.append("// Each character a language of letters has seen alone, in order, and its")
    out.append(f"// cost in each of them, a row each ({UNSEEN_CHARACTER} where one has not seen it).")
    characters = sorted(alone)
    out.append("const char16_t kCharacters[] = {")
    for i in range(0, len(characters), 12):
        out.append("    " + " ".join(f"0x{c:X}," for c in characters[i:i + 12]))
    out.append("};")
    out.append(f"const unsigned kCharacterCount = {len(characters)};")
    out.append("const std::uint8_t kCharacterCosts[] = {")
    for c in characters:
        row = [alone[c].get(index, UNSEEN_CHARACTER) for index in range(len(languages))]
        out.append("    " + " ".join(f"{v}," for v in row))
    out.append("};")
    out.append("")
    out.append("// For each pair of a blank or a small ASCII letter (blank, a to z) and the")
    out.append("// next, its cost in each language of letters, a row each.")
    out.append("const std::uint8_t kAsciiPairCosts[] = {")
    for k in range(27 * 27):
        row = [table[k] for table in ascii_tables]
        assert max(row) < 256, "an ASCII pair's cost past a byte"
        out.append("    " + " ".join(f"{v}," for v in row))
    out.append("};")
    out.append("")
    out.append("}  // namespace verslab::encodings::model")
    print("\n".join(out))


if __name__ == "__main__":
    main()
