/*
 * Maps the errno of a failed read, write or close to the number shown to the user. The operation
 * matters only for the codes that mean no room is left or the file is too big, and for EIO; the
 * others give one number whatever was being done. Codes without a case become the general failure.
 */
#include "platform/error_numbers.h"

#include <cerrno>

namespace verslab {

namespace {
// Host conditions in the old numbering: the system's own codes below 150,
// critical device errors from 150 on.
constexpr ErrorNumber kFileNotFound = 2;
constexpr ErrorNumber kPathNotFound = 3;
constexpr ErrorNumber kTooManyOpenFiles = 4;
constexpr ErrorNumber kAccessDenied = 5;
constexpr ErrorNumber kInvalidHandle = 6;
constexpr ErrorNumber kNotEnoughMemory = 8;
constexpr ErrorNumber kWriteProtected = 150;
constexpr ErrorNumber kDriveNotReady = 152;
constexpr ErrorNumber kWriteFault = 160;
constexpr ErrorNumber kReadFault = 161;
constexpr ErrorNumber kGeneralFailure = 162;
}  // namespace

ErrorNumber ErrorNumberFor(int err, Operation op) {
  // A close counts as writing, since a system may report a delayed write error only then: EIO
  // gives 160 from a close and 161 from a read.
  const bool writing = op != Operation::kRead;
  switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return writing ? errors::kShortWrite : kGeneralFailure;
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR: return kAccessDenied;
    case EBADF: return kInvalidHandle;
    case ENOMEM: return kNotEnoughMemory;
    case EROFS: return kWriteProtected;
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM
    // Not a POSIX code, so it is listed only where the system defines it.
    case ENOMEDIUM:
#endif
      return kDriveNotReady;
    case EIO: return writing ? kWriteFault : kReadFault;
    default: return kGeneralFailure;
  }
}

}  // namespace verslab
