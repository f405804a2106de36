// GetLastError codes in the old numbering. The system's codes below 256 are
// the old numbers already, its critical errors 19 to 31 among them (offset
// by 19); only codes that would pass for one of the tool's own numbers, and
// codes the old system never had, become the general failure.
#include "platform/error_numbers.h"

#include "platform/win32/windows_api.h"

namespace verslab {

namespace {

// ERROR_DISK_QUOTA_EXCEEDED, which mingw-w64's headers lack.
constexpr std::uint32_t kDiskQuotaExceeded = 1295;

// 100, 101 and 203 are the tool's own failures, 150 to 181 the critical
// errors and 255 the break: a system code of that value would be mistaken
// for one of them.
bool IsToolsOwnNumber(std::uint32_t code) {
  return code == errors::kShortRead || code == errors::kShortWrite ||
         (code >= errors::kCriticalBase && code <= errors::kCriticalLast) || code == errors::kNoMemory ||
         code == kBreakStatus;
}

}  // namespace

// The operation makes no difference here: the system tells a read fault (30)
// from a write fault (29) itself.
ErrorNumber ErrorNumberFor(std::uint32_t code, Operation) {
  switch (code) {
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
    case kDiskQuotaExceeded:
      return errors::kShortWrite;
    case ERROR_NO_MEDIA_IN_DRIVE:
    case ERROR_DEVICE_NOT_CONNECTED:
      return errors::kDriveNotReady;
    default:
      break;
  }
  if (code >= ERROR_WRITE_PROTECT && code <= ERROR_GEN_FAILURE) {
    return static_cast<ErrorNumber>(errors::kCriticalBase + (code - ERROR_WRITE_PROTECT));
  }
  // A failed step must not report 0, which is success.
  if (code == ERROR_SUCCESS || code >= 256 || IsToolsOwnNumber(code)) return errors::kGeneralFailure;
  return static_cast<ErrorNumber>(code);
}

}  // namespace verslab
