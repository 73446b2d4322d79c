/*
 * Runs two checks over the bytes of a FatturaElettronica file. erroreSchema parses them with
 * libxml2 and validates them against a schema read once from the Qt resources; the schema's
 * signature import is served from memory by an entity loader that is set only while the schema
 * parses. The first error's path is then matched against a table of endings to tell the user what
 * to fix. erroreAritmetico walks each FatturaElettronicaBody through XPath, reads amounts as
 * integers in units of 10^-8 and compares each summary with its lines and the total.
 */
#include "fatturapa/Validazione.h"

#include <cstdlib>
#include <memory>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>

#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include "fatturapa/Importi.h"

// Resources of a static library are registered by hand, from outside any namespace.
static void registraSchemi()
{
    Q_INIT_RESOURCE(SchemiFatturaPA);
}

namespace fatturapa {

namespace {

// Compared byte for byte with the URL libxml2 asks for; it is the only outside resource
// caricaSoloFirma serves.
const char kUrlFirma[] = "http://www.w3.org/TR/2002/REC-xmldsig-core-20020212/xmldsig-core-schema.xsd";

QByteArray risorsa(const QString& nome)
{
    registraSchemi();
    QFile file(QStringLiteral(":/fatturapa/") + nome);
    // An empty array stands for a missing resource; schema() then keeps no schema.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QByteArray& schemaFirma()
{
    // Read once and kept in a static, so the memory buffer handed to libxml2 points into bytes
    // that live until the program ends.
    static const QByteArray testo = risorsa(QStringLiteral("xmldsig-core-schema.xsd"));
    return testo;
}

// The schema's one import comes from the resources; every other outside resource is refused, so that
// validating never waits on the network.
xmlParserInputPtr caricaSoloFirma(const char* url, const char*, xmlParserCtxtPtr contesto)
{
    // Any other URL, or none, gets no input, so the schema parse cannot reach it.
    if (!url || qstrcmp(url, kUrlFirma) != 0)
        return nullptr;
    const QByteArray& testo = schemaFirma();
    xmlParserInputBufferPtr buffer =
        xmlParserInputBufferCreateMem(testo.constData(), int(testo.size()), XML_CHAR_ENCODING_NONE);
    if (!buffer)
        return nullptr;
    return xmlNewIOInputStream(contesto, buffer, XML_CHAR_ENCODING_NONE);
}

// Drops libxml2's messages while the schema parses; a failure shows only as a null schema.
void nessunMessaggio(void*, xmlErrorPtr)
{
}

//! The schema, parsed once; null when the resources are missing or do not parse.
xmlSchemaPtr schema()
{
    // Built at the first call and kept whatever the outcome, so a schema that failed to load is
    // not retried.
    static xmlSchemaPtr caricato = [] {
        const QByteArray testo = risorsa(QStringLiteral("Schema_VFPR12_v1.2.3.xsd"));
        if (testo.isEmpty() || schemaFirma().isEmpty())
            return xmlSchemaPtr(nullptr);
        // The loader is global to libxml2, so it is swapped in just around the parse and the
        // previous one is put back after it.
        const xmlExternalEntityLoader precedente = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(caricaSoloFirma);
        xmlSchemaParserCtxtPtr contesto = xmlSchemaNewMemParserCtxt(testo.constData(), int(testo.size()));
        xmlSchemaSetParserStructuredErrors(contesto, nessunMessaggio, nullptr);
        xmlSchemaPtr risultato = xmlSchemaParse(contesto);
        xmlSchemaFreeParserCtxt(contesto);
        xmlSetExternalEntityLoader(precedente);
        return risultato;
    }();
    return caricato;
}

struct LiberaDocumento
{
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Documento = std::unique_ptr<xmlDoc, LiberaDocumento>;

Documento leggi(const QByteArray& xml)
{
    // NONET keeps libxml2 off the network and the two silencing flags keep it from printing. A
    // document that does not parse gives a null Documento, which both callers report as
    // unreadable.
    return Documento(xmlReadMemory(xml.constData(), int(xml.size()), "fattura.xml", nullptr,
                                   XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

//! The first error of a validation, with the path of its element.
struct PrimoErrore
{
    bool trovato = false;
    QString percorso;
    QString elemento;
    QString testo;
    int riga = 0;
};

void annotaErrore(void* dati, xmlErrorPtr errore)
{
    auto* primo = static_cast<PrimoErrore*>(dati);
    if (primo->trovato || !errore || errore->level < XML_ERR_ERROR)
        return;
    primo->trovato = true;
    primo->testo = QString::fromUtf8(errore->message).trimmed();
    primo->riga = errore->line;
    if (auto* nodo = static_cast<xmlNodePtr>(errore->node)) {
        // libxml2 allocates the path, which is freed once copied; it holds indices such as
        // DettaglioLinee[2], which senzaPrefissi later removes.
        xmlChar* percorso = xmlGetNodePath(nodo);
        primo->percorso = QString::fromUtf8(reinterpret_cast<const char*>(percorso));
        xmlFree(percorso);
        primo->elemento = QString::fromUtf8(reinterpret_cast<const char*>(nodo->name));
    }
}

// Where an element comes from data the user typed, the message says where to put it right.
struct Provenienza
{
    const char* finePercorso;
    const char* dove;
};
// Matched in order against the path without indices, and the first ending that fits gives the
// hint. "/Natura" fits a Natura below any parent, that of a line as well as that of a summary.
const Provenienza kProvenienze[] = {
    {"CedentePrestatore/DatiAnagrafici/IdFiscaleIVA/IdCodice",
     "la partita IVA dell'azienda nelle impostazioni"},
    {"CedentePrestatore/DatiAnagrafici/CodiceFiscale", "il codice fiscale dell'azienda nelle impostazioni"},
    {"CedentePrestatore/DatiAnagrafici/Anagrafica/Denominazione", "la ragione sociale nelle impostazioni"},
    {"CedentePrestatore/DatiAnagrafici/RegimeFiscale", "il regime fiscale nelle impostazioni"},
    {"CedentePrestatore/Sede/CAP", "il CAP dell'azienda nelle impostazioni"},
    {"CedentePrestatore/Sede/Indirizzo", "l'indirizzo dell'azienda nelle impostazioni"},
    {"CedentePrestatore/Sede/Comune", "la città dell'azienda nelle impostazioni"},
    {"DatiTrasmissione/IdTrasmittente/IdCodice", "la partita IVA dell'azienda nelle impostazioni"},
    {"DatiTrasmissione/CodiceDestinatario", "il codice destinatario del cliente"},
    {"DatiTrasmissione/PECDestinatario", "la PEC del cliente"},
    {"CessionarioCommittente/DatiAnagrafici/IdFiscaleIVA/IdPaese", "la nazione del cliente"},
    {"CessionarioCommittente/DatiAnagrafici/IdFiscaleIVA/IdCodice", "la partita IVA del cliente"},
    {"CessionarioCommittente/DatiAnagrafici/CodiceFiscale", "il codice fiscale del cliente"},
    {"CessionarioCommittente/Sede/CAP", "il CAP del cliente"},
    {"CessionarioCommittente/Sede/Nazione", "la nazione del cliente"},
    {"DatiGeneraliDocumento/Numero", "il numero e il suffisso del documento"},
    {"DatiGeneraliDocumento/Data", "la data del documento"},
    {"DatiRitenuta/TipoRitenuta", "il tipo di ritenuta nelle impostazioni"},
    {"DatiRitenuta/CausalePagamento", "la causale di pagamento nelle impostazioni"},
    {"DettaglioPagamento/IBAN", "l'IBAN nelle impostazioni"},
    {"/Natura", "la natura dell'esenzione del documento"},
};

QString senzaPrefissi(QString percorso)
{
    // "/p:FatturaElettronica/FatturaElettronicaBody/DatiBeniServizi/DettaglioLinee[2]/Natura"
    static const QRegularExpression indice(QStringLiteral("\\[[0-9]+\\]"));
    // Only the bracketed indices go, so the example becomes .../DettaglioLinee/Natura and keeps
    // its p: prefix; the endings in kProvenienze hold neither a prefix nor an index.
    return percorso.remove(indice);
}

// ---- arithmetic --------------------------------------------------------------------------------------

//! The texts of the elements \a percorso finds below \a nodo.
QStringList testi(xmlXPathContextPtr contesto, xmlNodePtr nodo, const char* percorso)
{
    // The shared context's node is overwritten at each call, so percorso is read relative to nodo.
    contesto->node = nodo;
    QStringList risultato;
    xmlXPathObjectPtr trovati = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(percorso), contesto);
    if (trovati && trovati->nodesetval) {
        for (int i = 0; i < trovati->nodesetval->nodeNr; ++i) {
            xmlChar* testo = xmlNodeGetContent(trovati->nodesetval->nodeTab[i]);
            risultato << QString::fromUtf8(reinterpret_cast<const char*>(testo)).trimmed();
            xmlFree(testo);
        }
    }
    xmlXPathFreeObject(trovati);
    return risultato;
}

QList<xmlNodePtr> nodi(xmlXPathContextPtr contesto, xmlNodePtr nodo, const char* percorso)
{
    contesto->node = nodo;
    QList<xmlNodePtr> risultato;
    xmlXPathObjectPtr trovati = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(percorso), contesto);
    if (trovati && trovati->nodesetval)
        for (int i = 0; i < trovati->nodesetval->nodeNr; ++i)
            risultato << trovati->nodesetval->nodeTab[i];
    xmlXPathFreeObject(trovati);
    return risultato;
}

// A cent is 10^-2, that is 10^6 units of 10^-8.
constexpr qint64 kCentesimo = 1000000; // one cent in units of 10^-8

QString euro(qint64 unita)
{
    // Truncates to whole cents and writes a comma: 1234560000 (12.3456) gives "12,34".
    return testoDecimale(unita / kCentesimo, 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

//! The first text of \a percorso below \a nodo as a number in units of 10^-8; 0 when absent.
struct Lettore
{
    xmlXPathContextPtr contesto;
    // Holds only the first unreadable number. numero returns 0 both for an absent element and for
    // a bad one, so callers look at errore after a group of reads.
    QString errore;

    qint64 numero(xmlNodePtr nodo, const char* percorso)
    {
        const QStringList t = testi(contesto, nodo, percorso);
        if (t.isEmpty())
            return 0;
        const auto valore = leggiDecimale(t.first());
        if (!valore && errore.isEmpty())
            errore = QStringLiteral("Il valore «%1» dell'elemento %2 non è un numero.")
                         .arg(t.first(), QString::fromLatin1(percorso));
        return valore.value_or(0);
    }
    QString testo(xmlNodePtr nodo, const char* percorso)
    {
        const QStringList t = testi(contesto, nodo, percorso);
        return t.isEmpty() ? QString() : t.first();
    }
};

std::optional<QString> controllaCorpo(Lettore& l, xmlNodePtr corpo)
{
    const QList<xmlNodePtr> righe = nodi(l.contesto, corpo, "DatiBeniServizi/DettaglioLinee");
    const QList<xmlNodePtr> casse =
        nodi(l.contesto, corpo, "DatiGenerali/DatiGeneraliDocumento/DatiCassaPrevidenziale");
    qint64 sommaRiepiloghi = 0;
    for (xmlNodePtr riepilogo : nodi(l.contesto, corpo, "DatiBeniServizi/DatiRiepilogo")) {
        const QString aliquota = l.testo(riepilogo, "AliquotaIVA");
        const QString natura = l.testo(riepilogo, "Natura");
        const QString nome = natura.isEmpty() ? QStringLiteral("DatiRiepilogo con aliquota %1").arg(aliquota)
                                              : QStringLiteral("DatiRiepilogo con natura %1").arg(natura);
        qint64 attese = 0;
        // A line joins a summary when its AliquotaIVA and Natura texts equal the summary's,
        // compared as text, so "22.00" and "22" differ; an absent Natura reads as empty on both
        // sides.
        for (xmlNodePtr riga : righe)
            if (l.testo(riga, "AliquotaIVA") == aliquota && l.testo(riga, "Natura") == natura)
                attese += l.numero(riga, "PrezzoTotale");
        for (xmlNodePtr cassa : casse)
            if (l.testo(cassa, "AliquotaIVA") == aliquota && l.testo(cassa, "Natura") == natura)
                attese += l.numero(cassa, "ImportoContributoCassa");
        const qint64 imponibile = l.numero(riepilogo, "ImponibileImporto");
        const qint64 imposta = l.numero(riepilogo, "Imposta");
        // The rate in units of 10^-8 of a percent, divided by a cent's worth, gives hundredths of
        // a percent: "22.00" gives 2200.
        const qint64 centesimiAliquota = l.numero(riepilogo, "AliquotaIVA") / kCentesimo;
        // Checked after all of the summary's reads, so the message names the unreadable value
        // rather than a mismatch built on zeros.
        if (!l.errore.isEmpty())
            return l.errore;
        // A difference of exactly one cent still passes.
        if (std::llabs(imponibile - attese) > kCentesimo)
            return QStringLiteral("%1: l'imponibile %2 (ImponibileImporto) non è la somma delle righe e del "
                                  "contributo cassa con la stessa aliquota, %3.")
                .arg(nome, euro(imponibile), euro(attese));
        // taxable × rate in hundredths of a percent, brought back to units of 10^-8
        const qint64 impostaAttesa = (imponibile / kCentesimo) * centesimiAliquota * 100;
        // The taxable amount is cut to whole cents first. 100.00 at 2200 gives 10000 × 2200 × 100
        // = 2200000000 units, which is 22.00, and an Imposta from 21.99 to 22.01 passes.
        if (std::llabs(imposta - impostaAttesa) > kCentesimo)
            return QStringLiteral("%1: l'imposta %2 (Imposta) non è l'imponibile per l'aliquota, %3.")
                .arg(nome, euro(imposta), euro(impostaAttesa));
        sommaRiepiloghi += imponibile + imposta;
    }
    const QStringList totale =
        testi(l.contesto, corpo, "DatiGenerali/DatiGeneraliDocumento/ImportoTotaleDocumento");
    // A body without ImportoTotaleDocumento is judged on its summaries alone.
    if (totale.isEmpty())
        return std::nullopt;
    xmlNodePtr generali = nodi(l.contesto, corpo, "DatiGenerali/DatiGeneraliDocumento").value(0);
    const qint64 importoTotale = l.numero(generali, "ImportoTotaleDocumento");
    const qint64 arrotondamento = l.numero(generali, "Arrotondamento");
    if (!l.errore.isEmpty())
        return l.errore;
    // The total must equal the sum exactly once the rounding is added: summaries of 100.00 plus
    // 22.00 and an Arrotondamento of 0.01 require 122.01.
    if (std::llabs(arrotondamento) > kCentesimo || importoTotale != sommaRiepiloghi + arrotondamento)
        return QStringLiteral("Il totale del documento %1 (ImportoTotaleDocumento) non è l'imponibile più "
                              "l'imposta, %2: ricalcolare e salvare il documento.")
            .arg(euro(importoTotale), euro(sommaRiepiloghi));
    return std::nullopt;
}

} // namespace

std::optional<QString> erroreSchema(const QByteArray& xml)
{
    xmlSchemaPtr s = schema();
    if (!s)
        return QStringLiteral("Lo schema della fattura elettronica non è disponibile nel programma.");
    const Documento documento = leggi(xml);
    if (!documento)
        return QStringLiteral("Il file della fattura elettronica non è un XML leggibile.");
    PrimoErrore primo;
    // A validation context is made for each call and freed before the message is built;
    // annotaErrore fills primo while the document is validated.
    xmlSchemaValidCtxtPtr contesto = xmlSchemaNewValidCtxt(s);
    xmlSchemaSetValidStructuredErrors(contesto, annotaErrore, &primo);
    const int esito = xmlSchemaValidateDoc(contesto, documento.get());
    xmlSchemaFreeValidCtxt(contesto);
    // libxml2 gives 0 for a valid document, a positive code for an invalid one and a negative one
    // for an internal failure. The last two both lead to a message, and primo may then be empty.
    if (esito == 0)
        return std::nullopt;
    const QString percorso = senzaPrefissi(primo.percorso);
    QString messaggio = QStringLiteral("La fattura elettronica non rispetta lo schema nell'elemento %1")
                            .arg(primo.elemento.isEmpty() ? QStringLiteral("(sconosciuto)") : primo.elemento);
    for (const Provenienza& p : kProvenienze) {
        if (percorso.endsWith(QString::fromLatin1(p.finePercorso))) {
            messaggio += QStringLiteral(": controllare %1").arg(QString::fromUtf8(p.dove));
            break;
        }
    }
    // The technical part follows on a new line: the path without indices, the line in the file and
    // libxml2's text.
    return messaggio + QStringLiteral(".\n(%1, riga %2: %3)").arg(percorso).arg(primo.riga).arg(primo.testo);
}

std::optional<QString> erroreAritmetico(const QByteArray& xml)
{
    const Documento documento = leggi(xml);
    if (!documento)
        return QStringLiteral("Il file della fattura elettronica non è un XML leggibile.");
    // One XPath context serves the whole document and is shared by every read through lettore and
    // by nodi.
    xmlXPathContextPtr contesto = xmlXPathNewContext(documento.get());
    Lettore lettore{contesto, {}};
    std::optional<QString> errore;
    // Bodies are checked in document order, and the first message stops the loop.
    for (xmlNodePtr corpo : nodi(contesto, xmlDocGetRootElement(documento.get()), "FatturaElettronicaBody")) {
        errore = controllaCorpo(lettore, corpo);
        if (errore)
            break;
    }
    xmlXPathFreeContext(contesto);
    return errore;
}

} // namespace fatturapa
