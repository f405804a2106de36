// The POSIX host's table from errno values to the tool's numbers.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/error_numbers.h"

namespace verslab {
namespace {

TEST(ErrorNumbers, HostCodesMapToTheToolsNumbering) {
  struct Row {
    int err;
    // The step that failed; an errno value alone does not settle the number, so rows pair the two.
    Operation op;
    ErrorNumber number;
  };
  // The operation decides for EIO: 161 on a read, 160 on a write or a close. Several codes can
  // share one number, as ENOSPC, EDQUOT and EFBIG share 101, so a number does not lead back to one
  // errno value.
  const Row rows[] = {
      {ENOSPC, Operation::kWrite, 101}, {EDQUOT, Operation::kWrite, 101},
      {EFBIG, Operation::kWrite, 101},  {ENOSPC, Operation::kClose, 101},
      {ENOENT, Operation::kRead, 2},    {ENOTDIR, Operation::kRead, 3},
      {EMFILE, Operation::kRead, 4},    {ENFILE, Operation::kRead, 4},
      {EACCES, Operation::kWrite, 5},   {EPERM, Operation::kWrite, 5},
      {EISDIR, Operation::kRead, 5},    {EBADF, Operation::kClose, 6},
      {ENOMEM, Operation::kRead, 8},    {EROFS, Operation::kWrite, 150},
      {ENXIO, Operation::kRead, 152},   {ENODEV, Operation::kRead, 152},
      {EIO, Operation::kRead, 161},     {EIO, Operation::kWrite, 160},
      {EIO, Operation::kClose, 160},    {EINVAL, Operation::kRead, 162},
      {ESPIPE, Operation::kWrite, 162},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ErrorNumberFor(r.err, r.op), r.number) << "errno " << r.err;
  }
}

}  // namespace
}  // namespace verslab
