#pragma once

#include <vector>

#include <QString>

#include "report/PageItem.h"

namespace report {

//! One laid-out page, in drawing order.
struct ReportPage
{
    std::vector<PageItem> items;

    //! The printed lines of every text item, one per line, in drawing order.
    QString text() const;
};

} // namespace report
