#pragma once

#include <QByteArray>
#include <QString>

namespace report {

class ReportTemplate;

//! Reads and writes templates in our XML format (docs/report-templates.md). Reading is strict: an
//! unknown element or attribute, a bad number or colour, or an expression that does not compile is an
//! error, so a mistake in a template shows when it is loaded rather than as a wrong page.
class TemplateXml
{
public:
    //! Throws db::DbError naming the line and the problem.
    static ReportTemplate read(const QByteArray& xml);
    //! Throws db::DbError naming the file when it cannot be read or is not a valid template.
    static ReportTemplate readFile(const QString& path);
    //! The template in the same format; attributes at their default value are left out.
    static QByteArray write(const ReportTemplate& reportTemplate);
    //! Throws db::DbError when the file cannot be written.
    static void writeFile(const ReportTemplate& reportTemplate, const QString& path);
};

} // namespace report
