#!/usr/bin/env python3
"""Weighs ICU's charset detector (ucsdet, as libicu-dev ships it) against
libuchardet's answer alone and against verslab-lrc's whole decision, on the
labelled songs of make_songs.py.

    weigh_icu.py --tool VERSLAB_LRC --detect ENCODINGS_DETECT --songs DIR
                 [--per-pair N] [--sizes BYTES,...] [--words N] [--only L.E,...]
                 [--whole] [--table] [--misses] [--time] [--cost] [--in-place DIR]

Each song's words (DIR/*.raw: its lines, each ended by CR) are cut as the
detection cuts them for libuchardet (its first kDetectorSample bytes, as
src/encodings/detection.cc says, at a blank or a line's end) and the same
bytes go to ICU and to libuchardet (ENCODINGS_DETECT's third column);
--whole gives ICU all the words instead. Each answer is taken
to the list of encodings verslab-lrc reads: the same name where the list has
it (GB18030 for GBK, UHC for CP949), otherwise its script's usual encoding
(ICU's ISO-8859-8 as windows-1255, ISO-8859-6 as windows-1256). The song is
then read with verslab-lrc --encoding that name, and counts as exact where
its words come out as written (measure.py's comparison); the answer's script
is scored apart. verslab-lrc -v on the song, naming nothing, is our whole
decision.

--words N makes the songs one line of N words instead (make_songs.py's
shortest lines still hold a few); --table prints the table per pair in
Markdown, --misses each song one of the three gets wrong, --time the mean
time of one detection by ICU and by our whole detection (ENCODINGS_DETECT -t),
--cost what ICU's detector adds to a static program. --in-place DIR builds
in DIR (kept, for the next run) a verslab-lrc from this tree's committed
sources with ICU's answer in libuchardet's place, the rest of the decision
unchanged, and scores it too: the combination that replaces one detector
with the other.

Needs a C++ compiler (CXX, or c++) and pkg-config's icu-i18n: it builds a
small program against ucsdet_* in a temporary folder, never part of the
tools. Exits 1 on any error, 0 otherwise: it measures, it does not judge."""
import argparse
import collections
import gzip
import os
import re
import shlex
import subprocess
import sys
import tempfile
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "src", "encodings"))
import catalog_text  # noqa: E402
import make_songs  # noqa: E402
import measure  # noqa: E402

DETECTION = os.path.join(HERE, "..", "..", "src", "encodings", "detection.cc")


def detector_sample():
    """How many bytes of the words the detection gives libuchardet, as
    detection.cc says: ICU is given the same."""
    with open(DETECTION) as f:
        found = re.search(r"constexpr std::size_t kDetectorSample = (\d+);", f.read())
    if found is None:
        fail(f"{DETECTION} says no kDetectorSample")
    return int(found.group(1))

ICU_PROGRAM = r"""
#include <unicode/ucsdet.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

// For each file: its bytes' likeliest charset, its confidence and language,
// then every match; with -t first, the mean time of one detection instead.
int main(int argc, char** argv) {
  const bool timed = argc > 1 && std::string(argv[1]) == "-t";
  UErrorCode opened = U_ZERO_ERROR;
  UCharsetDetector* detector = ucsdet_open(&opened);
  if (U_FAILURE(opened)) {
    std::fprintf(stderr, "ucsdet_open: %s\n", u_errorName(opened));
    return 1;
  }
  for (int i = timed ? 2 : 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 1;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const int runs = timed ? 50 : 1;
    const auto start = std::chrono::steady_clock::now();
    int32_t count = 0;
    const UCharsetMatch* const* matches = nullptr;
    UErrorCode status = U_ZERO_ERROR;
    for (int run = 0; run < runs; ++run) {
      status = U_ZERO_ERROR;
      ucsdet_setText(detector, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
      matches = ucsdet_detectAll(detector, &count, &status);
    }
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    // ICU's way of saying that no charset matches at all.
    if (status == U_INVALID_CHAR_FOUND) {
      status = U_ZERO_ERROR;
      count = 0;
    }
    if (U_FAILURE(status)) {
      std::fprintf(stderr, "%s: %s\n", argv[i], u_errorName(status));
      return 1;
    }
    if (timed) {
      std::printf("%s\t%zu\t%.4f\n", argv[i], bytes.size(), spent.count() / runs);
      continue;
    }
    std::printf("%s", argv[i]);
    if (count == 0) std::printf("\t-\t0\t-");
    for (int32_t k = 0; k < count; ++k) {
      const char* language = ucsdet_getLanguage(matches[k], &status);
      std::printf("\t%s\t%d\t%s", ucsdet_getName(matches[k], &status),
                  static_cast<int>(ucsdet_getConfidence(matches[k], &status)),
                  language != nullptr && *language != '\0' ? language : "-");
    }
    std::printf("\n");
  }
  ucsdet_close(detector);
  return 0;
}
"""

# The script of each encoding verslab-lrc reads (its canonical name, as
# --list-encodings prints it first), as detection.cc groups them.
SCRIPTS = {
    "Latin": ["windows-1252", "windows-1250", "windows-1257", "windows-1254", "ISO-8859-15", "ISO-8859-2",
              "ISO-8859-13", "ISO-8859-9", "ISO-8859-1", "windows-1258", "CP850", "CP437"],
    "Cyrillic": ["windows-1251", "KOI8-R", "KOI8-U", "IBM866", "ISO-8859-5"],
    "Greek": ["windows-1253", "ISO-8859-7"],
    "Hebrew": ["windows-1255"],
    "Arabic": ["windows-1256"],
    "Thai": ["TIS-620", "windows-874"],
    "Japanese": ["Shift_JIS", "EUC-JP"],
    "Chinese": ["GBK", "gb18030", "Big5"],
    "Korean": ["EUC-KR", "CP949"],
    "Unicode": ["UTF-8", "UTF-16LE", "UTF-16BE"],
}
SCRIPT_OF = {name: script for script, names in SCRIPTS.items() for name in names}

# The scripts of the detectors' answers that the list lacks.
OTHER_SCRIPTS = {
    # ICU's
    "ISO-8859-6": "Arabic", "IBM420_rtl": "Arabic", "IBM420_ltr": "Arabic",
    "ISO-8859-8": "Hebrew", "ISO-8859-8-I": "Hebrew", "IBM424_rtl": "Hebrew", "IBM424_ltr": "Hebrew",
    "ISO-2022-JP": "Japanese", "ISO-2022-CN": "Chinese", "ISO-2022-KR": "Korean",
    "UTF-32BE": "Unicode", "UTF-32LE": "Unicode",
    # libuchardet's (detection.cc's kAnswers)
    "ISO-8859-3": "Latin", "ISO-8859-4": "Latin", "ISO-8859-10": "Latin", "ISO-8859-16": "Latin",
    "MAC-CENTRALEUROPE": "Latin", "IBM852": "Latin", "IBM865": "Latin", "VISCII": "Latin",
    "IBM855": "Cyrillic", "MAC-CYRILLIC": "Cyrillic", "EUC-TW": "Chinese", "HZ-GB-2312": "Chinese",
    "JOHAB": "Korean", "UTF-16": "Unicode", "UTF-32": "Unicode",
}


def fail(message):
    print(f"weigh_icu.py: {message}", file=sys.stderr)
    sys.exit(1)


def run(command, **kwargs):
    try:
        return subprocess.run(command, capture_output=True, **kwargs)
    except OSError as e:
        fail(f"cannot run {command[0]}: {e.strerror}")


def aliases(tool):
    """Every name verslab-lrc takes, folded, to its canonical name."""
    listed = run([tool, "--list-encodings"], text=True)
    if listed.returncode != 0:
        fail(f"{tool} --list-encodings: status {listed.returncode}")
    names = {}
    for line in listed.stdout.splitlines():
        words = line.split()
        for w in words:
            names[w.lower()] = words[0]
    if len(names) < 30:
        fail(f"{tool} --list-encodings names only {len(names)}")
    return names


def ours(names, answer):
    """A detector's answer on the list: (the encoding to read with or None,
    its script or None)."""
    if answer in ("", "-", "unknown"):
        return None, None
    canonical = names.get(answer.lower())
    if canonical is not None:
        return canonical, SCRIPT_OF.get(canonical)
    script = OTHER_SCRIPTS.get(answer)
    if script is None:
        fail(f"an answer of no known script: {answer}")
    first = SCRIPTS[script][0]
    return first, script


def head(data, size):
    """detection.cc's Head: the first `size` bytes, cut at a blank or a
    line's end."""
    if len(data) <= size:
        return data
    end = size
    while end > size // 2 and data[end] not in b" \r\n":
        end -= 1
    return data[:end]


STATIC = ["-static", "-ffunction-sections", "-fdata-sections", "-Wl,--gc-sections", "-s"]


def build_icu(folder, static=False, no_data=False):
    """The ICU program; `no_data`: static, with ICU's data left out (a
    symbol of the data's name that holds none), as a build of ICU whose data
    is filtered to nothing would be."""
    cxx = shlex.split(os.environ.get("CXX", "c++"))
    config = run(["pkg-config", "--cflags", "--libs"] + (["--static"] if static else []) + ["icu-i18n"], text=True)
    if config.returncode != 0:
        fail("pkg-config finds no icu-i18n (libicu-dev is needed): " + config.stderr.strip())
    source = os.path.join(folder, "icu_detect.cc")
    with open(source, "w") as f:
        f.write(ICU_PROGRAM)
    program = os.path.join(folder, "icu_detect_no_data" if no_data else "icu_detect_static" if static else "icu_detect")
    flags = ["-std=c++20", "-O2"] + (STATIC if static else [])
    libraries = shlex.split(config.stdout)
    sources = [source]
    if no_data:
        major = run(["pkg-config", "--modversion", "icu-i18n"], text=True).stdout.split(".")[0]
        stub = os.path.join(folder, "no_data.cc")
        with open(stub, "w") as f:
            f.write(f'extern "C" {{ alignas(16) extern const char icudt{major}_dat[64]; '
                    f'alignas(16) const char icudt{major}_dat[64] = {{}}; }}\n')
        sources.append(stub)
        libraries = [w for w in libraries if w != "-licudata"]
    built = run(cxx + flags + sources + ["-o", program] + libraries, text=True)
    if built.returncode != 0:
        fail("the ICU program does not build:\n" + built.stderr)
    return program


def batched(items, n=200):
    for i in range(0, len(items), n):
        yield items[i:i + n]


def short_line(message, language, words):
    """The first `words` words of a message; in a script written without
    blanks, twice as many characters from its first one beyond ASCII."""
    if language not in make_songs.WIDE:
        return " ".join(message.split()[:words])
    text = message.replace(" ", "")
    first = next((i for i, c in enumerate(text) if ord(c) > 0x7F), len(text))
    return text[first:first + 2 * words]


def make_word_songs(folder, words, per_pair, only):
    """Songs of one line of `words` words: the first words of each message
    make_songs.py would take, in the same events."""
    made = 0
    for language, encodings in catalog_text.LANGUAGES.items():
        wanted = [e for e in encodings if not only or f"{language}.{e}" in only]
        if not wanted:
            continue
        pool = make_songs.test_pool(language)
        for encoding in wanted:
            usable = [m for m in pool if catalog_text.encodable(m, encoding) is not None]
            # Lines with letters beyond ASCII: an ASCII word is any encoding's.
            usable = [line for line in (short_line(m, language, words) for m in usable)
                      if any(ord(c) > 0x7F for c in line)]
            if not usable:
                continue
            for k in range(per_pair):
                line = usable[(k * 7919) % len(usable)]
                pieces = [catalog_text.encodable(p, encoding) for p in make_songs.syllables(line, language)]
                lyric = k % 2 == 1
                if lyric:
                    pieces[-1] += b"\r"
                else:
                    pieces[0] = b"\\" + pieces[0]
                stem = os.path.join(folder, f"{language}.{encoding}.{k}")
                with open(stem + ".kar", "wb") as f:
                    f.write(make_songs.kar(pieces, lyric))
                with open(stem + ".txt", "w", encoding="utf-8") as f:
                    f.write(unicodedata.normalize("NFC", line) + "\n")
                with open(stem + ".raw", "wb") as f:
                    f.write(catalog_text.encodable(line, encoding) + b"\r")
                made += 1
    return made


# ICU's answer in libuchardet's place, in its spelling, so that the rest of
# the decision (its script, then the statistics) goes on unchanged.
IN_PLACE = """class Uchardet {
 public:
  Uchardet() {
    UErrorCode status = U_ZERO_ERROR;
    detector_ = ucsdet_open(&status);
    if (U_FAILURE(status)) detector_ = nullptr;
  }
  ~Uchardet() {
    if (detector_ != nullptr) ucsdet_close(detector_);
  }
  Uchardet(const Uchardet&) = delete;
  Uchardet& operator=(const Uchardet&) = delete;
  std::string_view Answer(std::string_view sample) {
    UErrorCode status = U_ZERO_ERROR;
    if (detector_ == nullptr) return {};
    ucsdet_setText(detector_, sample.data(), static_cast<int32_t>(sample.size()), &status);
    const UCharsetMatch* match = ucsdet_detect(detector_, &status);
    if (U_FAILURE(status) || match == nullptr) return {};
    const std::string_view name = ucsdet_getName(match, &status);
    static constexpr std::pair<std::string_view, std::string_view> kSpelling[] = {
        {"UTF-16BE", "UTF-16"}, {"UTF-16LE", "UTF-16"}, {"UTF-32BE", "UTF-32"}, {"UTF-32LE", "UTF-32"},
        {"ISO-8859-8-I", "ISO-8859-8"}, {"IBM424_rtl", "ISO-8859-8"}, {"IBM424_ltr", "ISO-8859-8"},
        {"IBM420_rtl", "ISO-8859-6"}, {"IBM420_ltr", "ISO-8859-6"}, {"windows-1250", "WINDOWS-1250"},
        {"windows-1251", "WINDOWS-1251"}, {"windows-1252", "WINDOWS-1252"}, {"windows-1253", "WINDOWS-1253"},
        {"windows-1254", "WINDOWS-1254"}, {"windows-1255", "WINDOWS-1255"}, {"windows-1256", "WINDOWS-1256"},
        {"Shift_JIS", "SHIFT_JIS"}, {"Big5", "BIG5"}};
    for (const auto& [icu, uchardet] : kSpelling) {
      if (icu == name) return uchardet;
    }
    return name;
  }

 private:
  UCharsetDetector* detector_;
};"""


def build_in_place(folder):
    """verslab-lrc from this tree's committed sources with ICU's detector in
    libuchardet's place (linked statically, ICU's data and all), built in
    `folder` (kept: a second run only builds what changed)."""
    repo = os.path.normpath(os.path.join(HERE, "..", ".."))
    sources = os.path.join(folder, "src")
    os.makedirs(sources, exist_ok=True)
    archive = run(["git", "-C", repo, "archive", "HEAD"])
    if archive.returncode != 0:
        fail("git archive: " + archive.stderr.decode(errors="replace").strip())
    unpacked = subprocess.run(["tar", "-x", "-C", sources], input=archive.stdout, capture_output=True)
    if unpacked.returncode != 0:
        fail("tar: " + unpacked.stderr.decode(errors="replace").strip())
    detection = os.path.join(sources, "src", "encodings", "detection.cc")
    with open(detection) as f:
        code = f.read()
    start, end = code.find("class Uchardet {"), code.find("uchardet_t detector_;\n};")
    if "#include <uchardet.h>" not in code or start < 0 or end < 0:
        fail(f"{detection}: libuchardet's call is not where it was")
    code = code[:start] + IN_PLACE + code[end + len("uchardet_t detector_;\n};"):]
    code = code.replace("#include <uchardet.h>", "#include <unicode/ucsdet.h>\n\n#include <utility>")
    with open(detection, "w") as f:
        f.write(code)
    lists = os.path.join(sources, "src", "encodings", "CMakeLists.txt")
    with open(lists) as f:
        text = f.read()
    linked = "target_link_libraries(verslab_encodings PRIVATE verslab_uchardet verslab_text)"
    if linked not in text:
        fail(f"{lists}: the encodings' link line is not where it was")
    with open(lists, "w") as f:
        f.write(text.replace(linked, linked[:-1] + " icui18n icuuc icudata pthread m)"))
    build = os.path.join(folder, "build")
    for step in (["cmake", "-S", sources, "-B", build, "-DCMAKE_BUILD_TYPE=Release"],
                 ["cmake", "--build", build, "-j4", "--target", "verslab-lrc"]):
        done = run(step, text=True)
        if done.returncode != 0:
            fail(" ".join(step) + ":\n" + done.stdout[-3000:] + done.stderr[-3000:])
    return os.path.join(build, "verslab-lrc")


VERBOSE = re.compile(r": words in (\S+?),? ")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True, help="verslab-lrc")
    parser.add_argument("--detect", required=True, help="encodings_detect")
    parser.add_argument("--songs", required=True)
    parser.add_argument("--per-pair", type=int, default=6)
    parser.add_argument("--sizes", default="", help="make_songs.py's --sizes")
    parser.add_argument("--words", type=int, default=0, help="songs of one line of this many words")
    parser.add_argument("--only", default="")
    parser.add_argument("--whole", action="store_true", help="ICU is given all the words, not the head libuchardet sees")
    parser.add_argument("--table", action="store_true")
    parser.add_argument("--misses", action="store_true")
    parser.add_argument("--time", action="store_true")
    parser.add_argument("--cost", action="store_true")
    parser.add_argument("--in-place", default="", metavar="DIR",
                        help="build in DIR a verslab-lrc with ICU in libuchardet's place, and score it too")
    args = parser.parse_args()

    names = aliases(args.tool)
    only = set(filter(None, args.only.split(",")))
    os.makedirs(args.songs, exist_ok=True)
    if args.words:
        if make_word_songs(args.songs, args.words, args.per_pair, only) == 0:
            fail("no songs made")
    else:
        made = run([sys.executable, os.path.join(HERE, "make_songs.py"), args.songs, "--per-pair",
                    str(args.per_pair), "--only", args.only] + (["--sizes", args.sizes] if args.sizes else []),
                   text=True)
        if made.returncode != 0:
            fail("make_songs.py: " + made.stderr.strip())
    songs = sorted(f[:-4] for f in os.listdir(args.songs) if f.endswith(".kar"))
    if only:
        songs = [s for s in songs if ".".join(s.split(".")[:2]) in only]
    if not songs:
        fail(f"no songs in {args.songs}")

    with tempfile.TemporaryDirectory() as work:
        icu = build_icu(work)
        heads = {}
        sample = detector_sample()
        for stem in songs:
            with open(os.path.join(args.songs, stem + ".raw"), "rb") as f:
                data = f.read()
            heads[stem] = os.path.join(work, stem + ".head")
            with open(heads[stem], "wb") as f:
                f.write(head(data, sample))
        icu_input = {s: os.path.join(args.songs, s + ".raw") if args.whole else heads[s] for s in songs}

        icu_answers = {}
        by_path = {icu_input[s]: s for s in songs}
        for group in batched(songs):
            out = run([icu] + [icu_input[s] for s in group], text=True)
            if out.returncode != 0:
                fail("the ICU program: " + out.stderr.strip())
            for line in out.stdout.splitlines():
                fields = line.split("\t")
                icu_answers[by_path[fields[0]]] = (fields[1], int(fields[2]), fields[3], fields[1::3])
        uchardet_answers = {}
        by_head = {heads[s]: s for s in songs}
        for group in batched(songs):
            out = run([args.detect] + [heads[s] for s in group], text=True)
            if out.returncode != 0:
                fail(f"{args.detect}: " + out.stderr.strip())
            for line in out.stdout.splitlines():
                path, _, answer = line.rsplit(" ", 2)
                uchardet_answers[by_head[path]] = answer
        if len(icu_answers) != len(songs) or len(uchardet_answers) != len(songs):
            fail("an answer is missing")

        if args.time:
            spent = {"ICU": [], "ours": []}
            for group in batched(songs):
                out = run([icu, "-t"] + [icu_input[s] for s in group], text=True)
                if out.returncode != 0:
                    fail("the ICU program -t: " + out.stderr.strip())
                spent["ICU"] += [float(line.split("\t")[2]) for line in out.stdout.splitlines()]
                out = run([args.detect, "-t"] + [os.path.join(args.songs, s + ".raw") for s in group], text=True)
                if out.returncode != 0:
                    fail(f"{args.detect} -t: " + out.stderr.strip())
                spent["ours"] += [float(line.split(": ")[1].split()[0]) for line in out.stdout.splitlines()]

        if args.cost:
            cost = static_cost(work, icu, [icu_input[s] for s in songs])

    readings = {}

    def words_right(stem, encoding, tool=args.tool):
        """Whether the song read in `encoding` (None: as `tool` decides)
        gives the words as written, and what -v says it read them in."""
        if (stem, encoding, tool) in readings:
            return readings[(stem, encoding, tool)]
        path = os.path.join(args.songs, stem + ".kar")
        named = ["--encoding", encoding] if encoding else []
        done = run([tool, "-v", "-o", "-"] + named + [path])
        got = unicodedata.normalize("NFC", measure.words_of_lrc(done.stdout.decode("utf-8", "replace")))
        with open(os.path.join(args.songs, stem + ".txt"), encoding="utf-8") as f:
            want = measure.words_expected(f.read())
        said = VERBOSE.search(done.stderr.decode("utf-8", "replace"))
        readings[(stem, encoding, tool)] = (done.returncode == 0 and got == want, said.group(1) if said else "?")
        return readings[(stem, encoding, tool)]

    in_place = build_in_place(args.in_place) if args.in_place else None
    Row = collections.namedtuple("Row", "songs icu icu_script icu_named uchardet uchardet_script ours in_place")
    pairs = collections.defaultdict(lambda: [0] * 8)
    misses = []
    gains, losses = [], []
    combined = []
    for stem in songs:
        language, label, _ = stem.split(".")
        want = names[label.lower()]
        script = SCRIPT_OF[want]
        icu_name, confidence, icu_language, _ = icu_answers[stem]
        icu_reading, icu_script = ours(names, icu_name)
        uc_reading, uc_script = ours(names, uchardet_answers[stem])
        icu_ok = icu_reading is not None and words_right(stem, icu_reading)[0]
        uc_ok = uc_reading is not None and words_right(stem, uc_reading)[0]
        our_ok, our_reading = words_right(stem, None)
        in_place_ok, in_place_reading = words_right(stem, None, in_place) if in_place else (False, "")
        row = pairs[(language, want)]
        for i, good in enumerate([True, icu_ok, icu_script == script, icu_reading == want, uc_ok,
                                  uc_script == script, our_ok, in_place_ok]):
            row[i] += good
        combined.append((confidence, icu_ok, our_ok, icu_script in ("Hebrew", "Arabic")))
        if icu_ok and not our_ok:
            gains.append(stem)
        if our_ok and not icu_ok:
            losses.append(stem)
        if not (icu_ok and uc_ok and our_ok and (in_place_ok or not in_place)):
            misses.append(f"{stem}: ICU {icu_name} ({confidence}, {icu_language}) {'ok' if icu_ok else 'WRONG'}; "
                          f"libuchardet {uchardet_answers[stem]} {'ok' if uc_ok else 'WRONG'}; "
                          f"ours {our_reading} {'ok' if our_ok else 'WRONG'}"
                          + (f"; ICU in its place {in_place_reading} {'ok' if in_place_ok else 'WRONG'}"
                             if in_place else ""))

    def totals(keys):
        return Row(*[sum(pairs[k][i] for k in keys) for i in range(8)])

    def cells(r):
        return [str(n) for n in r[:7]] + ([str(r.in_place)] if in_place else [])

    header = ["songs", "ICU exact", "ICU's script right", "ICU names the label", "libuchardet exact",
              "libuchardet's script right", "ours exact"] + (["ours, ICU in libuchardet's place"] if in_place else [])
    print("| script | " + " | ".join(header) + " |")
    print("|---" * (len(header) + 1) + "|")
    for script in SCRIPTS:
        keys = [k for k in pairs if SCRIPT_OF[k[1]] == script]
        if keys:
            print(f"| {script} | " + " | ".join(cells(totals(keys))) + " |")
    print("| all | " + " | ".join(cells(totals(list(pairs)))) + " |")
    if args.table:
        print()
        print("| language | encoding | " + " | ".join(header) + " |")
        print("|---" * (len(header) + 2) + "|")
        for (language, want) in sorted(pairs):
            print(f"| {language} | {want} | " + " | ".join(cells(Row(*pairs[(language, want)]))) + " |")
    labels = sorted({k[1] for k in pairs})
    named = {ours(names, n)[0] for n in ICU_NAMES} | {"GBK"}  # GB18030 reads GBK's bytes alike
    print()
    print("of the labels here, ICU names none of: " + ", ".join(n for n in labels if n not in named))
    print(f"ICU right where ours is wrong: {len(gains)} {' '.join(gains)}")
    print(f"ours right where ICU is wrong: {len(losses)}")
    # The plainest combination: ICU's answer where it is sure enough, ours
    # otherwise.
    print("ICU's answer where its confidence is at least C, ours otherwise, exact:",
          ", ".join(f"C={c} {sum(i if conf >= c else o for conf, i, o, _ in combined)}" for c in range(10, 101, 10)))
    # Where ICU alone knows a few letters: its Hebrew and Arabic answers.
    print("the same where ICU names Hebrew or Arabic, exact:",
          ", ".join(f"C={c} {sum(i if conf >= c and rtl else o for conf, i, o, rtl in combined)}"
                    for c in range(10, 101, 10)))
    if args.misses:
        for m in misses:
            print(m)
    if args.time:
        for who, times in spent.items():
            print(f"one detection, mean over {len(times)} songs: {who} {sum(times) / len(times):.3f} ms, "
                  f"at most {max(times):.3f} ms")
    if args.cost:
        for line in cost:
            print(line)
    return 0


# Every name ICU 72's detector answers: its recognizers, and the Windows
# code pages its ISO-8859 ones name where C1 bytes are seen.
ICU_NAMES = ["UTF-8", "UTF-16BE", "UTF-16LE", "UTF-32BE", "UTF-32LE", "ISO-8859-1", "ISO-8859-2",
             "ISO-8859-5", "ISO-8859-6", "ISO-8859-7", "ISO-8859-8-I", "ISO-8859-8", "windows-1251",
             "windows-1256", "KOI8-R", "ISO-8859-9", "Shift_JIS", "GB18030", "EUC-JP", "EUC-KR", "Big5",
             "ISO-2022-JP", "ISO-2022-KR", "ISO-2022-CN", "IBM424_rtl", "IBM424_ltr", "IBM420_rtl",
             "IBM420_ltr", "windows-1252", "windows-1250", "windows-1253", "windows-1254", "windows-1255"]


def static_cost(work, icu_program, inputs):
    """What ICU's detector adds to a static program that reads files: the
    ICU program against one that reads them alike and detects nothing, both
    static, unused sections dropped, stripped. The one without ICU's data
    must answer as the usual build does on every input, or the figure is no
    cost of the detector."""
    icu = build_icu(work, static=True)
    plain = os.path.join(work, "plain.cc")
    with open(plain, "w") as f:
        f.write("#include <cstdio>\n#include <fstream>\n#include <iterator>\n#include <string>\n"
                "int main(int argc, char** argv) {\n  for (int i = 1; i < argc; ++i) {\n"
                "    std::ifstream in(argv[i], std::ios::binary);\n"
                "    const std::string b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};\n"
                "    std::printf(\"%s %zu\\n\", argv[i], b.size());\n  }\n}\n")
    cxx = shlex.split(os.environ.get("CXX", "c++"))
    built = run(cxx + ["-std=c++20", "-O2"] + STATIC + [plain, "-o", plain[:-3]], text=True)
    if built.returncode != 0:
        fail("the plain program does not build:\n" + built.stderr)
    no_data = build_icu(work, static=True, no_data=True)
    for group in batched(inputs):
        usual, lean_answers = (run([p] + group, text=True) for p in (icu_program, no_data))
        if lean_answers.returncode != 0 or lean_answers.stdout != usual.stdout:
            fail("ICU's detector without its data answers otherwise: " + lean_answers.stderr.strip())
    with_icu, without, lean = (os.path.getsize(p) for p in (icu, plain[:-3], no_data))
    lines = [f"static, stripped: with ICU's detector {with_icu} bytes, without {without}: "
             f"{with_icu - without} bytes more",
             f"  the same with ICU's data left out: {lean} bytes, {lean - without} more "
             f"(the same answers on all {len(inputs)} songs)"]
    for name, path in (("with", icu), ("without", plain[:-3]), ("data left out", no_data)):
        with open(path, "rb") as f:
            lines.append(f"  gzip -9 of the program {name}: {len(gzip.compress(f.read(), 9))} bytes")
    # The detector's own code, apart from the ICU data and common code it
    # pulls in: its objects in libicui18n.a.
    libdir = run(["pkg-config", "--variable=libdir", "icu-i18n"], text=True).stdout.strip()
    archive = os.path.join(libdir, "libicui18n.a")
    listed = run(["size", "-t", archive], text=True)
    if listed.returncode == 0:
        detector = [ln for ln in listed.stdout.splitlines()
                    if re.search(r"\s(cs(detect|match|r\w+)|inputext|ucsdet)\.ao?\s", ln)]
        text_data = sum(int(ln.split()[0]) + int(ln.split()[1]) for ln in detector)
        lines.append(f"the detector's {len(detector)} objects in {archive}: {text_data} bytes of code and data")
    return lines


if __name__ == "__main__":
    sys.exit(main())
