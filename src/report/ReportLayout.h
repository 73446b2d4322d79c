#pragma once

#include <functional>
#include <memory>

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>

#include "report/PreparedReport.h"

namespace report {

class DataSource;
class ReportTemplate;

//! Lays a template out into pages. Passes repeat until the page count they assume is the one they
//! produce, so [TOTALPAGES] and rules on the last page are right on every page (two passes for any
//! report longer than a page).
class ReportLayout
{
public:
    //! \a sources and \a variables are keyed by their names in lower case.
    //! \a onPage runs after each page is laid out (of every pass), so a long run can keep its window alive.
    ReportLayout(const ReportTemplate& reportTemplate,
                 const QHash<QString, std::shared_ptr<DataSource>>& sources,
                 const QHash<QString, QVariant>& variables, const QDate& today,
                 std::function<void()> onPage = {});

    //! Throws db::DbError for a template that names an unknown source, field or variable, or has an
    //! expression that does not compile.
    PreparedReport run();

private:
    const ReportTemplate& m_template;
    const QHash<QString, std::shared_ptr<DataSource>>& m_sources;
    const QHash<QString, QVariant>& m_variables;
    QDate m_today;
    std::function<void()> m_onPage;
};

} // namespace report
