/*
 * Formats a failed status into the object's own buffer; text() is a view of that buffer and must
 * not outlive the object.
 */
#include "platform/failure_report.h"

#include <cstdio>

namespace verslab {

FailureReportLine::FailureReportLine(const Status& failed) {
  // With a three-digit number and four-digit hex fields the line is 33 characters, which fits the
  // 40 with its closing null.
  const int size = std::snprintf(text_.data(), text_.size(), "Runtime error %03u at %04X:%04X.\r\n",
                                 static_cast<unsigned>(failed.number()),
                                 static_cast<unsigned>(failed.where().segment),
                                 static_cast<unsigned>(failed.where().offset));
  size_ = size > 0 ? static_cast<std::size_t>(size) : 0;
}

}  // namespace verslab
