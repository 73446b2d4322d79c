#pragma once

#include <stdexcept>

#include <QString>

//! A text that should hold a number but does not, such as a VAT rate left empty by empty settings.
class ErroreConversione : public std::runtime_error
{
public:
    //! \a testo is the offending text; the message quotes it.
    explicit ErroreConversione(const QString& testo);

    //! The text the error box shows: "'abc' non è un valore numerico valido.", as every number box of the program says it.
    QString message() const { return m_message; }
    QString testo() const { return m_testo; }

private:
    QString m_testo;
    QString m_message;
};
