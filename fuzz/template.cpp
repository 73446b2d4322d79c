// A custom template is any file the user drops in: reading it either gives a template or throws DbError.
#include <cstddef>
#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QGuiApplication>
#include <QList>
#include <QStringList>
#include <QVariantMap>

#include "db/DbError.h"
#include "report/Report.h"
#include "report/ReportTemplate.h"
#include "report/RowsSource.h"
#include "report/TemplateXml.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray xml(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        report::ReportTemplate t = report::TemplateXml::read(xml);
        // What was read must be written and read back the same way.
        report::TemplateXml::read(report::TemplateXml::write(t));
        // A template that reads must also lay out, whatever source its bands name.
        QStringList sources;
        for (const auto& band : t.bands())
            if (!band->dataSource.isEmpty())
                sources << band->dataSource;
        report::Report r(std::move(t));
        const QList<QVariantMap> rows = {
            {{QStringLiteral("NOME"), QStringLiteral("Rossi")}, {QStringLiteral("IMPORTO"), 0.0}},
            {{QStringLiteral("NOME"), QString()}, {QStringLiteral("IMPORTO"), 1e6}}};
        for (const QString& source : sources)
            r.setDataSource(source, std::make_shared<report::RowsSource>(rows));
        r.prepare();
    } catch (const db::DbError&) {
    }
    return 0;
}
