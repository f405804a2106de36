/*
 * Turns the argument words into options and a list of files, or into a usage error. One pass goes
 * left to right, and an index shared with the value helper lets an option consume the word after
 * it. The first fault ends the pass, and what was parsed by then is returned beside the message,
 * so a caller has to look at the error before the options. Rules that concern several options
 * together are tested after the pass.
 */
#include "lrc/options.h"

#include "lrc/messages.h"

#include <charconv>
#include <string_view>

namespace verslab::lrc {

namespace {

// The option's value: what follows in the same word, else the next word.
bool TakeValue(std::string_view attached, std::span<const std::string> args, std::size_t& next,
               std::string& value) {
  if (!attached.empty()) {
    value = attached;
    return true;
  }
  // The next word is taken whatever it looks like, so "--offset -250" and "-o -" work, and "-o -f"
  // names an output "-f".
  if (next >= args.size()) return false;
  value = args[next++];
  return true;
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// "option 'NAME'" and what is wrong with it.
std::string Said(std::string_view name, std::string_view what) {
  return std::string(messages::kOption) + Quoted(name) + std::string(what);
}

// A whole number, `-` or `+` before it, that fits.
std::optional<std::int32_t> Milliseconds(std::string_view text) {
  // from_chars accepts a minus but no plus, so "+250" loses its sign here; "+-5" keeps it and is
  // refused.
  if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Refuses an empty text, a number beyond 32 bits such as 3000000000, and trailing characters as
  // in "12x".
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

ParsedOptions ParseOptions(std::span<const std::string> args) {
  ParsedOptions parsed;
  Options& o = parsed.options;
  const auto fail = [&](std::string why) {
    parsed.usageError = std::move(why);
    return parsed;
  };
  const auto setOnce = [](std::optional<std::string>& slot, std::string value) {
    if (slot) return false;
    slot = std::move(value);
    return true;
  };
  bool optionsEnded = false;
  for (std::size_t next = 0; next < args.size();) {
    const std::string& arg = args[next++];
    // An empty word counts as a file name, as does every word after "--", even "-".
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      if (arg == "-" && !optionsEnded) return fail(std::string(messages::kStandardInputNotRead));
      o.files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg.starts_with("--")) {
      const std::size_t equals = arg.find('=');
      // Without "=" the position is npos and the whole word is the name; "--output=a=b" splits at
      // the first "=", giving "a=b".
      const std::string_view name = std::string_view(arg).substr(0, equals);
      const bool hasValue = equals != std::string::npos;
      const std::string_view attached = hasValue ? std::string_view(arg).substr(equals + 1) : std::string_view();
      if (name == "--encoding" || name == "--output") {
        std::string value;
        // TakeValue reads an empty attachment as none, so without this test "--output=" would
        // swallow the next word.
        if (hasValue && attached.empty()) return fail(Said(name, messages::kNeedsAValue));
        if (!TakeValue(attached, args, next, value)) return fail(Said(name, messages::kNeedsAValue));
        // -o fills the same slot, so "-o a --output b" counts as given twice.
        if (!setOnce(name == "--encoding" ? o.encoding : o.output, value)) {
          return fail(Said(name, messages::kGivenTwice));
        }
        continue;
      }
      if (name == "--format" || name == "--offset") {
        std::string value;
        if ((hasValue && attached.empty()) || !TakeValue(attached, args, next, value)) {
          return fail(Said(name, messages::kNeedsAValue));
        }
        if (name == "--format") {
          if (o.format) return fail(Said("--format", messages::kGivenTwice));
          o.format = formats::FormatNamed(value);
          if (!o.format) return fail(std::string(messages::kUnknownFormat) + Quoted(value) + std::string(messages::kFormatsKnown));
        } else {
          if (o.offsetMilliseconds) return fail(Said("--offset", messages::kGivenTwice));
          o.offsetMilliseconds = Milliseconds(value);
          if (!o.offsetMilliseconds) return fail(Said("--offset", messages::kWholeMilliseconds) + Quoted(value));
        }
        continue;
      }
      // Flags, unlike options with values, may be repeated.
      bool* flag = name == "--force"     ? &o.force
                   : name == "--words"   ? &o.words
                   : name == "--help"    ? &o.help
                   : name == "--version" ? &o.version
                   : name == "--verbose" ? &o.verbose
                   : name == "--list-encodings" ? &o.listEncodings
                                         : nullptr;
      if (flag == nullptr) return fail(std::string(messages::kUnknownOption) + Quoted(name));
      if (hasValue) return fail(Said(name, messages::kTakesNoValue));
      *flag = true;
      continue;
    }
    // A bundle of short options; -o takes the rest of the word or the next.
    for (std::size_t i = 1; i < arg.size(); ++i) {
      const char letter = arg[i];
      if (letter == 'f') {
        o.force = true;
      } else if (letter == 'v') {
        o.verbose = true;
      } else if (letter == 'o') {
        std::string value;
        if (!TakeValue(std::string_view(arg).substr(i + 1), args, next, value)) {
          return fail(Said("-o", messages::kNeedsAValue));
        }
        if (!setOnce(o.output, value)) return fail(Said("-o", messages::kGivenTwice));
        // The value used up the word: "-fo x" forces and writes to "x", while "-ofv" writes to
        // "fv".
        break;
      } else {
        return fail(std::string(messages::kUnknownOption) + Quoted(std::string("-") + letter));
      }
    }
  }
  // These need no FILE, but a fault found in the pass has already won over them.
  if (o.help || o.version || o.listEncodings) return parsed;
  if (o.files.empty()) return fail(std::string(messages::kNoFile));
  if (o.output && o.files.size() > 1) return fail(Said("-o", messages::kOneFileOnly));
  // Catches an empty word given as the value, which TakeValue lets through.
  if (o.output && o.output->empty()) return fail(Said("-o", messages::kNeedsAValue));
  return parsed;
}

}  // namespace verslab::lrc
