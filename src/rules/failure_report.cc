/*
 * Formats a failed step's error number and code location into the object's own buffer.
 */
#include "rules/failure_report.h"

#include <cstdio>

namespace verslab {

FailureReportLine::FailureReportLine(ErrorNumber number, CodeLocation where) {
  // At most 35 characters and the NUL, so 40 never truncate.
  const int size = std::snprintf(text_.data(), text_.size(), "Runtime error %03u at %04X:%04X.\r\n",
                                 static_cast<unsigned>(number), static_cast<unsigned>(where.segment),
                                 static_cast<unsigned>(where.offset));
  size_ = size > 0 ? static_cast<std::size_t>(size) : 0;
}

}  // namespace verslab
