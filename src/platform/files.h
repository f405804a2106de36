// The two files of a run: the karaoke MIDI file, opened read-only, and the
// lyric text file, created or truncated. Names of any length are accepted.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/block_reader.h"
#include "engine/lyric_writer.h"

namespace verslab {

class InputFile final : public InputSource {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // False when `name` cannot be opened for reading or is a directory.
  bool Open(const std::string& name);
  ReadOutcome ReadUpTo(std::uint8_t* into, std::size_t count) override;
  // The directory search: what `stat` records for the name; 0 for a
  // directory or when there is no entry.
  std::uint64_t SizeOf(std::string_view name) override;
  ErrorNumber Close();

  dev_t Device() const { return device_; }
  ino_t Inode() const { return inode_; }

 private:
  int fd_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

class OutputFile final : public TextSink {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates `name` or truncates it to length 0. False when it cannot, and
  // when the name leads to `input` itself (a link), which must never be lost.
  bool Create(const std::string& name, const InputFile& input);
  ErrorNumber Write(const std::uint8_t* data, std::size_t size) override;
  ErrorNumber Close();

 private:
  int fd_ = -1;
};

}  // namespace verslab
