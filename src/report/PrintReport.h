#pragma once

#include <functional>

class QPrinter;

namespace report {

struct PreparedReport;

//! Prints the pages of \a report in the printer's page range (all when none is set) on the printer's
//! whole sheet; a sheet smaller than the template's paper gets the page scaled down to fit. Throws
//! db::DbError when the printer cannot start. \a onPage runs after each page printed.
void printReport(const PreparedReport& report, QPrinter& printer, const std::function<void()>& onPage = {});

} // namespace report
