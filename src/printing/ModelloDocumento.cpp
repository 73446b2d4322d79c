#include "printing/ModelloDocumento.h"

#include <QFile>

#include "db/DbError.h"

// Resources of a static library are registered by hand, from outside any namespace (the macro declares
// the registration function where it is used).
static void registraModelli()
{
    Q_INIT_RESOURCE(ModelliDocumento);
}

namespace ModelloDocumento {

report::ReportTemplate predefinito()
{
    registraModelli();
    QFile file(QStringLiteral(":/modelli/documento.ffr"));
    if (!file.open(QIODevice::ReadOnly))
        throw db::DbError(QStringLiteral("Il modello di stampa predefinito non è disponibile."));
    return report::ReportTemplate::fromXml(file.readAll());
}

QString nomeFile(const QVariant& tipoReport)
{
    switch (tipoReport.isNull() ? 0 : tipoReport.toInt()) {
    case 0:
        return QStringLiteral("rep_1.ffr");
    case 1:
        return QStringLiteral("rep_2.ffr");
    case 2:
        return QStringLiteral("rep_pers.ffr");
    default:
        return {};
    }
}

} // namespace ModelloDocumento
