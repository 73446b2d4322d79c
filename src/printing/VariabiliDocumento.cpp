#include "printing/VariabiliDocumento.h"

#include "report/ValueFormat.h"

namespace {

bool spuntato(const QVariant& valore)
{
    return !valore.isNull() && valore.toInt() != 0;
}

//! A setting read from an empty column counts as 0.
int intero(const QVariant& valore)
{
    return valore.isNull() ? 0 : valore.toInt();
}

QString percentuale(const QVariant& valore)
{
    return report::ValueFormat::formatNumber(valore.isNull() ? 0.0 : valore.toDouble(), QStringLiteral("0.##"));
}

} // namespace

QHash<QString, QString> VariabiliDocumento::calcola() const
{
    auto doc = [this](const char* campo) { return documento(QString::fromLatin1(campo)); };
    auto opz = [this](const char* campo) { return opzioni(QString::fromLatin1(campo)); };
    auto testoDoc = [&](const char* campo) { return doc(campo).toString(); };
    auto testoOpz = [&](const char* campo) { return opz(campo).toString(); };

    QHash<QString, QString> v;
    v.insert(QStringLiteral("TIPODOC"), titolo());
    v.insert(QStringLiteral("DICITURAPROFORMA"), tipo == 1 ? dicituraProforma(nomeProforma) : QString());

    QString rivalsa;
    if (spuntato(doc("RIVALSACK"))) {
        const QString perc = QString::number(intero(doc("RIVALSAPERC")));
        switch (intero(opz("RIVALSA_DICITURA"))) {
        case 0:
            rivalsa = QStringLiteral("Rivalsa ") + perc + QStringLiteral(" % :");
            break;
        case 1:
            rivalsa = testoOpz("RIVALSAPERSONALIZZATA") + QLatin1Char(' ') + perc + QStringLiteral(" % :");
            break;
        default:
            break;
        }
    }
    v.insert(QStringLiteral("Rivalsa"), rivalsa);

    QString ritenuta;
    if (spuntato(doc("RITENUTAACCCK")))
        ritenuta = QStringLiteral("Ritenuta d'acconto ") + QString::number(intero(doc("RITENUTAACCPERC"))) +
                   QStringLiteral(" % sul ") + QString::number(intero(doc("RITENUTAACCSUL"))) + QStringLiteral("% :");
    v.insert(QStringLiteral("Ritenuta"), ritenuta);

    QString trattenuta;
    if (spuntato(doc("TRATTENUTACK"))) {
        const QString dettaglio = percentuale(doc("TRATTENUTPERC")) + QStringLiteral(" % sul ") +
                                  percentuale(doc("TRATTENUTASUL")) + QStringLiteral("% :");
        switch (intero(opz("TRATTENUTA_DICITURA"))) {
        case 0:
            trattenuta = QStringLiteral("Enasarco ") + dettaglio;
            break;
        case 1:
            trattenuta = testoOpz("TRATTENUTAPERSONALIZZATA") + QLatin1Char(' ') + dettaglio;
            break;
        default:
            break;
        }
    }
    v.insert(QStringLiteral("Trattenuta"), trattenuta);

    v.insert(QStringLiteral("Iva"), QStringLiteral("Imposta (IVA ") + testoDoc("IMPOSTAPERC") + QStringLiteral(" %) :"));

    v.insert(QStringLiteral("IVACOD"), codiciCliente(testoDoc("CFISCALE"), testoDoc("PIVA")));
    v.insert(QStringLiteral("CapCitProv"), capCittaProvincia(testoDoc("CAP"), testoDoc("CITTA"), testoDoc("PROVINCIA")));
    v.insert(QStringLiteral("CapCitProv_int"),
             capCittaProvincia(testoOpz("CAP"), testoOpz("CITTA"), testoOpz("PROVINCIA")));

    // Each part of a contact line ends with two spaces, so the next one stands apart.
    auto parte = [](const QString& prefisso, const QString& valore) {
        return valore.isEmpty() ? QString() : prefisso + valore + QStringLiteral("  ");
    };
    v.insert(QStringLiteral("RecapitiTel"), parte(QStringLiteral("Tel: "), testoOpz("TEL1")) +
                                                parte(QStringLiteral("/"), testoOpz("TEL2")) +
                                                parte(QStringLiteral("Fax: "), testoOpz("FAX")));
    v.insert(QStringLiteral("RecapitiWeb"),
             parte(QStringLiteral("E-mail: "), testoOpz("EMAIL")) + parte(QStringLiteral("Web: "), testoOpz("WEB")));

    v.insert(QStringLiteral("IVACODAZ"), codiciAzienda(testoOpz("CFISCALE"), testoOpz("PIVA")));
    return v;
}

QString VariabiliDocumento::titolo() const
{
    switch (tipo) {
    case 0:
        return nomeFattura + QStringLiteral(" N°");
    case 1:
        return nomeProforma + QStringLiteral(" N°");
    case 2:
        return QStringLiteral("Ricevuta Fiscale N°");
    case 3:
        return QStringLiteral("Preventivo N°");
    case 4:
        return QStringLiteral("Nota di credito N°");
    default:
        return {};
    }
}

QString VariabiliDocumento::dicituraProforma(const QString& nomeProforma)
{
    return QStringLiteral("La presente \"") + nomeProforma +
           QStringLiteral("\" non costituisce fattura ai sensi dell'art. n. 21 del d.p.r. 26/10/1972 nr. 633, la "
                          "quale a norma di legge verrà emessa al momento del pagamento.");
}

QString VariabiliDocumento::codiciCliente(const QString& codiceFiscale, const QString& partitaIva)
{
    QString testo;
    if (!codiceFiscale.isEmpty())
        testo = QStringLiteral("C.F.: ") + codiceFiscale;
    if (!partitaIva.isEmpty())
        testo = testo.isEmpty() ? QStringLiteral("P.IVA: ") + partitaIva : testo + QStringLiteral("  P.IVA: ") + partitaIva;
    if (!codiceFiscale.isEmpty() && codiceFiscale == partitaIva)
        testo = QStringLiteral("P.IVA/C.F.: ") + codiceFiscale;
    return testo;
}

QString VariabiliDocumento::codiciAzienda(const QString& codiceFiscale, const QString& partitaIva)
{
    QString testo;
    if (!codiceFiscale.isEmpty())
        testo = QStringLiteral("C.F.: ") + codiceFiscale;
    if (!partitaIva.isEmpty())
        testo += QStringLiteral("  P.IVA: ") + partitaIva;
    if (codiceFiscale == partitaIva)
        testo = QStringLiteral("P.IVA/C.F.: ") + codiceFiscale;
    return testo;
}

QString VariabiliDocumento::capCittaProvincia(const QString& cap, const QString& citta, const QString& provincia)
{
    const QString base = cap + QLatin1Char(' ') + citta;
    return provincia.isEmpty() ? base : base + QStringLiteral("  (") + provincia + QLatin1Char(')');
}
