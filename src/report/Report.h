#pragma once

#include <functional>
#include <memory>

#include <QHash>
#include <QString>
#include <QVariant>

#include "report/PdfExport.h"
#include "report/PreparedReport.h"
#include "report/ReportTemplate.h"

namespace report {

class DataSource;

//! A template with the data sources and variables of one run: what a caller loads, fills and prepares.
//!
//!     report::Report report;
//!     report.load(folder + "/rep_2.ffr");
//!     report.setDataSource("DSRepDettArticoli", std::make_shared<RowsSource>(rows));
//!     report.setVariable("TIPODOC", "Preventivo N°");
//!     if (auto* notice = report.findObject("DICITURAPROFORMA"))
//!         notice->visible = false;
//!     report.exportPdf(path, {.author = "Brevora"});       // or PreviewDialog(report.prepare()).run()
class Report
{
public:
    Report() = default;
    explicit Report(ReportTemplate reportTemplate);

    //! Replaces the template with the one in the file; throws db::DbError when it cannot be read.
    void load(const QString& path);
    void setTemplate(ReportTemplate reportTemplate);
    ReportTemplate& reportTemplate() { return m_template; }
    const ReportTemplate& reportTemplate() const { return m_template; }
    PageSettings& page() { return m_template.page(); }

    //! Names (any letter case) the rows that [Name.FIELD] placeholders and master bands read; the
    //! report shares the source with the caller.
    void setDataSource(const QString& name, std::shared_ptr<DataSource> source);
    void removeDataSource(const QString& name);
    //! Variables are usually texts; a picture can read the bytes of an image from one.
    void setVariable(const QString& name, const QVariant& value);
    QVariant variable(const QString& name) const;
    void clearVariables();

    //! The object named \a name in any band, letter case not mattering, to change before a run; nullptr
    //! when the template has none.
    ReportObject* findObject(const QString& name) const { return m_template.findObject(name); }
    ReportBand* findBand(const QString& name) const { return m_template.findBand(name); }

    //! Lays the pages out; throws db::DbError for a template that names an unknown source, field or
    //! variable or holds an expression that does not compile.
    //! \a onPage runs after each page laid out.
    PreparedReport prepare(const std::function<void()>& onPage = {}) const;
    //! prepare() and writePdf(), \a onPage after each page of both.
    void exportPdf(const QString& path, const PdfOptions& options = {},
                   const std::function<void()>& onPage = {}) const;

private:
    ReportTemplate m_template;
    QHash<QString, std::shared_ptr<DataSource>> m_sources; //!< by lower-case name
    QHash<QString, QVariant> m_variables;                  //!< by lower-case name
};

} // namespace report
