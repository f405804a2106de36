// Prints, for each file named, the encoding its bytes are detected in and
// libuchardet's own answer: the measurement of detection alone, apart from
// any MIDI file.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "encodings/detection.h"

int main(int argc, char** argv) {
  // -c: the statistics' cost of every single-byte reading too; -t: the time
  // a detection takes, the mean of 50.
  const bool costs = argc > 1 && std::string(argv[1]) == "-c";
  const bool timed = argc > 1 && std::string(argv[1]) == "-t";
  for (int i = costs || timed ? 2 : 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "detect_tool: cannot read %s\n", argv[i]);
      return 1;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const verslab::encodings::Detection d = verslab::encodings::Detect(bytes);
    if (timed) {
      constexpr int kRuns = 50;
      const auto start = std::chrono::steady_clock::now();
      for (int run = 0; run < kRuns; ++run) {
        if (verslab::encodings::Detect(bytes).encoding != d.encoding) return 1;
      }
      const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
      std::printf("%s %zu bytes: %.2f ms\n", argv[i], bytes.size(), spent.count() / kRuns);
      continue;
    }
    const std::string answer{verslab::encodings::UchardetAnswer(bytes)};
    std::printf("%s %s %s\n", argv[i], std::string(verslab::encodings::InfoOf(d.encoding).name).c_str(),
                answer.empty() ? "-" : answer.c_str());
    if (!costs) continue;
    for (const auto& info : verslab::encodings::AllEncodings()) {
      if (info.encoding < verslab::encodings::Encoding::kWindows1250 ||
          info.encoding >= verslab::encodings::Encoding::kShiftJis) {
        continue;
      }
      std::printf("  %s %ld\n", std::string(info.name).c_str(),
                  verslab::encodings::StatisticsCost(info.encoding, bytes));
    }
  }
  return 0;
}
