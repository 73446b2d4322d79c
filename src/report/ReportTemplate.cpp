/*
 * Keeps each band as an owned heap object and hands XML reading and writing to TemplateXml.
 * Lookups scan bands in the order they were added and compare names without regard to case, so
 * when names repeat, the earliest one wins.
 */
#include "report/ReportTemplate.h"

#include "report/TemplateXml.h"

namespace report {

ReportTemplate ReportTemplate::load(const QString& path)
{
    return TemplateXml::readFile(path);
}

ReportTemplate ReportTemplate::fromXml(const QByteArray& xml)
{
    return TemplateXml::read(xml);
}

QByteArray ReportTemplate::toXml() const
{
    return TemplateXml::write(*this);
}

ReportBand& ReportTemplate::addBand(ReportBand::Kind kind, const QString& name, double heightMm)
{
    // Each band has its own allocation, so growing m_bands moves only the owning pointers and
    // references returned earlier stay valid.
    auto band = std::make_unique<ReportBand>();
    band->kind = kind;
    band->name = name;
    band->height = heightMm;
    m_bands.push_back(std::move(band));
    return *m_bands.back();
}

ReportBand* ReportTemplate::masterBand() const
{
    for (const auto& band : m_bands) {
        if (band->kind == ReportBand::Kind::MasterData)
            return band.get();
    }
    return nullptr;
}

ReportObject* ReportTemplate::findObject(const QString& name) const
{
    for (const auto& band : m_bands) {
        for (const auto& object : band->objects) {
            if (object->name.compare(name, Qt::CaseInsensitive) == 0)
                return object.get();
        }
    }
    return nullptr;
}

ReportBand* ReportTemplate::findBand(const QString& name) const
{
    for (const auto& band : m_bands) {
        if (band->name.compare(name, Qt::CaseInsensitive) == 0)
            return band.get();
    }
    return nullptr;
}

} // namespace report
