/*
 * Gives every column of the archive a QString constant whose text matches its identifier letter
 * for letter, grouped by table in a namespace, plus a `tutte` list per table built from those
 * constants in declaration order. The constants are C++17 inline variables, so each is defined
 * once for the whole program although the header is included everywhere. A name such as ID or
 * RAGIONE_SOCIALE occurs in several tables as separate constants with the same text, so only the
 * namespace written before it says which table is meant. A new column needs both its constant and
 * its entry in the matching `tutte`.
 */
#pragma once

#include <QString>
#include <QStringList>

// The column names of every table in the full form of the archive, one namespace per table, so that a
// mistyped name fails to compile instead of failing when the window runs. `tutte` lists them in table
// order; a test checks them against the schema the upgrade list builds.
namespace Colonne {

namespace TCLIENTI {
// Every table here begins with an ID column. Each namespace defines its own ID object, all with
// the text "ID", so TCLIENTI::ID and TFATTURE::ID compare equal as strings.
inline const QString ID = QStringLiteral("ID");
inline const QString RAGIONE_SOCIALE = QStringLiteral("RAGIONE_SOCIALE");
inline const QString INDIRIZZO = QStringLiteral("INDIRIZZO");
inline const QString CITTA = QStringLiteral("CITTA");
inline const QString PROVINCIA = QStringLiteral("PROVINCIA");
inline const QString CAP = QStringLiteral("CAP");
inline const QString PIVA = QStringLiteral("PIVA");
inline const QString CFISCALE = QStringLiteral("CFISCALE");
inline const QString FAX = QStringLiteral("FAX");
inline const QString TEL1 = QStringLiteral("TEL1");
inline const QString TEL2 = QStringLiteral("TEL2");
inline const QString EMAIL = QStringLiteral("EMAIL");
inline const QString WEB = QStringLiteral("WEB");
inline const QString NOTE = QStringLiteral("NOTE");
inline const QString CODICE_DESTINATARIO = QStringLiteral("CODICE_DESTINATARIO");
inline const QString PEC = QStringLiteral("PEC");
inline const QString NAZIONE = QStringLiteral("NAZIONE");
// 17 names: tutte.size() is 17 and tutte.indexOf(PEC) is 15. QStringList lookups are
// case-sensitive by default, so a name looked up here must use the upper case spelling. The list
// copies the constant values when it is initialised. It is defined after them in the same header,
// and inline variables defined in the same order in every translation unit are initialised in that
// order, so its copies are taken after the constants hold their text.
inline const QStringList tutte = {
    ID,   RAGIONE_SOCIALE, INDIRIZZO, CITTA, PROVINCIA,           CAP, PIVA,   CFISCALE, FAX, TEL1,
    TEL2, EMAIL,           WEB,       NOTE,  CODICE_DESTINATARIO, PEC, NAZIONE};
} // namespace TCLIENTI

namespace TARTICOLI {
// CODICE and DESCRIZIONE here have the same text as the TDETTFATTURE constants of those names, yet
// remain separate objects, so either table's set can change without touching the other.
inline const QString ID = QStringLiteral("ID");
inline const QString CODICE = QStringLiteral("CODICE");
inline const QString DESCRIZIONE = QStringLiteral("DESCRIZIONE");
inline const QString IVA = QStringLiteral("IVA");
inline const QString PREZZO = QStringLiteral("PREZZO");
// Five names, ID at index 0 and PREZZO at index 4.
inline const QStringList tutte = {ID, CODICE, DESCRIZIONE, IVA, PREZZO};
} // namespace TARTICOLI

namespace TFATTURE {
// Besides its own columns, the invoice table declares RAGIONE_SOCIALE, INDIRIZZO, CITTA,
// PROVINCIA, CAP, PIVA, CFISCALE and NOTE, with the same texts as TCLIENTI's constants of those
// names.
inline const QString ID = QStringLiteral("ID");
inline const QString RND = QStringLiteral("RND");
inline const QString ID_CLIENTE = QStringLiteral("ID_CLIENTE");
inline const QString NUMERO = QStringLiteral("NUMERO");
inline const QString SUFFISSO = QStringLiteral("SUFFISSO");
inline const QString DATA = QStringLiteral("DATA");
inline const QString RAGIONE_SOCIALE = QStringLiteral("RAGIONE_SOCIALE");
inline const QString INDIRIZZO = QStringLiteral("INDIRIZZO");
inline const QString CITTA = QStringLiteral("CITTA");
inline const QString PROVINCIA = QStringLiteral("PROVINCIA");
inline const QString CAP = QStringLiteral("CAP");
inline const QString PIVA = QStringLiteral("PIVA");
inline const QString CFISCALE = QStringLiteral("CFISCALE");
inline const QString NOTE = QStringLiteral("NOTE");
inline const QString BANCA = QStringLiteral("BANCA");
inline const QString MOD_PAGAMENTO = QStringLiteral("MOD_PAGAMENTO");
inline const QString IMPONIBILE = QStringLiteral("IMPONIBILE");
inline const QString IMPOSTAPERC = QStringLiteral("IMPOSTAPERC");
inline const QString IMPOSTA = QStringLiteral("IMPOSTA");
inline const QString IMPORTO = QStringLiteral("IMPORTO");
inline const QString SALDATO = QStringLiteral("SALDATO");
inline const QString RIVALSACK = QStringLiteral("RIVALSACK");
inline const QString RIVALSAVATOT = QStringLiteral("RIVALSAVATOT");
inline const QString RIVALSAPERC = QStringLiteral("RIVALSAPERC");
inline const QString SPESEANTICIPATECK = QStringLiteral("SPESEANTICIPATECK");
inline const QString SPESEANTICIPATE = QStringLiteral("SPESEANTICIPATE");
inline const QString RITENUTAACCCK = QStringLiteral("RITENUTAACCCK");
inline const QString RITENUTAACCPERC = QStringLiteral("RITENUTAACCPERC");
inline const QString RITENUTAACCSUL = QStringLiteral("RITENUTAACCSUL");
inline const QString RITENUTATOTALE = QStringLiteral("RITENUTATOTALE");
inline const QString LEGGEESENZIONE = QStringLiteral("LEGGEESENZIONE");
inline const QString IMPORTOTOTALE = QStringLiteral("IMPORTOTOTALE");
inline const QString TIPODOC = QStringLiteral("TIPODOC");
inline const QString TRATTENUTACK = QStringLiteral("TRATTENUTACK");
inline const QString TRATTENUTPERC = QStringLiteral("TRATTENUTPERC");
inline const QString TRATTENUTASUL = QStringLiteral("TRATTENUTASUL");
inline const QString TRATTENUTATOTALE = QStringLiteral("TRATTENUTATOTALE");
inline const QString NATURA = QStringLiteral("NATURA");
inline const QString BOLLOCK = QStringLiteral("BOLLOCK");
// 39 names in declaration order, one per line: ID at 0, RND at 1, ID_CLIENTE at 2, and BOLLOCK
// last at 38.
inline const QStringList tutte = {ID,
                                  RND,
                                  ID_CLIENTE,
                                  NUMERO,
                                  SUFFISSO,
                                  DATA,
                                  RAGIONE_SOCIALE,
                                  INDIRIZZO,
                                  CITTA,
                                  PROVINCIA,
                                  CAP,
                                  PIVA,
                                  CFISCALE,
                                  NOTE,
                                  BANCA,
                                  MOD_PAGAMENTO,
                                  IMPONIBILE,
                                  IMPOSTAPERC,
                                  IMPOSTA,
                                  IMPORTO,
                                  SALDATO,
                                  RIVALSACK,
                                  RIVALSAVATOT,
                                  RIVALSAPERC,
                                  SPESEANTICIPATECK,
                                  SPESEANTICIPATE,
                                  RITENUTAACCCK,
                                  RITENUTAACCPERC,
                                  RITENUTAACCSUL,
                                  RITENUTATOTALE,
                                  LEGGEESENZIONE,
                                  IMPORTOTOTALE,
                                  TIPODOC,
                                  TRATTENUTACK,
                                  TRATTENUTPERC,
                                  TRATTENUTASUL,
                                  TRATTENUTATOTALE,
                                  NATURA,
                                  BOLLOCK};
} // namespace TFATTURE

namespace TDETTFATTURE {
// IMPORTO here has the same text as TFATTURE::IMPORTO but is its own constant, kept with this
// table's columns.
inline const QString ID = QStringLiteral("ID");
inline const QString ID_ARTICOLO = QStringLiteral("ID_ARTICOLO");
inline const QString RND_FATTURA = QStringLiteral("RND_FATTURA");
inline const QString CODICE = QStringLiteral("CODICE");
inline const QString DESCRIZIONE = QStringLiteral("DESCRIZIONE");
inline const QString IMPORTO = QStringLiteral("IMPORTO");
inline const QString QTA = QStringLiteral("QTA");
inline const QString IMPORTO_NETTO = QStringLiteral("IMPORTO_NETTO");
// 8 names: RND_FATTURA at index 2 and IMPORTO_NETTO last at 7.
inline const QStringList tutte = {ID,          ID_ARTICOLO, RND_FATTURA, CODICE,
                                  DESCRIZIONE, IMPORTO,     QTA,         IMPORTO_NETTO};
} // namespace TDETTFATTURE

namespace TIMPOSTAZIONI {
inline const QString ID = QStringLiteral("ID");
// Holds the password verifier that the login window reads with "SElECT PSW from TIMPOSTAZIONI" and
// rewrites for the row with id 1, not the password itself.
inline const QString PSW = QStringLiteral("PSW");
inline const QString RAGIONE_SOCIALE = QStringLiteral("RAGIONE_SOCIALE");
inline const QString CITTA = QStringLiteral("CITTA");
inline const QString INDIRIZZO = QStringLiteral("INDIRIZZO");
inline const QString CAP = QStringLiteral("CAP");
inline const QString PROVINCIA = QStringLiteral("PROVINCIA");
inline const QString PIVA = QStringLiteral("PIVA");
inline const QString CFISCALE = QStringLiteral("CFISCALE");
inline const QString TEL1 = QStringLiteral("TEL1");
inline const QString TEL2 = QStringLiteral("TEL2");
inline const QString FAX = QStringLiteral("FAX");
inline const QString EMAIL = QStringLiteral("EMAIL");
inline const QString WEB = QStringLiteral("WEB");
inline const QString LOGO = QStringLiteral("LOGO");
inline const QString RIVALSA_DICITURA = QStringLiteral("RIVALSA_DICITURA");
inline const QString RIVALSAPERSONALIZZATA = QStringLiteral("RIVALSAPERSONALIZZATA");
inline const QString ALIQUOTARIVALSA = QStringLiteral("ALIQUOTARIVALSA");
inline const QString RIVALSARITENUTAACCONTO = QStringLiteral("RIVALSARITENUTAACCONTO");
inline const QString RIVALSAESENTEIVA = QStringLiteral("RIVALSAESENTEIVA");
inline const QString IVAPREDEFINITA = QStringLiteral("IVAPREDEFINITA");
inline const QString RITENUTAACCONTOPERCENTUALE = QStringLiteral("RITENUTAACCONTOPERCENTUALE");
inline const QString RITENUTAACCONTOSUIMPONIBILE = QStringLiteral("RITENUTAACCONTOSUIMPONIBILE");
inline const QString TIPOSTAMPA = QStringLiteral("TIPOSTAMPA");
inline const QString MARGINESUPERIORE = QStringLiteral("MARGINESUPERIORE");
inline const QString MARGINEINFERIORE = QStringLiteral("MARGINEINFERIORE");
inline const QString MARGINEDESTRO = QStringLiteral("MARGINEDESTRO");
inline const QString MARGINESINISTRO = QStringLiteral("MARGINESINISTRO");
inline const QString NOMELOGO = QStringLiteral("NOMELOGO");
inline const QString TIPODOC = QStringLiteral("TIPODOC");
inline const QString MODPAGAMENTO = QStringLiteral("MODPAGAMENTO");
inline const QString TIPO_REPORT = QStringLiteral("TIPO_REPORT");
// Five numbered note columns, NOTE_DOC0 to NOTE_DOC4, each its own constant; the digit is part of
// the column's text.
inline const QString NOTE_DOC0 = QStringLiteral("NOTE_DOC0");
inline const QString NOTE_DOC1 = QStringLiteral("NOTE_DOC1");
inline const QString NOTE_DOC2 = QStringLiteral("NOTE_DOC2");
inline const QString NOTE_DOC3 = QStringLiteral("NOTE_DOC3");
inline const QString NOTE_DOC4 = QStringLiteral("NOTE_DOC4");
inline const QString SUFFISSINUM = QStringLiteral("SUFFISSINUM");
inline const QString TRATTENUTA_DICITURA = QStringLiteral("TRATTENUTA_DICITURA");
inline const QString TRATTENUTAPERSONALIZZATA = QStringLiteral("TRATTENUTAPERSONALIZZATA");
inline const QString TRATTENUTAPERCENTUALE = QStringLiteral("TRATTENUTAPERCENTUALE");
inline const QString TRATTENUTASUIMPONIBILE = QStringLiteral("TRATTENUTASUIMPONIBILE");
inline const QString RITENUTAACCONTOPREDDOC = QStringLiteral("RITENUTAACCONTOPREDDOC");
inline const QString TRATTENUTAPREDDOC = QStringLiteral("TRATTENUTAPREDDOC");
inline const QString REGIME_FISCALE = QStringLiteral("REGIME_FISCALE");
inline const QString TIPO_RITENUTA = QStringLiteral("TIPO_RITENUTA");
inline const QString CAUSALE_PAGAMENTO = QStringLiteral("CAUSALE_PAGAMENTO");
inline const QString IBAN = QStringLiteral("IBAN");
inline const QString PROGRESSIVO_INVIO = QStringLiteral("PROGRESSIVO_INVIO");
// 49 names in declaration order: PSW at index 1, NOTE_DOC0 to NOTE_DOC4 at 32 to 36, and
// PROGRESSIVO_INVIO last at 48.
inline const QStringList tutte = {ID,
                                  PSW,
                                  RAGIONE_SOCIALE,
                                  CITTA,
                                  INDIRIZZO,
                                  CAP,
                                  PROVINCIA,
                                  PIVA,
                                  CFISCALE,
                                  TEL1,
                                  TEL2,
                                  FAX,
                                  EMAIL,
                                  WEB,
                                  LOGO,
                                  RIVALSA_DICITURA,
                                  RIVALSAPERSONALIZZATA,
                                  ALIQUOTARIVALSA,
                                  RIVALSARITENUTAACCONTO,
                                  RIVALSAESENTEIVA,
                                  IVAPREDEFINITA,
                                  RITENUTAACCONTOPERCENTUALE,
                                  RITENUTAACCONTOSUIMPONIBILE,
                                  TIPOSTAMPA,
                                  MARGINESUPERIORE,
                                  MARGINEINFERIORE,
                                  MARGINEDESTRO,
                                  MARGINESINISTRO,
                                  NOMELOGO,
                                  TIPODOC,
                                  MODPAGAMENTO,
                                  TIPO_REPORT,
                                  NOTE_DOC0,
                                  NOTE_DOC1,
                                  NOTE_DOC2,
                                  NOTE_DOC3,
                                  NOTE_DOC4,
                                  SUFFISSINUM,
                                  TRATTENUTA_DICITURA,
                                  TRATTENUTAPERSONALIZZATA,
                                  TRATTENUTAPERCENTUALE,
                                  TRATTENUTASUIMPONIBILE,
                                  RITENUTAACCONTOPREDDOC,
                                  TRATTENUTAPREDDOC,
                                  REGIME_FISCALE,
                                  TIPO_RITENUTA,
                                  CAUSALE_PAGAMENTO,
                                  IBAN,
                                  PROGRESSIVO_INVIO};
} // namespace TIMPOSTAZIONI

namespace TCONFIGURAZIONE {
inline const QString ID = QStringLiteral("ID");
inline const QString PERCORSOWEB = QStringLiteral("PERCORSOWEB");
// Two names, ID at index 0 and PERCORSOWEB at 1.
inline const QStringList tutte = {ID, PERCORSOWEB};
} // namespace TCONFIGURAZIONE

namespace TPROMEMORIA {
inline const QString ID = QStringLiteral("ID");
inline const QString DESCRIZIONE = QStringLiteral("DESCRIZIONE");
inline const QString DATA = QStringLiteral("DATA");
inline const QString COMPLETATO = QStringLiteral("COMPLETATO");
// Four names: ID, DESCRIZIONE, DATA and COMPLETATO at indexes 0 to 3.
inline const QStringList tutte = {ID, DESCRIZIONE, DATA, COMPLETATO};
} // namespace TPROMEMORIA

namespace TPAGAMENTI {
inline const QString ID = QStringLiteral("ID");
inline const QString DESCRIZIONE = QStringLiteral("DESCRIZIONE");
// TPAGAMENTI and TSUFFISSI list the same two texts, ID and DESCRIZIONE, through separate
// constants.
inline const QStringList tutte = {ID, DESCRIZIONE};
} // namespace TPAGAMENTI

namespace TSUFFISSI {
inline const QString ID = QStringLiteral("ID");
inline const QString DESCRIZIONE = QStringLiteral("DESCRIZIONE");
// Two names, like TPAGAMENTI's; a column added to either table needs its own constant and list
// entry here.
inline const QStringList tutte = {ID, DESCRIZIONE};
} // namespace TSUFFISSI

} // namespace Colonne
