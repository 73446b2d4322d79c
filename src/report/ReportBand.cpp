/*
 * Adds an object to a band; the band's vector owns it on the heap, so the returned reference stays
 * valid as more are added.
 */
#include "report/ReportBand.h"

namespace report {

ReportObject& ReportBand::addObject(ReportObject::Kind kind, const QString& name, const QRectF& geometry)
{
    auto object = std::make_unique<ReportObject>();
    object->kind = kind;
    object->name = name;
    object->geometry = geometry;
    objects.push_back(std::move(object));
    return *objects.back();
}

} // namespace report
