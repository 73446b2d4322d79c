/*
 * Holds a template together with the data sources and variables of one run, both keyed by
 * lower-case name so that names match in any letter case. prepare() hands them to ReportLayout
 * with today's date, and exportPdf() chains prepare() into writePdf().
 */
#include "report/Report.h"

#include <QDate>

#include "report/DataSource.h"
#include "report/ReportLayout.h"

namespace report {

Report::Report(ReportTemplate reportTemplate)
    : m_template(std::move(reportTemplate))
{
}

void Report::load(const QString& path)
{
    m_template = ReportTemplate::load(path);
}

void Report::setTemplate(ReportTemplate reportTemplate)
{
    m_template = std::move(reportTemplate);
}

void Report::setDataSource(const QString& name, std::shared_ptr<DataSource> source)
{
    // Names differing only in case share one key, so setting "DSRep" after "dsrep" replaces the
    // earlier source.
    m_sources.insert(name.toLower(), std::move(source));
}

void Report::removeDataSource(const QString& name)
{
    m_sources.remove(name.toLower());
}

void Report::setVariable(const QString& name, const QVariant& value)
{
    m_variables.insert(name.toLower(), value);
}

QVariant Report::variable(const QString& name) const
{
    return m_variables.value(name.toLower());
}

void Report::clearVariables()
{
    m_variables.clear();
}

PreparedReport Report::prepare(const std::function<void()>& onPage) const
{
    // The date is read once here, so every layout pass of this run sees the same DATE.
    ReportLayout layout(m_template, m_sources, m_variables, QDate::currentDate(), onPage);
    return layout.run();
}

void Report::exportPdf(const QString& path, const PdfOptions& options, const std::function<void()>& onPage) const
{
    // Layout may run several passes and calls onPage for each page of each pass, so a progress
    // count can exceed the final page count.
    writePdf(prepare(onPage), path, options, onPage);
}

} // namespace report
