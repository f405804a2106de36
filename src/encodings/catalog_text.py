"""Real translated text, from the gettext catalogs Debian's packages install
(/usr/share/locale/LANG/LC_MESSAGES/*.mo): what the language statistics are
built from, and what the labelled songs of the tests are made of.

The catalogs of each language are split by their domain's name, so that the
text the statistics learn from is never text they are measured on:
`training` domains build the statistics, the others the songs."""
import gettext
import glob
import os
import re
import unicodedata
import zlib

LOCALE = "/usr/share/locale"

# language (as the locale folder names it): the encodings its karaoke files
# are found in, the first the usual one.
LANGUAGES = {
    "de": ["windows-1252", "iso-8859-1"], "fr": ["windows-1252", "iso-8859-15"],
    "es": ["windows-1252", "cp850"], "it": ["windows-1252"], "pt_BR": ["windows-1252"],
    "nl": ["windows-1252"], "sv": ["windows-1252"], "da": ["windows-1252"],
    "fi": ["windows-1252"], "nb": ["windows-1252"], "is": ["windows-1252"],
    "ca": ["windows-1252"], "eu": ["windows-1252"], "gl": ["windows-1252"],
    "ga": ["windows-1252"], "sq": ["windows-1252"],
    "pl": ["windows-1250", "iso-8859-2"], "cs": ["windows-1250", "iso-8859-2"],
    "sk": ["windows-1250"], "hu": ["windows-1250", "iso-8859-2"], "hr": ["windows-1250"],
    "sl": ["windows-1250"], "ro": ["windows-1250"],
    "et": ["windows-1257"], "lv": ["windows-1257"], "lt": ["windows-1257", "iso-8859-13"],
    "tr": ["windows-1254", "iso-8859-9"], "vi": ["windows-1258"],
    "ru": ["windows-1251", "koi8-r", "ibm866"], "uk": ["windows-1251", "koi8-u"],
    "bg": ["windows-1251"], "sr": ["windows-1251"], "mk": ["windows-1251"], "be": ["windows-1251"],
    "el": ["windows-1253", "iso-8859-7"], "he": ["windows-1255"], "ar": ["windows-1256"],
    "th": ["tis-620", "windows-874"],
    "ja": ["shift_jis", "euc-jp"], "zh_CN": ["gbk"], "zh_TW": ["big5"], "ko": ["euc-kr"],
}

# Python's codec for each encoding's name.
CODECS = {
    "windows-1250": "cp1250", "windows-1251": "cp1251", "windows-1252": "cp1252",
    "windows-1253": "cp1253", "windows-1254": "cp1254", "windows-1255": "cp1255",
    "windows-1256": "cp1256", "windows-1257": "cp1257", "windows-1258": "cp1258",
    "iso-8859-1": "latin_1", "iso-8859-2": "iso8859_2", "iso-8859-7": "iso8859_7",
    "iso-8859-9": "iso8859_9", "iso-8859-13": "iso8859_13", "iso-8859-15": "iso8859_15",
    "koi8-r": "koi8_r", "koi8-u": "koi8_u", "ibm866": "cp866", "cp850": "cp850",
    "tis-620": "tis_620", "windows-874": "cp874", "shift_jis": "cp932", "euc-jp": "euc_jp",
    "gbk": "gbk", "big5": "cp950", "euc-kr": "euc_kr",
}


def is_training(domain):
    """One domain in four, by a hash of its name, is kept for the statistics."""
    return zlib.crc32(domain.encode()) % 4 == 0


MARKUP = re.compile(r"%[-+ #0-9.*]*[a-zA-Z]|%\([a-z_]+\)[a-z]|\$\{?[A-Za-z_]+\}?|\{[^{}]*\}|<[^<>]*>|&[a-z]+;|_(?=\w)|&(?=\w)|\\[nt]")


def clean(message):
    """A translated message as words a singer could sing: format directives,
    markup and accelerator marks out, blanks folded."""
    text = MARKUP.sub(" ", message)
    text = unicodedata.normalize("NFC", text)
    text = "".join(c if c.isprintable() else " " for c in text)
    return " ".join(text.split())


def messages(language, training):
    """The cleaned messages of the language's catalogs on one side of the
    split, in a stable order, each once."""
    seen = set()
    paths = sorted(glob.glob(os.path.join(LOCALE, language, "LC_MESSAGES", "*.mo")))
    for path in paths:
        domain = os.path.basename(path)[:-3]
        if is_training(domain) != training:
            continue
        try:
            with open(path, "rb") as f:
                catalog = gettext.GNUTranslations(f)._catalog
        except Exception:
            continue
        for key in sorted(catalog, key=lambda k: k if isinstance(k, str) else k[0]):
            value = catalog[key]
            source = key if isinstance(key, str) else key[0]
            if not source or not isinstance(value, str) or value == source:
                continue
            text = clean(value)
            # A sentence of words, not a key, a path or a lone symbol.
            if len(text) < 12 or sum(c.isalpha() for c in text) < len(text) * 0.6 or text in seen:
                continue
            seen.add(text)
            yield text


def encodable(text, encoding):
    """The text in the encoding's bytes, or None where it has a character
    the encoding lacks. Vietnamese in windows-1258 is written as that code
    page is: the tone marks apart from their letters."""
    codec = CODECS[encoding]
    try:
        return text.encode(codec)
    except UnicodeEncodeError:
        pass
    if encoding != "windows-1258":
        return None
    tones = {"\u0300", "\u0301", "\u0303", "\u0309", "\u0323"}
    out = []
    for c in text:
        try:
            out.append(c.encode(codec))
            continue
        except UnicodeEncodeError:
            pass
        parts = unicodedata.normalize("NFD", c)
        base = unicodedata.normalize("NFC", "".join(p for p in parts if p not in tones))
        marks = "".join(p for p in parts if p in tones)
        try:
            out.append(base.encode(codec) + marks.encode(codec))
        except UnicodeEncodeError:
            return None
    return b"".join(out)
