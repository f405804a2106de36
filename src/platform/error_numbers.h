// The numbers users see for a failed step, and the one table per host that
// turns the host's error codes into them.
#pragma once

#include <cstdint>

#include "engine/status.h"

namespace verslab {

namespace errors {
// The system's own codes, in the old numbering.
inline constexpr ErrorNumber kFileNotFound = 2;
inline constexpr ErrorNumber kPathNotFound = 3;
inline constexpr ErrorNumber kTooManyOpenFiles = 4;
inline constexpr ErrorNumber kAccessDenied = 5;
inline constexpr ErrorNumber kInvalidHandle = 6;
inline constexpr ErrorNumber kNotEnoughMemory = 8;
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

enum class Operation { kRead, kWrite, kClose };

// `code` is the host's error code of a failed read, write or close (errno on
// POSIX, GetLastError on Windows).
ErrorNumber ErrorNumberFor(std::uint32_t code, Operation op);

}  // namespace verslab
