// errno values in the old numbering.
#include "platform/error_numbers.h"

#include <cerrno>

namespace verslab {

ErrorNumber ErrorNumberFor(std::uint32_t code, Operation op) {
  const int err = static_cast<int>(code);
  // Every operation but a read counts as writing, the close too, since a full disk may first show
  // there: ENOSPC gives kShortWrite at kClose but kGeneralFailure at kRead.
  const bool writing = op != Operation::kRead;
  switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return writing ? errors::kShortWrite : errors::kGeneralFailure;
    case ENOENT: return errors::kFileNotFound;
    case ENOTDIR: return errors::kPathNotFound;
    case EMFILE:
    case ENFILE: return errors::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR: return errors::kAccessDenied;
    case EBADF: return errors::kInvalidHandle;
    case ENOMEM: return errors::kNotEnoughMemory;
    case EROFS: return errors::kWriteProtected;
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
      return errors::kDriveNotReady;
    case EIO: return writing ? errors::kWriteFault : errors::kReadFault;
    // Zero lands here too and comes out as a failure, so call this only once a system call has
    // failed.
    default: return errors::kGeneralFailure;
  }
}

}  // namespace verslab
