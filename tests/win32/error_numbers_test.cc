// The Windows host's table from GetLastError codes to the tool's numbers.
#include <gtest/gtest.h>

#include "platform/error_numbers.h"

namespace verslab {
namespace {

TEST(ErrorNumbers, SystemCodesMapToTheToolsNumbering) {
  struct Row {
    std::uint32_t code;
    ErrorNumber number;
  };
  const Row rows[] = {
      // The old system's own codes pass unchanged.
      {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {8, 8}, {1, 1}, {18, 18}, {32, 32}, {33, 33},
      {87, 87}, {99, 99}, {102, 102}, {149, 149}, {182, 182}, {202, 202}, {204, 204}, {254, 254},
      // The critical errors, 150 plus their code less 19.
      {19, 150}, {20, 151}, {21, 152}, {22, 153}, {23, 154}, {25, 156}, {27, 158}, {28, 159},
      {29, 160}, {30, 161}, {31, 162},
      // A full disk, a file too large, a quota: the short write.
      {39, 101}, {112, 101}, {223, 101}, {1295, 101},
      // No medium, a device gone: the drive is not ready.
      {1112, 152}, {1167, 152},
      // Codes that would pass for the tool's own numbers, and codes the old
      // system never had, are the general failure; so is no code at all.
      {100, 162}, {101, 162}, {150, 162}, {161, 162}, {170, 162}, {181, 162}, {203, 162}, {255, 162},
      {256, 162}, {1450, 162}, {0xC0000005u, 162}, {0, 162},
  };
  for (const Row& r : rows) {
    for (const Operation op : {Operation::kRead, Operation::kWrite, Operation::kClose}) {
      EXPECT_EQ(ErrorNumberFor(r.code, op), r.number) << "code " << r.code << ", operation " << static_cast<int>(op);
    }
  }
}

}  // namespace
}  // namespace verslab
