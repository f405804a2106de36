/*
 * Pins the exact failure line: a three-digit decimal code, then a location as two four-digit
 * uppercase hex numbers.
 */
#include "rules/failure_report.h"

#include <gtest/gtest.h>

namespace verslab {
namespace {

TEST(FailureReport, ThreeDigitsAndAHexLocation) {
  EXPECT_EQ(FailureReportLine(100, {1, 0x2A}).text(), "Runtime error 100 at 0001:002A.\r\n");
  EXPECT_EQ(FailureReportLine(5, {3, 0xBEEF}).text(), "Runtime error 005 at 0003:BEEF.\r\n");
}

}  // namespace
}  // namespace verslab
