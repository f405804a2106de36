// Every text that verslab-lrc shows, so that the documents can be checked
// against them. A message is "verslab-lrc: NAME: what happened".
#pragma once

#include <string_view>

namespace verslab::lrc::messages {

inline constexpr std::string_view kProgram = "verslab-lrc";

inline constexpr std::string_view kHelp =
    "Usage: verslab-lrc [OPTION]... FILE...\n"
    "Write the words of each karaoke MIDI FILE with their times as an .lrc file\n"
    "beside it: FILE with its extension replaced by .lrc, or .lrc added; or as\n"
    "subtitles (.srt, .vtt, .ass) or JSON (.json).\n"
    "\n"
    "  -o, --output OUT     write to OUT (one FILE only; - is standard output);\n"
    "                       its extension chooses the format\n"
    "  -f, --force          replace a file that exists\n"
    "      --format FORMAT  lrc (the default), srt, vtt, ass or json\n"
    "      --words          stamp every word too: <mm:ss.xx> before each\n"
    "      --offset MS      shift every time by MS milliseconds (-MS: earlier)\n"
    "      --encoding NAME  the words' encoding, instead of the one detected\n"
    "      --list-encodings  list the encodings and the names each is known by\n"
    "  -v, --verbose        say for each FILE the encoding its words were read in\n"
    "      --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "      --               end the options: every word after it is a FILE\n"
    "\n"
    "Words that are not UTF-8 are read in the encoding detected, or in the one\n"
    "--encoding names.\n"
    "Exit status: 0 when every FILE gave its .lrc, 1 when any failed, 2 for a\n"
    "usage error.\n";

inline constexpr std::string_view kTryHelp = "Try 'verslab-lrc --help' for more information.";

// After the name of the .lrc.
inline constexpr std::string_view kAlreadyExists = "already exists, left alone (--force replaces it)";
inline constexpr std::string_view kWouldReplaceInput = "is the karaoke file itself, left alone";
inline constexpr std::string_view kIsAFolder = "Is a directory";
// Around the name of the FILE whose .lrc it is already.
inline constexpr std::string_view kWrittenFrom = "already written from ";
inline constexpr std::string_view kWrittenFromEnd = " in this run, left alone";
// After the name of the karaoke file, before the engine's reason.
inline constexpr std::string_view kNoWords = "no words: ";
inline constexpr std::string_view kOutOfMemory = "out of memory";
// -v: "verslab-lrc: song.kar: words in windows-1250, detected".
inline constexpr std::string_view kWordsIn = "words in ";
inline constexpr std::string_view kDetected = ", detected";
inline constexpr std::string_view kNamed = ", as --encoding names";
inline constexpr std::string_view kOthersIn = ", the bytes outside it in ";
// In place of a name.
inline constexpr std::string_view kStandardOutput = "standard output";
// Usage errors: "option 'NAME'" and what is wrong with it, or a word that
// is no option, before the name.
inline constexpr std::string_view kOption = "option ";
inline constexpr std::string_view kNeedsAValue = " needs a value";
inline constexpr std::string_view kGivenTwice = " is given twice";
inline constexpr std::string_view kTakesNoValue = " takes no value";
inline constexpr std::string_view kOneFileOnly = " takes one FILE only";
inline constexpr std::string_view kWholeMilliseconds = " takes whole milliseconds, not ";
inline constexpr std::string_view kUnknownOption = "unknown option ";
inline constexpr std::string_view kUnknownEncoding = "unknown encoding ";
// After it and the name: the closest known name.
inline constexpr std::string_view kClosestEncoding = " (the closest: ";
inline constexpr std::string_view kClosestEncodingEnd = "; --list-encodings lists them)";
inline constexpr std::string_view kUnknownFormat = "unknown format ";
inline constexpr std::string_view kFormatsKnown = " (lrc, srt, vtt, ass or json)";
inline constexpr std::string_view kNoFile = "no FILE given";
inline constexpr std::string_view kStandardInputNotRead = "standard input is not read: name a FILE";

// The progress line: "verslab-lrc: 12 of 340 files".
inline constexpr std::string_view kProgressOf = " of ";
inline constexpr std::string_view kProgressFiles = " files";

}  // namespace verslab::lrc::messages
