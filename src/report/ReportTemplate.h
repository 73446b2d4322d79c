#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "report/PageSettings.h"
#include "report/ReportBand.h"

namespace report {

//! A banded page design: page settings and bands with their objects, in the order they were added.
//! Built in code or read from our XML format (TemplateXml, described in docs/report-templates.md).
//! Bands and objects keep their addresses for the template's lifetime, so the pointers findObject()
//! and findBand() give stay valid while the program changes them between runs.
class ReportTemplate
{
public:
    ReportTemplate() = default;
    ReportTemplate(ReportTemplate&&) noexcept = default;
    ReportTemplate& operator=(ReportTemplate&&) noexcept = default;
    ReportTemplate(const ReportTemplate&) = delete;
    ReportTemplate& operator=(const ReportTemplate&) = delete;

    //! Reads a template file; throws db::DbError with the file name and the problem.
    static ReportTemplate load(const QString& path);
    static ReportTemplate fromXml(const QByteArray& xml);
    QByteArray toXml() const;

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    PageSettings& page() { return m_page; }
    const PageSettings& page() const { return m_page; }

    //! Appends a band; the template owns it.
    ReportBand& addBand(ReportBand::Kind kind, const QString& name, double heightMm);
    const std::vector<std::unique_ptr<ReportBand>>& bands() const { return m_bands; }
    //! The band that repeats over the rows of a data source, or nullptr when there is none.
    ReportBand* masterBand() const;

    //! The first object named \a name in any band, the letter case not mattering; nullptr when absent.
    ReportObject* findObject(const QString& name) const;
    //! The band named \a name, the letter case not mattering; nullptr when absent.
    ReportBand* findBand(const QString& name) const;

private:
    QString m_name;
    PageSettings m_page;
    std::vector<std::unique_ptr<ReportBand>> m_bands;
};

} // namespace report
