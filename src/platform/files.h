// The two files of a run: the karaoke MIDI file, opened read-only, and the
// lyric text file, created or truncated. Names of any length are accepted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/block_reader.h"
#include "engine/lyric_writer.h"

namespace verslab {

// Which file a name leads to: device (volume) and file number.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The host's handle of an open file; -1 for none.
using NativeFile = std::intptr_t;

class InputFile final : public InputSource {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // False when `name` cannot be opened for reading or is a directory.
  bool Open(const std::string& name);
  ReadOutcome ReadUpTo(std::uint8_t* into, std::size_t count) override;
  // The directory search: the size recorded for the name; 0 for a directory
  // or when there is no entry.
  std::uint64_t SizeOf(std::string_view name) override;
  ErrorNumber Close();

  const FileIdentity& Identity() const { return identity_; }

 private:
  NativeFile file_ = -1;
  FileIdentity identity_;
};

class OutputFile final : public TextSink {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates `name` or truncates it to length 0. False when it cannot, and
  // when the name leads to `input` itself (a link), which must never be lost:
  // that is found before the file is opened for writing, and again on the
  // open file. Two runs on one lyric file take turns: the second waits until
  // the first has closed it.
  bool Create(const std::string& name, const InputFile& input);
  ErrorNumber Write(const std::uint8_t* data, std::size_t size) override;
  ErrorNumber Close();

 private:
  NativeFile file_ = -1;
};

}  // namespace verslab
