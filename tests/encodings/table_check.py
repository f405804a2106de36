#!/usr/bin/env python3
"""Holds every table against Python's codecs: runs table_dump for each
encoding and decodes the same codes with Python's codec for it.

    table_check.py TABLE_DUMP

Where the two differ on purpose, the difference is listed below with why;
any other difference, or a listed one that no longer happens, fails."""
import subprocess
import sys

# our name, Python's codec, whether ours only has to agree where Python's
# decodes (ours a superset: GBK read as GB18030, EUC-KR as CP949)
CODECS = [
    ("windows-1250", "cp1250", False), ("windows-1251", "cp1251", False),
    ("windows-1252", "cp1252", False), ("windows-1253", "cp1253", False),
    ("windows-1254", "cp1254", False), ("windows-1255", "cp1255", False),
    ("windows-1256", "cp1256", False), ("windows-1257", "cp1257", False),
    ("windows-1258", "cp1258", False), ("iso-8859-1", "latin_1", False),
    ("iso-8859-2", "iso8859_2", False), ("iso-8859-5", "iso8859_5", False),
    ("iso-8859-7", "iso8859_7", False), ("iso-8859-9", "iso8859_9", False),
    ("iso-8859-13", "iso8859_13", False), ("iso-8859-15", "iso8859_15", False),
    ("koi8-r", "koi8_r", False), ("koi8-u", "koi8_u", False),
    ("ibm866", "cp866", False), ("cp437", "cp437", False), ("cp850", "cp850", False),
    ("tis-620", "tis_620", False), ("windows-874", "cp874", False),
    ("shift_jis", "cp932", False), ("euc-jp", "euc_jp", False),
    ("gbk", "gbk", True), ("gb18030", "gb18030", False),
    ("big5", "cp950", False), ("euc-kr", "euc_kr", True), ("cp949", "cp949", False),
]

# Each difference made on purpose: (encoding, first code, last code, why),
# codes in hex of one length. glibc's charmaps are the tables' source; where
# they and Python's codecs part, this says whose side we take.
DELIBERATE = [
    ("tis-620", "80", "9f", "C1 controls in Python's; glibc leaves them out, and the words drop controls anyway"),
    ("euc-jp", "80", "8d", "glibc reads these single bytes as C1 controls, which the words drop"),
    ("euc-jp", "90", "9f", "the same"),
    ("euc-jp", "8fa2b7", "8fa2b7", "JIS X 0212's tilde: glibc's FULLWIDTH TILDE, Python's ASCII TILDE"),
    ("shift_jis", "80", "80", "Windows reads U+0080, a control, which the words would drop: left undecodable"),
    ("shift_jis", "a0", "a0", "Windows reads a private-use character, invisible to a singer: left undecodable"),
    ("shift_jis", "fd", "ff", "the same"),
    ("gb18030", "80", "80", "the euro sign of Windows' code page 936, which GBK files are written in"),
    ("gb18030", "a6d9", "a6f3", "GB18030-2005's vertical forms (glibc) for GB18030-2000's private use (Python)"),
    ("gb18030", "a8bc", "a8bc", "GB18030-2005's m with acute for the 2000 edition's private use"),
    ("gb18030", "fe51", "fea0", "GB18030-2005's ideographs for the 2000 edition's private use"),
    ("gb18030", "8135f437", "8135f437", "the private use that GB18030-2005 moved m with acute out of"),
    ("gb18030", "82359037", "82359134", "ideographs GB18030-2005 gave two-byte codes: their four-byte codes are left"),
    ("gb18030", "84318236", "84318335", "vertical forms GB18030-2005 gave two-byte codes, the same"),
    ("gb18030", "8431a437", "8431a437", "U+FFFD itself: the dump cannot tell it from an undecodable code"),
    ("big5", "80", "80", "glibc reads a C1 control, which the words drop"),
    ("big5", "c6a1", "c8fe", "Windows' code page 950 reads its user-defined area as private use (glibc); "
                             "Python's cp950 reads ETEN's kana and Cyrillic there"),
]


def deliberate(name, hexbytes):
    for encoding, first, last, _ in DELIBERATE:
        if encoding == name and len(first) == len(hexbytes) and first <= hexbytes <= last:
            return (encoding, first)
    return None


def python_side(codec, raw):
    try:
        text = raw.decode(codec)
    except UnicodeDecodeError:
        return "-"
    return f"{ord(text):x}" if len(text) == 1 else "-"


def main():
    dump = sys.argv[1]
    failures = []
    seen = set()
    for name, codec, superset in CODECS:
        out = subprocess.run([dump, name], check=True, capture_output=True, text=True).stdout
        count = 0
        for line in out.splitlines()[1:]:
            hexbytes, ours = line.split()
            theirs = python_side(codec, bytes.fromhex(hexbytes))
            count += 1
            if ours == theirs or (superset and theirs == "-"):
                continue
            listed = deliberate(name, hexbytes)
            if listed:
                seen.add(listed)
                continue
            failures.append(f"{name} {hexbytes}: ours {ours}, Python's {codec} {theirs}")
        print(f"{name}: {count} codes against Python's {codec}")
    for encoding, first, last, _ in DELIBERATE:
        if (encoding, first) not in seen:
            failures.append(f"{encoding} {first}-{last}: listed as a difference, no longer one")
    for f in failures[:400]:
        print(f)
    print(f"{len(failures)} differences not listed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
