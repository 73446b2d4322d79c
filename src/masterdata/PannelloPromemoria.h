#pragma once

#include <functional>

#include <QString>
#include <QWidget>

#include "db/Dataset.h"

class QCheckBox;
class QHideEvent;
class QLabel;
class QLineEdit;
class QPushButton;

class TDM;
class TFPromemoria;

namespace ui {
class DBGrid;
class Dialogs;
} // namespace ui

//! The reminders panel of the Home page: the list of reminders with the switch that hides completed
//! ones, in-place editing with a row for typing a new reminder, the completed tick with its question,
//! and the buttons that open the reminder window or delete a reminder. It owns the list QPromemoria.
class PannelloPromemoria final : public QWidget
{
    Q_OBJECT

public:
    PannelloPromemoria(TDM& dm, ui::Dialogs& dialogs, QWidget* parent = nullptr);
    ~PannelloPromemoria() override;
    PannelloPromemoria(const PannelloPromemoria&) = delete;
    PannelloPromemoria& operator=(const PannelloPromemoria&) = delete;

    //! The reminders grid, for restoring and storing its layout.
    ui::DBGrid* griglia() const { return DBGPromemoria; }
    //! The section of the grid-layout file that holds the grid's layout.
    static QString sezioneLayout() { return QStringLiteral("dbgripromemoria"); }
    //! The reminder list shown by the grid.
    db::Dataset& promemoria() { return m_QPromemoria; }

    //! Sets the hide-completed parameter from "Nascondi completati" and reads the list again; the
    //! cursor ends on the first row. Throws db::DbError when the database refuses.
    void applicaFiltroERicarica();

    //! Shows the reminder window modally and returns when it has closed; tests replace it to drive the
    //! window without a nested event loop.
    std::function<void(TFPromemoria&)> mostraFinestra;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* creaTitolo();
    QWidget* creaBarra();
    QWidget* creaRigaNuova();
    void creaGriglia();
    QWidget* creaPulsanti();

    void CBCompletatoClick();
    void Label7Click();
    void BNuovoPromemoriaClick();
    void BModificaPromemoriaClick();
    void BPromemoriaEliminaClick();
    //! The completed tick of the grid: asks, stores the answer and reads the list again.
    void CompletatoCambiato();
    //! Stores the text typed into the new-reminder row as a reminder of today, not completed.
    void inserisciRigaNuova();
    //! Writes a row left in edit by the grid, so that a reload or an action does not lose it.
    void confermaRigaInCorso();
    void focusCambiato(QWidget* prima, QWidget* dopo);

    ui::Dialogs& m_dialogs;
    db::Dataset m_QPromemoria;
    bool m_inserendo = false; //!< the new-reminder row is being stored (an error box takes its focus)

    QCheckBox* CBCompletato = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* ENuovoPromemoria = nullptr;
    ui::DBGrid* DBGPromemoria = nullptr;
    QPushButton* BNuovoPromemoria = nullptr;
    QPushButton* BModificaPromemoria = nullptr;
    QPushButton* BPromemoriaElimina = nullptr;
};
