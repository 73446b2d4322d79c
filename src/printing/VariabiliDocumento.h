#pragma once

#include <functional>
#include <optional>

#include <QHash>
#include <QString>
#include <QVariant>

//! The texts the document template prints besides its data sources: the title, the pro-forma notice,
//! the labels of the taxes and the code, address and contact lines of the customer and of the company.
//! Every value is plain text.
struct VariabiliDocumento
{
    //! One field of a row by name; NULL (an invalid QVariant) for an empty column.
    using Campo = std::function<QVariant(const QString& campo)>;

    //! The kind of the document, 0 to 4.
    int tipo = 0;
    //! The names of kinds 0 and 1 in the profession mode (NomeFattura, NomeProforma).
    QString nomeFattura;
    QString nomeProforma;
    //! The document row as the editor holds it, edits not yet saved included.
    Campo documento;
    //! The settings row.
    Campo opzioni;

    //! Every variable the document templates use, by name.
    QHash<QString, QString> calcola() const;

    //! The name the settings give the rivalsa: "Rivalsa" for RIVALSA_DICITURA 0 (an empty setting too),
    //! RIVALSAPERSONALIZZATA for 1, nothing for any other choice. The editor's check box ("Rivalsa %") and
    //! the printed label ("Rivalsa 4 % :") both start with it.
    static std::optional<QString> nomeRivalsa(const Campo& opzioni);
    //! The same for the Enasarco withholding: "Enasarco", or TRATTENUTAPERSONALIZZATA, by
    //! TRATTENUTA_DICITURA.
    static std::optional<QString> nomeTrattenuta(const Campo& opzioni);

    //! The title before the number: "Preventivo N°", or the profession-mode name of kinds 0 and 1.
    QString titolo() const;
    //! The notice that a pro-forma is not an invoice, naming the kind as \a nomeProforma.
    static QString dicituraProforma(const QString& nomeProforma);
    //! The customer's codes: "C.F.: x  P.IVA: y", one of them, or "P.IVA/C.F.: x" when they are equal.
    static QString codiciCliente(const QString& codiceFiscale, const QString& partitaIva);
    //! The company's codes: like the customer's, but the VAT number always follows two spaces, and two
    //! equal codes (two empty ones too) give "P.IVA/C.F.: " and the fiscal code.
    static QString codiciAzienda(const QString& codiceFiscale, const QString& partitaIva);
    //! "00100 Roma  (RM)", or "00100 Roma" without a province.
    static QString capCittaProvincia(const QString& cap, const QString& citta, const QString& provincia);
};
