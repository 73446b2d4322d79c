#pragma once

#include <ostream>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include "db/Dataset.h"
#include "ui/DBGrid.h"
#include "ui/Dialogs.h"

#include "app/TipiDocumento.h"

#include "documents/EditorFixture.h"
#include "support/StampaQt.h"

using Answer = ui::Dialogs::Answer;

inline const QString MsgNumero = QStringLiteral("Attenzione, non è stato specificato il \"numero del documento\".");
inline const QString MsgData = QStringLiteral("Attenzione, non è stata specificata la \"data del documento\".");
inline const QString MsgIntestatario = QStringLiteral("Attenzione, non è stato specificato il campo \"intestatario\".");
inline const QString MsgDettaglio = QStringLiteral("Attenzione, il documento deve contenere almeno un dettaglio.");
inline const QString DomandaNumero =
    QStringLiteral("Attenzione, Il numero documento è già stato ulizzato! Generare un nuovo numero?");
inline const QString MsgProgressione = QStringLiteral(
    "Attenzione, impossibile assegnare il numero e la data al documento, le regole di progressione non sono "
    "corrette.");
inline const QString DomandaChiusura =
    QStringLiteral("Sono state effettuate delle modifiche sulla fattura, salvare le modifiche apportate?");

//! True when \a w or one of its children (the line edit of a combo box) has the keyboard focus.
inline bool haFuoco(QWidget* w)
{
    QWidget* f = QApplication::focusWidget();
    return w && f && (f == w || w->isAncestorOf(f));
}

inline QString nomeFuoco()
{
    QWidget* f = QApplication::focusWidget();
    return f ? f->objectName() + QStringLiteral(" (") + QString::fromLatin1(f->metaObject()->className()) +
                   QLatin1Char(')')
             : QStringLiteral("nessuno");
}

inline QStringList voci(const QComboBox& box)
{
    QStringList v;
    for (int i = 0; i < box.count(); ++i)
        v << box.itemText(i);
    return v;
}

//! Replaces the text of a line edit the way a user does: select everything, then type.
inline void digita(QLineEdit* edit, const QString& testo)
{
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    if (testo.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, testo);
}

//! The editor on a fresh database with two customers and an article of price 100.
class EditorFattura : public EditorFixture
{
protected:
    void SetUp() override
    {
        m_rossi = cliente(QStringLiteral("Rossi Srl"));
        m_verdi = cliente(QStringLiteral("Verdi Spa"), QStringLiteral("Milano"));
        m_articolo = articolo(QStringLiteral("ART1"), QStringLiteral("Consulenza tecnica"), 100);
    }

    QPushButton* pulsante(const char* nome) { return controllo<QPushButton>(nome); }

    void clic(const char* nome)
    {
        QPushButton* b = pulsante(nome);
        ASSERT_NE(b, nullptr) << nome;
        QTest::mouseClick(b, Qt::LeftButton);
    }

    //! Types a customer's name into the customer box.
    void scegliCliente(const QString& nome)
    {
        auto* box = controllo<QComboBox>("CBIntestario");
        ASSERT_NE(box, nullptr);
        digita(box->lineEdit(), nome);
    }

    void aggiungiArticolo(double prezzo = 100)
    {
        editor().aggiungiArticolo(m_articolo, QStringLiteral("ART1"), QStringLiteral("Consulenza tecnica"), prezzo);
    }

    //! A new invoice that passes every check: a customer and one line.
    void nuovaFatturaCompleta(int tipo = TipiDocumento::Fattura)
    {
        apri(tipo);
        scegliCliente(QStringLiteral("Rossi Srl"));
        aggiungiArticolo();
    }

    QString rnd() { return editor().documento().value(QStringLiteral("RND")).toString(); }

    //! The text a line edit or combo box shows; a missing control fails the test without ending it.
    QString testo(const char* nome)
    {
        if (auto* e = controllo<QLineEdit>(nome))
            return e->text();
        if (auto* c = controllo<QComboBox>(nome))
            return c->currentText();
        ADD_FAILURE() << "no control " << nome;
        return QString();
    }

    ui::DBGrid* griglia() { return controllo<ui::DBGrid>("DBGArticoli"); }

    QVariant riga(int indice, const char* campo)
    {
        db::Dataset& righe = editor().righe();
        return righe.valueAt(indice, righe.fieldIndex(QString::fromLatin1(campo)));
    }

    //! Opens the editor of a cell and types \a testo over its text without leaving it; returns the cell's
    //! editor (null when none opened).
    QWidget* digitaCella(int riga, int colonna, const QString& testo)
    {
        ui::DBGrid* g = griglia();
        if (!g)
            return nullptr;
        const QModelIndex cella = g->model()->index(riga, colonna);
        g->setFocus();
        g->setCurrentIndex(cella);
        g->edit(cella);
        QWidget* campo = g->indexWidget(cella);
        if (!campo)
            return nullptr;
        campo->setFocus();
        if (auto* linea = qobject_cast<QLineEdit*>(campo))
            linea->selectAll();
        QTest::keyClicks(campo, testo);
        return campo;
    }

    //! Opens the editor of a cell, types \a testo and confirms with Enter (which moves on to the next cell,
    //! past the last line appending a new one).
    void scriviCella(int riga, int colonna, const QString& testo)
    {
        QWidget* campo = digitaCella(riga, colonna, testo);
        ASSERT_NE(campo, nullptr) << "no editor for column " << colonna;
        QTest::keyClick(campo, Qt::Key_Return);
    }

    int m_rossi = 0;
    int m_verdi = 0;
    int m_articolo = 0;
};

