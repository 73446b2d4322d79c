#pragma once

#include <memory>
#include <vector>

#include <QList>
#include <QString>

#include "report/ReportObject.h"
#include "report/ReportRule.h"

namespace report {

//! A horizontal strip of a page holding objects, as wide as the space between the margins.
struct ReportBand
{
    enum class Kind {
        PageHeader, //!< top of every page
        Header,     //!< before the first row, and again on every page that continues the rows
        MasterData, //!< once per row of its data source
        Summary,    //!< once after the last row
        PageFooter  //!< bottom of every page
    };

    Kind kind = Kind::MasterData;
    QString name;
    double height = 0.0; //!< mm; text boxes that grow make a band taller
    bool visible = true;
    //! The rows a master band repeats over.
    QString dataSource;
    //! Page header and footer only: print on the first page, or on the last page, only.
    bool firstPageOnly = false;
    bool lastPageOnly = false;
    //! Header only: repeat at the top of the pages that continue the rows; otherwise print once.
    bool repeatOnEveryPage = true;
    //! Only visibility and height apply to a band.
    QList<ReportRule> rules;
    std::vector<std::unique_ptr<ReportObject>> objects;

    //! Adds an object of \a kind at \a geometry (mm) and returns it; the band owns it.
    ReportObject& addObject(ReportObject::Kind kind, const QString& name, const QRectF& geometry);
};

} // namespace report
