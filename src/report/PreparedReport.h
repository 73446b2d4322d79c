#pragma once

#include <vector>

#include <QSizeF>

#include "report/PageSettings.h"
#include "report/ReportPage.h"

namespace report {

//! The pages of one run of a report, ready to draw on a PDF, a printer or the preview. Copies are cheap
//! and share the laid-out text.
struct PreparedReport
{
    PageSettings page;
    std::vector<ReportPage> pages;

    int pageCount() const { return int(pages.size()); }
    QSizeF pageSizeMm() const { return page.sizeMm(); }
};

} // namespace report
