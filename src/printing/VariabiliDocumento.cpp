/*
 * Turns the document row and the settings row, read through the two Campo callbacks, into the text
 * variables the document template prints, keyed by the names the template uses. calcola() inserts
 * every key on each call, with an empty string where a line does not apply, so a template never
 * prints a value from an earlier document. The helpers below shape the single lines: the kind's
 * title, the rivalsa and trattenuta names, the tax codes and the postal line.
 */
#include "printing/VariabiliDocumento.h"

#include "report/ValueFormat.h"

#include "app/TipiDocumento.h"

namespace {

bool spuntato(const QVariant& valore)
{
    // NULL and 0 both count as unticked; any other integer counts as ticked.
    return !valore.isNull() && valore.toInt() != 0;
}

//! The default name for wording choice 0, the custom text of the settings for 1, nothing for another.
std::optional<QString> nomeScelto(const VariabiliDocumento::Campo& opzioni, const char* dicitura,
                                  const char* personalizzata, const QString& predefinito)
{
    // The choice is read as an integer, so a NULL choice gives 0 and the default name.
    switch (opzioni(QString::fromLatin1(dicitura)).toInt()) {
    case 0:
        return predefinito;
    case 1:
        return opzioni(QString::fromLatin1(personalizzata)).toString();
    default:
        // Any other choice drops the whole line, not just its name.
        return std::nullopt;
    }
}

QString percentuale(const QVariant& valore)
{
    // A NULL percentage prints as 0 rather than as an empty text.
    return report::ValueFormat::formatNumber(valore.isNull() ? 0.0 : valore.toDouble(),
                                             QStringLiteral("0.##"));
}

} // namespace

QHash<QString, QString> VariabiliDocumento::calcola() const
{
    // doc and opz read one field by name; the text forms turn NULL into an empty string.
    auto doc = [this](const char* campo) { return documento(QString::fromLatin1(campo)); };
    auto opz = [this](const char* campo) { return opzioni(QString::fromLatin1(campo)); };
    auto testoDoc = [&](const char* campo) { return doc(campo).toString(); };
    auto testoOpz = [&](const char* campo) { return opz(campo).toString(); };

    QHash<QString, QString> v;
    v.insert(QStringLiteral("TIPODOC"), titolo());
    // The key is set for every kind, but holds text only on a pro-forma.
    v.insert(QStringLiteral("DICITURAPROFORMA"),
             tipo == TipiDocumento::Proforma ? dicituraProforma(nomeProforma) : QString());

    QString rivalsa;
    // Printed only when the settings give a name and the document ticks RIVALSACK; with the
    // default name and 4 it reads "Rivalsa 4 % :".
    if (const std::optional<QString> nome = nomeRivalsa(opzioni); nome && spuntato(doc("RIVALSACK")))
        rivalsa =
            *nome + QLatin1Char(' ') + QString::number(doc("RIVALSAPERC").toInt()) + QStringLiteral(" % :");
    v.insert(QStringLiteral("Rivalsa"), rivalsa);

    QString ritenuta;
    // The ritenuta has no name choice: it prints whenever RITENUTAACCCK is ticked, so 20 and 100
    // give "Ritenuta d'acconto 20 % sul 100% :".
    if (spuntato(doc("RITENUTAACCCK")))
        ritenuta = QStringLiteral("Ritenuta d'acconto ") + QString::number(doc("RITENUTAACCPERC").toInt()) +
                   QStringLiteral(" % sul ") + QString::number(doc("RITENUTAACCSUL").toInt()) +
                   QStringLiteral("% :");
    v.insert(QStringLiteral("Ritenuta"), ritenuta);

    QString trattenuta;
    // Unlike the ritenuta, these two percentages go through percentuale(), which formats with the
    // 0.## pattern instead of as a whole number.
    if (const std::optional<QString> nome = nomeTrattenuta(opzioni); nome && spuntato(doc("TRATTENUTACK")))
        trattenuta = *nome + QLatin1Char(' ') + percentuale(doc("TRATTENUTPERC")) +
                     QStringLiteral(" % sul ") + percentuale(doc("TRATTENUTASUL")) + QStringLiteral("% :");
    v.insert(QStringLiteral("Trattenuta"), trattenuta);

    // Always filled; a NULL IMPOSTAPERC leaves nothing between "IVA " and " %".
    v.insert(QStringLiteral("Iva"),
             QStringLiteral("Imposta (IVA ") + testoDoc("IMPOSTAPERC") + QStringLiteral(" %) :"));

    // The customer's codes and address come from the document row; the company's come from the
    // settings.
    v.insert(QStringLiteral("IVACOD"), codiciCliente(testoDoc("CFISCALE"), testoDoc("PIVA")));
    v.insert(QStringLiteral("CapCitProv"),
             capCittaProvincia(testoDoc("CAP"), testoDoc("CITTA"), testoDoc("PROVINCIA")));
    v.insert(QStringLiteral("CapCitProv_int"),
             capCittaProvincia(testoOpz("CAP"), testoOpz("CITTA"), testoOpz("PROVINCIA")));

    // Each part of a contact line ends with two spaces, so the next one stands apart.
    auto parte = [](const QString& prefisso, const QString& valore) {
        // An empty value drops its prefix too: TEL1 "123" with TEL2 and FAX empty gives "Tel: 123
        // ".
        return valore.isEmpty() ? QString() : prefisso + valore + QStringLiteral("  ");
    };
    v.insert(QStringLiteral("RecapitiTel"), parte(QStringLiteral("Tel: "), testoOpz("TEL1")) +
                                                parte(QStringLiteral("/"), testoOpz("TEL2")) +
                                                parte(QStringLiteral("Fax: "), testoOpz("FAX")));
    v.insert(QStringLiteral("RecapitiWeb"), parte(QStringLiteral("E-mail: "), testoOpz("EMAIL")) +
                                                parte(QStringLiteral("Web: "), testoOpz("WEB")));

    v.insert(QStringLiteral("IVACODAZ"), codiciAzienda(testoOpz("CFISCALE"), testoOpz("PIVA")));
    return v;
}

std::optional<QString> VariabiliDocumento::nomeRivalsa(const Campo& opzioni)
{
    return nomeScelto(opzioni, "RIVALSA_DICITURA", "RIVALSAPERSONALIZZATA", QStringLiteral("Rivalsa"));
}

std::optional<QString> VariabiliDocumento::nomeTrattenuta(const Campo& opzioni)
{
    return nomeScelto(opzioni, "TRATTENUTA_DICITURA", "TRATTENUTAPERSONALIZZATA", QStringLiteral("Enasarco"));
}

QString VariabiliDocumento::titolo() const
{
    switch (tipo) {
    case TipiDocumento::Fattura:
        // Fattura and Proforma use the names held by the data module; the other kinds have fixed
        // titles.
        return nomeFattura + QStringLiteral(" N°");
    case TipiDocumento::Proforma:
        return nomeProforma + QStringLiteral(" N°");
    case TipiDocumento::Ricevuta:
        return QStringLiteral("Ricevuta Fiscale N°");
    case TipiDocumento::Preventivo:
        return QStringLiteral("Preventivo N°");
    case TipiDocumento::NotaCredito:
        return QStringLiteral("Nota di credito N°");
    default:
        // An unknown kind leaves TIPODOC empty.
        return {};
    }
}

QString VariabiliDocumento::dicituraProforma(const QString& nomeProforma)
{
    // The pro-forma's own name is quoted inside the notice.
    return QStringLiteral("La presente \"") + nomeProforma +
           QStringLiteral(
               "\" non costituisce fattura ai sensi dell'art. n. 21 del d.p.r. 26/10/1972 nr. 633, la "
               "quale a norma di legge verrà emessa al momento del pagamento.");
}

QString VariabiliDocumento::codiciCliente(const QString& codiceFiscale, const QString& partitaIva)
{
    // Joins whichever codes are present; the VAT number alone gives "P.IVA: y" with no leading
    // blanks.
    QString testo;
    if (!codiceFiscale.isEmpty())
        testo = QStringLiteral("C.F.: ") + codiceFiscale;
    if (!partitaIva.isEmpty())
        testo = testo.isEmpty() ? QStringLiteral("P.IVA: ") + partitaIva
                                : testo + QStringLiteral("  P.IVA: ") + partitaIva;
    // Checked last, so it replaces whatever was built: equal codes x and x give "P.IVA/C.F.: x".
    if (!codiceFiscale.isEmpty() && codiceFiscale == partitaIva)
        testo = QStringLiteral("P.IVA/C.F.: ") + codiceFiscale;
    return testo;
}

QString VariabiliDocumento::codiciAzienda(const QString& codiceFiscale, const QString& partitaIva)
{
    QString testo;
    if (!codiceFiscale.isEmpty())
        testo = QStringLiteral("C.F.: ") + codiceFiscale;
    // Unlike codiciCliente, a VAT number alone still gets the two leading blanks, as "  P.IVA: y".
    if (!partitaIva.isEmpty())
        testo += QStringLiteral("  P.IVA: ") + partitaIva;
    // Equal codes replace the whole line with the combined caption.
    if (codiceFiscale == partitaIva)
        testo = QStringLiteral("P.IVA/C.F.: ") + codiceFiscale;
    return testo;
}

QString VariabiliDocumento::capCittaProvincia(const QString& cap, const QString& citta,
                                              const QString& provincia)
{
    // CAP and city are always joined by one space, even when either is empty; "12345", "Alfa" and
    // "AB" give "12345 Alfa  (AB)".
    const QString base = cap + QLatin1Char(' ') + citta;
    return provincia.isEmpty() ? base : base + QStringLiteral("  (") + provincia + QLatin1Char(')');
}
