#pragma once
// The XML document the network check uploads: the declaration and an empty report element, as the
// report service receives reports.
#include <string>

namespace ondrel::ondrelcheck {

std::string EmptyReportDocument();

} // namespace ondrel::ondrelcheck
