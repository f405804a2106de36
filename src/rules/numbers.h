// The numbers users see: the error number of a failed step, which is the
// report's and the exit status, and the status after a break.
#pragma once

#include <array>
#include <cstdint>

namespace verslab {

using ErrorNumber = std::uint16_t;

namespace errors {
inline constexpr ErrorNumber kNone = 0;
// The system's own codes, in the old numbering.
inline constexpr ErrorNumber kFileNotFound = 2;
inline constexpr ErrorNumber kPathNotFound = 3;
inline constexpr ErrorNumber kTooManyOpenFiles = 4;
inline constexpr ErrorNumber kAccessDenied = 5;
inline constexpr ErrorNumber kInvalidHandle = 6;
inline constexpr ErrorNumber kNotEnoughMemory = 8;
// The tool's own: a block read or a lyric write that came back short, the
// block buffer refused.
inline constexpr ErrorNumber kShortRead = 100;
inline constexpr ErrorNumber kShortWrite = 101;
inline constexpr ErrorNumber kNoMemory = 203;
// Critical device errors: 150 plus the device's code.
inline constexpr ErrorNumber kCriticalBase = 150;
inline constexpr ErrorNumber kWriteProtected = 150;
inline constexpr ErrorNumber kDriveNotReady = 152;
inline constexpr ErrorNumber kWriteFault = 160;
inline constexpr ErrorNumber kReadFault = 161;
inline constexpr ErrorNumber kGeneralFailure = 162;
inline constexpr ErrorNumber kCriticalLast = 181;
}  // namespace errors

// The status of a run that the break ended.
inline constexpr int kBreakStatus = 255;

// The numbers that mean the tool's own failures, the critical errors and
// the break: a host's own code of one of these values would be mistaken for
// them.
struct NumberRange {
  std::uint32_t first;
  std::uint32_t last;
};
inline constexpr std::array<NumberRange, 5> kToolsOwnNumbers = {{
    {errors::kShortRead, errors::kShortRead},
    {errors::kShortWrite, errors::kShortWrite},
    {errors::kCriticalBase, errors::kCriticalLast},
    {errors::kNoMemory, errors::kNoMemory},
    {kBreakStatus, kBreakStatus},
}};

constexpr bool IsToolsOwnNumber(std::uint32_t code) {
  for (const NumberRange& range : kToolsOwnNumbers) {
    if (code >= range.first && code <= range.last) return true;
  }
  return false;
}

}  // namespace verslab
