#pragma once

#include <QDialog>

class QCheckBox;
class QCloseEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace db {
class Dataset;
}

namespace ui {
class DateEdit;
class Dialogs;
class FieldBinder;
} // namespace ui

//! The reminder edit window. It edits the current row of the reminder list directly: the caller puts
//! that row into insert or edit state first, and the window leaves it posted or cancelled. The window
//! deletes itself when it closes.
class TFPromemoria final : public QDialog
{
    Q_OBJECT

public:
    //! \a QPromemoria is the reminder list whose current row the window edits.
    TFPromemoria(db::Dataset& QPromemoria, ui::Dialogs& dialogs, QWidget* parent = nullptr);
    ~TFPromemoria() override;
    TFPromemoria(const TFPromemoria&) = delete;
    TFPromemoria& operator=(const TFPromemoria&) = delete;

    //! Shows the current row in the controls and centres the window on the screen, without the modal
    //! loop, so tests can show() the window and drive it.
    void preparaPromemoria();
    //! preparaPromemoria() and the modal loop; returns when the window has closed.
    void ApriPromemoria();

    //! Longest reminder text the table holds.
    static constexpr int kLunghezzaDescrizione = 250;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void creaControlli();
    void limitaDescrizione();
    void BSalvaClick();
    void BAnnullaClick();
    //! The save routine: refuses an empty text, otherwise posts the row and closes the window.
    bool SalvaPromemoria();
    //! The close rule: true when the window may close (the pending row then posted or cancelled).
    bool puoChiudere();

    db::Dataset& m_QPromemoria;
    ui::Dialogs& m_dialogs;
    ui::FieldBinder* m_binder = nullptr;

    bool m_invariato = true;         //!< no edit since the window was created, Salva or Annulla
    bool m_regolaInCorso = false;    //!< the close rule is running, so a save must not close again
    bool m_chiusuraDecisa = false;   //!< the close rule has let the window go

    QLabel* Image1 = nullptr;
    ui::DateEdit* DBDate = nullptr;
    QPlainTextEdit* DBPromemoria = nullptr;
    QCheckBox* DBSaldato = nullptr;
    QPushButton* BSalva = nullptr;
    QPushButton* BAnnulla = nullptr;
};
