/*
 * Builds the FatturaPA XML of a document read by leggiDocumento, or the reason it cannot be built.
 * costruisciFattura makes one Costruttore for one call: costruisci() runs controlla(), which
 * checks the data and settles the member fields: type, sign, seller's partita IVA, delivery, rate
 * or nature, cassa, withholdings and payment code. Only when controlla() gives no message are the
 * header and body written through QXmlStreamWriter. Amounts are kept as integers in fixed units
 * (cents, hundredths of a percent, ten-thousandths, millionths) and turned into text by the
 * Importi helpers. m_segno turns a credit note's stored amounts to the file's sign.
 */
#include "fatturapa/FatturaXml.h"

#include <optional>

#include <QDate>
#include <QList>
#include <QRegularExpression>
#include <QXmlStreamWriter>

#include "app/Colonne.h"
#include "app/TipiDocumento.h"

#include "fatturapa/DocumentoFattura.h"
#include "fatturapa/Importi.h"
#include "fatturapa/ModalitaPagamento.h"
#include "fatturapa/Testi.h"

namespace fatturapa {

namespace {

namespace F = Colonne::TFATTURE;
namespace I = Colonne::TIMPOSTAZIONI;

const QString kNamespace = QStringLiteral("http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2");
const QString kNaturaSpese = QStringLiteral("N1");
constexpr qint64 kBollo = 200; // the virtual stamp duty, in cents

// A checkbox column: null or zero is unchecked, any other integer is checked.
bool spuntato(const QVariant& v)
{
    return !v.isNull() && v.toInt() != 0;
}

// Trimmed text of a column; a missing column gives an empty string.
QString testo(const QVariantMap& riga, const QString& colonna)
{
    return riga.value(colonna).toString().trimmed();
}

//! Letters and digits only, upper case: the form of tax codes, recipient codes and IBANs.
QString codice(const QString& t)
{
    // For instance "it 012 345-67" becomes "IT01234567".
    QString c = t.toUpper();
    c.remove(QRegularExpression(QStringLiteral("[^A-Z0-9]")));
    return c;
}

// Exactly five digits: "00184" passes, "184" and "0018A" do not.
bool cinqueCifre(const QString& cap)
{
    static const QRegularExpression forma(QStringLiteral("^[0-9]{5}$"));
    return forma.match(cap).hasMatch();
}

//! An IdFiscaleType element: the country and the code.
void idFiscale(QXmlStreamWriter& w, const QString& elemento, const QString& paese, const QString& codice)
{
    // Writes the country and code as given; callers have already cleaned the code.
    w.writeStartElement(elemento);
    w.writeTextElement(QStringLiteral("IdPaese"), paese);
    w.writeTextElement(QStringLiteral("IdCodice"), codice);
    w.writeEndElement();
}

//! One DatiRiepilogo: the lines and the cassa of one rate or nature.
struct Riepilogo
{
    // For instance 22% is 2200; an exempt summary has 0 and a nature.
    qint64 aliquota = 0; // hundredths of a percent
    QString natura;
    qint64 imponibile = 0; // cents
    qint64 imposta = 0;
    QString riferimento;
};

// Holds a reference to the document, so the document must outlive it; costruisciFattura builds and
// uses it within one expression.
class Costruttore
{
public:
    Costruttore(const DocumentoFattura& d, int progressivo) : m_d(d), m_progressivo(progressivo) {}

    FileFattura costruisci();

private:
    QString controlla();
    void scrivi(QXmlStreamWriter& w);
    void intestazione(QXmlStreamWriter& w);
    void corpo(QXmlStreamWriter& w);
    void riga(QXmlStreamWriter& w, int numero, const QString& codiceArticolo, const QString& descrizione,
              std::optional<qint64> qtaCentesimi, qint64 prezzoDecimillesimi, qint64 totaleMilionesimi,
              qint64 aliquota, const QString& natura, bool ritenuta);

    // Trimmed text of a document column, empty when the column is missing.
    QString fattura(const QString& c) const { return testo(m_d.fattura, c); }
    // Trimmed text of a settings column, empty when the column is missing.
    QString impostazione(const QString& c) const { return testo(m_d.impostazioni, c); }
    //! A stored document amount in cents, with the sign of the file (a credit note's amounts are positive).
    qint64 importo(const QString& c) const { return m_segno * centesimi(m_d.fattura.value(c).toDouble()); }

    const DocumentoFattura& m_d;
    int m_progressivo;

    // Settled by controlla().
    QString m_tipoDocumento;
    // -1 for a credit note, so importo() turns its stored amounts to the file's sign.
    qint64 m_segno = 1;
    QString m_partitaIva;
    bool m_estero = false;
    QString m_codiceDestinatario;
    QString m_pecDestinatario;
    bool m_esente = false;
    // Hundredths of a percent; stays 0 for an exempt document.
    qint64 m_aliquota = 0;
    QString m_natura;
    QString m_modalitaPagamento;
    bool m_cassa = false;
    bool m_cassaEsente = false;
    bool m_rivalsaFuoriTotali = false; //!< a Rivalsa the stored taxable amount and totals leave out
    bool m_ritenuta = false;
    bool m_enasarco = false;
};

// Checks in a fixed order and returns the first problem as an Italian message; an empty result
// means every settled member is set. The type and sign come first because the cassa and
// withholding checks call importo(), which uses m_segno.
QString Costruttore::controlla()
{
    const int tipo = m_d.fattura.value(F::TIPODOC).toInt();
    // A settings TIPODOC of 1 makes an invoice TD06, any other value TD01; a credit note is always
    // TD04.
    if (tipo == TipiDocumento::Fattura)
        m_tipoDocumento =
            m_d.impostazioni.value(I::TIPODOC).toInt() == 1 ? QStringLiteral("TD06") : QStringLiteral("TD01");
    else if (tipo == TipiDocumento::NotaCredito)
        m_tipoDocumento = QStringLiteral("TD04");
    else
        return QStringLiteral("Solo le fatture e le note di credito si esportano come fattura elettronica.");
    m_segno = tipo == TipiDocumento::NotaCredito ? -1 : 1;

    m_partitaIva = codice(impostazione(I::PIVA));
    if (m_partitaIva.isEmpty())
        return QStringLiteral("Indicare la partita IVA dell'azienda nelle impostazioni.");
    // Each empty company field gives its own message, the first missing one in this order.
    const struct
    {
        const QString& colonna;
        const char* nome;
    } azienda[] = {{I::RAGIONE_SOCIALE, "la ragione sociale"},
                   {I::INDIRIZZO, "l'indirizzo"},
                   {I::CAP, "il CAP"},
                   {I::CITTA, "la città"}};
    for (const auto& a : azienda)
        if (impostazione(a.colonna).isEmpty())
            return QStringLiteral("Indicare %1 dell'azienda nelle impostazioni.")
                .arg(QString::fromUtf8(a.nome));
    // The CAP's form is checked after its presence, so an empty CAP gets the more specific
    // message.
    if (!cinqueCifre(impostazione(I::CAP)))
        return QStringLiteral("Il CAP dell'azienda nelle impostazioni deve avere cinque cifre.");

    // Any country other than IT, as read from the customer, counts as abroad.
    m_estero = m_d.nazione != QLatin1String("IT");
    const QString piva = codice(fattura(F::PIVA));
    const QString cf = codice(fattura(F::CFISCALE));
    if (fattura(F::RAGIONE_SOCIALE).isEmpty())
        return QStringLiteral("Il documento non ha il nome del cliente.");
    if (piva.isEmpty() && cf.isEmpty())
        return QStringLiteral(
            "Il cliente non ha né partita IVA né codice fiscale: indicarne almeno uno nella "
            "scheda del cliente e sceglierlo di nuovo nel documento.");
    const struct
    {
        const QString& colonna;
        const char* nome;
    } cliente[] = {{F::INDIRIZZO, "l'indirizzo"}, {F::CITTA, "la città"}};
    for (const auto& c : cliente)
        if (fattura(c.colonna).isEmpty())
            return QStringLiteral("Il documento non ha %1 del cliente: indicarlo nella scheda del cliente e "
                                  "sceglierlo di nuovo nel documento.")
                .arg(QString::fromUtf8(c.nome));
    // A foreign postal code is not checked; the header writes five zeros for it.
    if (!m_estero && !cinqueCifre(fattura(F::CAP)))
        return QStringLiteral("Il CAP del cliente nel documento deve avere cinque cifre.");

    // Delivery: abroad the exchange system's own code; in Italy the customer's code, or its PEC; a consumer
    // without a partita IVA may have neither and finds the invoice in its own fiscal area.
    if (m_estero) {
        m_codiceDestinatario = QStringLiteral("XXXXXXX");
    } else if (!m_d.codiceDestinatario.isEmpty()) {
        // Upper-cased but otherwise taken as stored; only its length of seven is checked.
        m_codiceDestinatario = m_d.codiceDestinatario.toUpper();
        if (m_codiceDestinatario.size() != 7)
            return QStringLiteral("Il codice destinatario del cliente deve avere sette caratteri.");
    } else {
        // Without a code, seven zeros go with the PEC, or with nothing at all for a customer
        // without a partita IVA.
        m_codiceDestinatario = QStringLiteral("0000000");
        m_pecDestinatario = m_d.pec;
        if (m_pecDestinatario.isEmpty() && !piva.isEmpty())
            return QStringLiteral(
                "Il cliente non ha né il codice destinatario né la PEC: indicare uno dei due "
                "nella scheda del cliente.");
    }

    if (m_d.righe.isEmpty())
        return QStringLiteral("Il documento non ha righe.");
    // A description that converts to no Latin text is refused; lines are counted from 1 in the
    // message.
    for (int i = 0; i < m_d.righe.size(); ++i)
        if (testoLatino(m_d.righe[i].descrizione, 1000).isEmpty())
            return QStringLiteral("La riga %1 del documento non ha una descrizione.").arg(i + 1);

    // The literal "Esente" in the rate column marks an exempt document; any other value must read
    // as a rate.
    m_esente = fattura(F::IMPOSTAPERC) == QLatin1String("Esente");
    m_natura = fattura(F::NATURA).toUpper();
    if (m_esente) {
        if (m_natura.isEmpty())
            return QStringLiteral(
                "Il documento è esente IVA: indicare la natura dell'esenzione (ad esempio N2.2 "
                "o N4).");
    } else {
        const auto aliquota = leggiAliquota(fattura(F::IMPOSTAPERC));
        if (!aliquota)
            return QStringLiteral("L'aliquota IVA del documento «%1» non è un numero.")
                .arg(fattura(F::IMPOSTAPERC));
        m_aliquota = *aliquota;
    }

    // A cassa needs both the checkbox and a nonzero amount; the sign does not affect the test.
    m_cassa = spuntato(m_d.fattura.value(F::RIVALSACK)) && importo(F::RIVALSAVATOT) != 0;
    m_rivalsaFuoriTotali = m_cassa && spuntato(m_d.impostazioni.value(I::RIVALSAESENTEIVA));
    // The cassa is exempt when the whole document is, or when the settings leave the Rivalsa out
    // of the taxable amount; either way it uses the document's nature.
    m_cassaEsente = m_cassa && (m_esente || m_rivalsaFuoriTotali);
    if (m_cassaEsente && m_natura.isEmpty())
        return QStringLiteral("La rivalsa è esente IVA: indicare nel documento la natura dell'esenzione.");
    m_ritenuta = spuntato(m_d.fattura.value(F::RITENUTAACCCK)) && importo(F::RITENUTATOTALE) != 0;
    m_enasarco = spuntato(m_d.fattura.value(F::TRATTENUTACK)) && importo(F::TRATTENUTATOTALE) != 0;

    // No payment method means no DatiPagamento; a method without a code is refused rather than
    // left out.
    const QString pagamento = fattura(F::MOD_PAGAMENTO);
    if (!pagamento.isEmpty()) {
        m_modalitaPagamento = codiceModalitaPagamento(pagamento);
        if (m_modalitaPagamento.isEmpty())
            return QStringLiteral(
                       "La modalità di pagamento «%1» non ha un codice della fattura elettronica: "
                       "usare una descrizione con Contanti, Bonifico, Assegno, Carta, Ri.Ba., RID o "
                       "MAV.")
                .arg(pagamento);
    }
    return {};
}

// On a refusal the XML and the file name stay empty and only the message is set.
FileFattura Costruttore::costruisci()
{
    FileFattura file;
    file.errore = controlla();
    if (!file.errore.isEmpty())
        return file;
    QXmlStreamWriter w(&file.xml);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    scrivi(w);
    w.writeEndDocument();
    // A partita IVA of 01234567890 and progressive 42 give IT01234567890_00042.xml, padded like
    // ProgressivoInvio.
    file.nomeFile =
        QStringLiteral("IT%1_%2.xml")
            .arg(m_partitaIva, QString::number(m_progressivo).rightJustified(5, QLatin1Char('0')));
    return file;
}

void Costruttore::scrivi(QXmlStreamWriter& w)
{
    w.writeNamespace(kNamespace, QStringLiteral("p"));
    w.writeNamespace(QStringLiteral("http://www.w3.org/2000/09/xmldsig#"), QStringLiteral("ds"));
    // Only the root is in the p namespace; every child element is written without a namespace.
    w.writeStartElement(kNamespace, QStringLiteral("FatturaElettronica"));
    w.writeAttribute(QStringLiteral("versione"), QStringLiteral("FPR12"));
    intestazione(w);
    corpo(w);
    w.writeEndElement();
}

void Costruttore::intestazione(QXmlStreamWriter& w)
{
    namespace C = Colonne::TFATTURE;
    w.writeStartElement(QStringLiteral("FatturaElettronicaHeader"));

    w.writeStartElement(QStringLiteral("DatiTrasmissione"));
    // The seller is also the transmitter: both IDs carry its partita IVA with IT.
    idFiscale(w, QStringLiteral("IdTrasmittente"), QStringLiteral("IT"), m_partitaIva);
    w.writeTextElement(QStringLiteral("ProgressivoInvio"),
                       QString::number(m_progressivo).rightJustified(5, QLatin1Char('0')));
    w.writeTextElement(QStringLiteral("FormatoTrasmissione"), QStringLiteral("FPR12"));
    w.writeTextElement(QStringLiteral("CodiceDestinatario"), m_codiceDestinatario);
    if (!m_pecDestinatario.isEmpty())
        w.writeTextElement(QStringLiteral("PECDestinatario"), testoAscii(m_pecDestinatario, 256));
    w.writeEndElement();

    w.writeStartElement(QStringLiteral("CedentePrestatore"));
    w.writeStartElement(QStringLiteral("DatiAnagrafici"));
    idFiscale(w, QStringLiteral("IdFiscaleIVA"), QStringLiteral("IT"), m_partitaIva);
    const QString cfAzienda = codice(impostazione(I::CFISCALE));
    if (!cfAzienda.isEmpty())
        w.writeTextElement(QStringLiteral("CodiceFiscale"), cfAzienda);
    w.writeStartElement(QStringLiteral("Anagrafica"));
    w.writeTextElement(QStringLiteral("Denominazione"), testoLatino(impostazione(I::RAGIONE_SOCIALE), 80));
    w.writeEndElement();
    const QString regime = impostazione(I::REGIME_FISCALE).toUpper();
    // An empty fiscal regime is written as RF01.
    w.writeTextElement(QStringLiteral("RegimeFiscale"), regime.isEmpty() ? QStringLiteral("RF01") : regime);
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("Sede"));
    w.writeTextElement(QStringLiteral("Indirizzo"), testoLatino(impostazione(I::INDIRIZZO), 60));
    w.writeTextElement(QStringLiteral("CAP"), impostazione(I::CAP));
    w.writeTextElement(QStringLiteral("Comune"), testoLatino(impostazione(I::CITTA), 60));
    const QString provincia = impostazione(I::PROVINCIA).toUpper();
    // The province is written only when it is exactly two letters after upper-casing; otherwise it
    // is left out.
    if (QRegularExpression(QStringLiteral("^[A-Z]{2}$")).match(provincia).hasMatch())
        w.writeTextElement(QStringLiteral("Provincia"), provincia);
    w.writeTextElement(QStringLiteral("Nazione"), QStringLiteral("IT"));
    w.writeEndElement();
    // Contacts are optional: a telephone or an address the schema would refuse is left out, not refused.
    const QString telefono = impostazione(I::TEL1).remove(QLatin1Char(' '));
    const QString email = impostazione(I::EMAIL);
    const bool telefonoBuono =
        telefono.size() >= 5 && telefono.size() <= 12 && testoAscii(telefono, 12) == telefono;
    // Printable ASCII without spaces, an @, and a dot after it, within 7 to 256 characters.
    const bool emailBuona =
        QRegularExpression(QStringLiteral("^[!-~]+@[!-~]+\\.[!-~]+$")).match(email).hasMatch() &&
        email.size() >= 7 && email.size() <= 256;
    if (telefonoBuono || emailBuona) {
        w.writeStartElement(QStringLiteral("Contatti"));
        if (telefonoBuono)
            w.writeTextElement(QStringLiteral("Telefono"), telefono);
        if (emailBuona)
            w.writeTextElement(QStringLiteral("Email"), email);
        w.writeEndElement();
    }
    w.writeEndElement();

    w.writeStartElement(QStringLiteral("CessionarioCommittente"));
    w.writeStartElement(QStringLiteral("DatiAnagrafici"));
    const QString piva = codice(fattura(C::PIVA));
    const QString cf = codice(fattura(C::CFISCALE));
    // A foreign customer always gets IdFiscaleIVA, with its tax code when it has no partita IVA;
    // an Italian customer without partita IVA gets only CodiceFiscale.
    if (!piva.isEmpty() || m_estero)
        idFiscale(w, QStringLiteral("IdFiscaleIVA"), m_d.nazione, piva.isEmpty() ? cf : piva);
    if (!cf.isEmpty() && !m_estero)
        w.writeTextElement(QStringLiteral("CodiceFiscale"), cf);
    w.writeStartElement(QStringLiteral("Anagrafica"));
    w.writeTextElement(QStringLiteral("Denominazione"), testoLatino(fattura(C::RAGIONE_SOCIALE), 80));
    w.writeEndElement();
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("Sede"));
    w.writeTextElement(QStringLiteral("Indirizzo"), testoLatino(fattura(C::INDIRIZZO), 60));
    // Abroad the postal code is not an Italian one: the exchange system takes five zeros.
    w.writeTextElement(QStringLiteral("CAP"),
                       cinqueCifre(fattura(C::CAP)) ? fattura(C::CAP) : QStringLiteral("00000"));
    w.writeTextElement(QStringLiteral("Comune"), testoLatino(fattura(C::CITTA), 60));
    const QString provinciaCliente = fattura(C::PROVINCIA).toUpper();
    // A foreign customer never gets a province.
    if (!m_estero && QRegularExpression(QStringLiteral("^[A-Z]{2}$")).match(provinciaCliente).hasMatch())
        w.writeTextElement(QStringLiteral("Provincia"), provinciaCliente);
    w.writeTextElement(QStringLiteral("Nazione"), m_d.nazione);
    w.writeEndElement();
    w.writeEndElement();

    w.writeEndElement();
}

// Units: quantity in hundredths, unit price in ten-thousandths, total in millionths. A missing
// quantity leaves Quantita out, as on the advance expenses line.
void Costruttore::riga(QXmlStreamWriter& w, int numero, const QString& codiceArticolo,
                       const QString& descrizione, std::optional<qint64> qtaCentesimi,
                       qint64 prezzoDecimillesimi, qint64 totaleMilionesimi, qint64 aliquota,
                       const QString& natura, bool ritenuta)
{
    w.writeStartElement(QStringLiteral("DettaglioLinee"));
    w.writeTextElement(QStringLiteral("NumeroLinea"), QString::number(numero));
    const QString valoreCodice = testoLatino(codiceArticolo, 35);
    // CodiceArticolo, of type INTERNO, is written only when the code keeps some text after
    // conversion.
    if (!valoreCodice.isEmpty()) {
        w.writeStartElement(QStringLiteral("CodiceArticolo"));
        w.writeTextElement(QStringLiteral("CodiceTipo"), QStringLiteral("INTERNO"));
        w.writeTextElement(QStringLiteral("CodiceValore"), valoreCodice);
        w.writeEndElement();
    }
    w.writeTextElement(QStringLiteral("Descrizione"), testoLatino(descrizione, 1000));
    if (qtaCentesimi)
        w.writeTextElement(QStringLiteral("Quantita"), testoDecimale(*qtaCentesimi, 2));
    w.writeTextElement(QStringLiteral("PrezzoUnitario"), testoDecimale(prezzoDecimillesimi, 4));
    w.writeTextElement(QStringLiteral("PrezzoTotale"), testoDecimale(totaleMilionesimi, 6));
    w.writeTextElement(QStringLiteral("AliquotaIVA"), testoDecimale(aliquota, 2));
    if (ritenuta)
        w.writeTextElement(QStringLiteral("Ritenuta"), QStringLiteral("SI"));
    if (!natura.isEmpty())
        w.writeTextElement(QStringLiteral("Natura"), natura);
    w.writeEndElement();
}

// Summaries and total are worked out before writing, because Arrotondamento goes in
// DatiGeneraliDocumento, ahead of the lines and DatiRiepilogo.
void Costruttore::corpo(QXmlStreamWriter& w)
{
    const QString riferimento = testoLatino(fattura(F::LEGGEESENZIONE), 100);
    const bool ritenuteSulleRighe = m_ritenuta || m_enasarco;
    const qint64 rivalsa = m_cassa ? importo(F::RIVALSAVATOT) : 0;
    const qint64 spese = spuntato(m_d.fattura.value(F::SPESEANTICIPATECK)) ? importo(F::SPESEANTICIPATE) : 0;

    // The summaries: the lines' rate or nature, the cassa's when it differs, the advance expenses'.
    QList<Riepilogo> riepiloghi;
    // The lines' summary uses the stored taxable amount and tax; nature and legal reference only
    // when the document is exempt.
    Riepilogo righe{m_aliquota, m_esente ? m_natura : QString(), importo(F::IMPONIBILE), importo(F::IMPOSTA),
                    m_esente ? riferimento : QString()};
    const qint64 aliquotaCassa = m_cassaEsente ? 0 : m_aliquota;
    const QString naturaCassa = m_cassaEsente ? m_natura : QString();
    // An exempt Rivalsa stays out of the stored taxable amount; the file counts it where its nature is.
    const bool cassaConLeRighe = aliquotaCassa == righe.aliquota && naturaCassa == righe.natura;
    // When the exempt Rivalsa shares the lines' nature it joins their summary; an exempt document
    // whose Rivalsa is in the stored totals adds nothing here.
    if (m_rivalsaFuoriTotali && cassaConLeRighe)
        righe.imponibile += rivalsa;
    riepiloghi << righe;
    if (m_cassa && !cassaConLeRighe)
        riepiloghi << Riepilogo{0, naturaCassa, rivalsa, 0, riferimento};
    if (spese != 0)
        riepiloghi << Riepilogo{0, kNaturaSpese, spese, 0,
                                QStringLiteral("Escluse ex art. 15 D.P.R. 633/72 (spese anticipate)")};

    qint64 sommaRiepiloghi = 0;
    for (const Riepilogo& r : riepiloghi)
        sommaRiepiloghi += r.imponibile + r.imposta;
    // The printed total leaves an exempt Rivalsa out; the file's total is what the customer owes.
    const qint64 totale = importo(F::IMPORTOTOTALE) + (m_rivalsaFuoriTotali ? rivalsa : 0);
    // Stored total minus the sum of every summary's taxable amount and tax.
    const qint64 differenza = totale - sommaRiepiloghi;

    w.writeStartElement(QStringLiteral("FatturaElettronicaBody"));
    w.writeStartElement(QStringLiteral("DatiGenerali"));
    w.writeStartElement(QStringLiteral("DatiGeneraliDocumento"));
    w.writeTextElement(QStringLiteral("TipoDocumento"), m_tipoDocumento);
    w.writeTextElement(QStringLiteral("Divisa"), QStringLiteral("EUR"));
    w.writeTextElement(QStringLiteral("Data"), m_d.fattura.value(F::DATA).toDate().toString(Qt::ISODate));
    // Number and suffix are joined with no separator and cut to 20 ASCII characters.
    w.writeTextElement(QStringLiteral("Numero"),
                       testoAscii(fattura(F::NUMERO) + m_d.fattura.value(F::SUFFISSO).toString(), 20));
    const QString causale = impostazione(I::CAUSALE_PAGAMENTO).toUpper();
    // Writes one DatiRitenuta; an empty payment cause in the settings becomes A.
    auto ritenuta = [&](const QString& tipo, qint64 ammontare, qint64 aliquota) {
        w.writeStartElement(QStringLiteral("DatiRitenuta"));
        w.writeTextElement(QStringLiteral("TipoRitenuta"), tipo);
        w.writeTextElement(QStringLiteral("ImportoRitenuta"), testoImporto(ammontare));
        w.writeTextElement(QStringLiteral("AliquotaRitenuta"), testoDecimale(aliquota, 2));
        w.writeTextElement(QStringLiteral("CausalePagamento"),
                           causale.isEmpty() ? QStringLiteral("A") : causale);
        w.writeEndElement();
    };
    if (m_ritenuta) {
        const QString tipo = impostazione(I::TIPO_RITENUTA).toUpper();
        // The rate is read as a whole percent: 20 becomes 2000, written 20.00; an empty type
        // becomes RT01.
        ritenuta(tipo.isEmpty() ? QStringLiteral("RT01") : tipo, importo(F::RITENUTATOTALE),
                 qint64(m_d.fattura.value(F::RITENUTAACCPERC).toInt()) * 100);
    }
    if (m_enasarco)
        ritenuta(QStringLiteral("RT04"), importo(F::TRATTENUTATOTALE),
                 centesimi(m_d.fattura.value(F::TRATTENUTPERC).toDouble()));
    if (spuntato(m_d.fattura.value(F::BOLLOCK))) {
        w.writeStartElement(QStringLiteral("DatiBollo"));
        w.writeTextElement(QStringLiteral("BolloVirtuale"), QStringLiteral("SI"));
        // A fixed 200 cents, written whenever the stamp checkbox is set.
        w.writeTextElement(QStringLiteral("ImportoBollo"), testoImporto(kBollo));
        w.writeEndElement();
    }
    if (m_cassa) {
        w.writeStartElement(QStringLiteral("DatiCassaPrevidenziale"));
        w.writeTextElement(QStringLiteral("TipoCassa"), QStringLiteral("TC22"));
        // The cassa percent is read as a whole number: 4 becomes 400, written 4.00.
        w.writeTextElement(QStringLiteral("AlCassa"),
                           testoDecimale(qint64(m_d.fattura.value(F::RIVALSAPERC).toInt()) * 100, 2));
        w.writeTextElement(QStringLiteral("ImportoContributoCassa"), testoImporto(rivalsa));
        qint64 base = 0;
        for (const RigaFattura& r : m_d.righe)
            base += decimillesimi(r.qta) / 100 * decimillesimi(r.importo); // millionths
        w.writeTextElement(QStringLiteral("ImponibileCassa"),
                           testoImporto((base + (base >= 0 ? 5000 : -5000)) / 10000));
        w.writeTextElement(QStringLiteral("AliquotaIVA"), testoDecimale(aliquotaCassa, 2));
        // The cassa carries Ritenuta SI only when a withholding applies and the settings include
        // the Rivalsa in it.
        if (m_ritenuta && spuntato(m_d.impostazioni.value(I::RIVALSARITENUTAACCONTO)))
            w.writeTextElement(QStringLiteral("Ritenuta"), QStringLiteral("SI"));
        if (!naturaCassa.isEmpty())
            w.writeTextElement(QStringLiteral("Natura"), naturaCassa);
        w.writeEndElement();
    }
    w.writeTextElement(QStringLiteral("ImportoTotaleDocumento"), testoImporto(totale));
    // Each printed figure is rounded on its own, so the printed total may be a cent away from its parts.
    if (differenza != 0 && differenza >= -1 && differenza <= 1)
        w.writeTextElement(QStringLiteral("Arrotondamento"), testoImporto(differenza));
    // The notes are split into Causale elements of up to 200 characters each.
    for (const QString& pezzo : pezziLatini(fattura(F::NOTE), 200))
        w.writeTextElement(QStringLiteral("Causale"), pezzo);
    w.writeEndElement();
    w.writeEndElement();

    w.writeStartElement(QStringLiteral("DatiBeniServizi"));
    int numero = 0;
    for (const RigaFattura& r : m_d.righe) {
        // A quantity of 1.5 is 15000 ten-thousandths, then 150 hundredths; with a price of 12.345
        // (123450) the total is 18517500 millionths.
        qint64 qta = decimillesimi(r.qta) / 100;
        qint64 prezzo = decimillesimi(r.importo);
        // The schema wants a quantity without sign: a negative one moves its sign to the price.
        if (qta < 0) {
            // For instance -2 at 10.00 becomes 2 at -10.00, leaving the total unchanged.
            qta = -qta;
            prezzo = -prezzo;
        }
        // Every line carries Ritenuta SI when either withholding applies, and the nature only when
        // the document is exempt.
        riga(w, ++numero, r.codice, r.descrizione, qta, prezzo, qta * prezzo, m_aliquota,
             m_esente ? m_natura : QString(), ritenuteSulleRighe);
    }
    if (spese != 0)
        riga(w, ++numero, QString(), QStringLiteral("Spese anticipate in nome e per conto del cliente"),
             std::nullopt, spese * 100, spese * 10000, 0, kNaturaSpese, false);
    for (const Riepilogo& r : riepiloghi) {
        w.writeStartElement(QStringLiteral("DatiRiepilogo"));
        w.writeTextElement(QStringLiteral("AliquotaIVA"), testoDecimale(r.aliquota, 2));
        if (!r.natura.isEmpty())
            w.writeTextElement(QStringLiteral("Natura"), r.natura);
        w.writeTextElement(QStringLiteral("ImponibileImporto"), testoImporto(r.imponibile));
        w.writeTextElement(QStringLiteral("Imposta"), testoImporto(r.imposta));
        // EsigibilitaIVA is written only for a taxed summary.
        if (r.aliquota != 0)
            w.writeTextElement(QStringLiteral("EsigibilitaIVA"), QStringLiteral("I"));
        if (!r.riferimento.isEmpty())
            w.writeTextElement(QStringLiteral("RiferimentoNormativo"), r.riferimento);
        w.writeEndElement();
    }
    w.writeEndElement();

    // One full payment of the stored amount due, plus a Rivalsa left out of the stored totals.
    if (!m_modalitaPagamento.isEmpty()) {
        w.writeStartElement(QStringLiteral("DatiPagamento"));
        w.writeTextElement(QStringLiteral("CondizioniPagamento"), QStringLiteral("TP02"));
        w.writeStartElement(QStringLiteral("DettaglioPagamento"));
        w.writeTextElement(QStringLiteral("ModalitaPagamento"), m_modalitaPagamento);
        w.writeTextElement(QStringLiteral("ImportoPagamento"),
                           testoImporto(importo(F::IMPORTO) + (m_rivalsaFuoriTotali ? rivalsa : 0)));
        const QString iban = codice(impostazione(I::IBAN));
        // The IBAN is written only with MP05 and a nonempty IBAN in the settings.
        if (m_modalitaPagamento == QLatin1String("MP05") && !iban.isEmpty())
            w.writeTextElement(QStringLiteral("IBAN"), iban);
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeEndElement();
}

} // namespace

// Builds the whole file in one call; the result has either an error message or the XML and its
// name.
FileFattura costruisciFattura(const DocumentoFattura& documento, int progressivo)
{
    return Costruttore(documento, progressivo).costruisci();
}

} // namespace fatturapa
