#pragma once

#include <functional>

#include <QDialog>
#include <QString>
#include <QVariant>

class QLineEdit;
class QPushButton;

class TDM;

namespace ui {
class Dialogs;
class FieldBinder;
} // namespace ui

//! The article edit window "Servizio/Articolo": creates or changes one row of the data module's shared
//! TArticoli in place, refusing an empty code or description and a code another article already has.
//! Create it with new: the window deletes itself when it closes.
class TFArticolo final : public QDialog
{
    Q_OBJECT

public:
    enum class Modo { Nuovo, Modifica };

    TFArticolo(TDM& dm, ui::Dialogs& dialogs, QWidget* parent = nullptr);
    ~TFArticolo() override;
    TFArticolo(const TFArticolo&) = delete;
    TFArticolo& operator=(const TFArticolo&) = delete;

    //! Puts the shared TArticoli into insert (Nuovo) or edit (Modifica) and fills the window, without
    //! showing it. In Modifica the article is the one with \a id, or the dataset's current row when \a id
    //! is not given; a search filter on the dataset is lifted while the window is open, so that the
    //! article is found even when the filter hides it, and put back when the window closes.
    //! Returns false, changing nothing, when that article is not in the dataset.
    [[nodiscard]] bool prepara(Modo modo, const QVariant& id = QVariant());

    //! What became of an edit window opened by Apri.
    struct Esito
    {
        bool aperta = false; //!< false when the article to change was not there
        QVariant salvato;    //!< the key of the article written, invalid when nothing was saved
    };
    //! Makes the window over \a parent, prepares it (see prepara) and shows it modally; returns when it
    //! has closed. \a mostra, when given, shows the prepared window instead of the modal loop (tests
    //! drive the window there) and must return once it has closed.
    static Esito Apri(TDM& dm, ui::Dialogs& dialogs, QWidget* parent, Modo modo,
                      const QVariant& id = QVariant(), const std::function<void(TFArticolo&)>& mostra = {});

    //! The save routine: checks code and description, the uniqueness of the code, the price box, then
    //! posts the row (committed at once). Returns false after telling the user why, with the focus on
    //! the box at fault; the row stays pending. It does not close the window.
    bool Salva();
    //! Reads the article again as stored, dropping what this window had not saved.
    void ricaricaArticolo();
    //! "Salva (F10)": saves and closes on success.
    void BSalvaClick();
    //! "Annulla (F9)": closes discarding the record without asking.
    void BAnnullaClick();

    Modo modo() const { return m_modo; }
    //! The unchanged flag: true until the user edits one of the boxes.
    bool invariato() const { return m_invariato; }

signals:
    //! The article has been written; \a id is its key.
    void salvato(const QVariant& id);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    void creaControlli();
    //! The close rule: true when the window may close (the pending record then already cancelled or saved).
    bool puoChiudere();
    //! Cancels whatever the window left pending and gives the dataset its search filter back.
    void concludi();
    bool prezzoValido() const;

    TDM& m_dm;
    ui::Dialogs& m_dialogs;
    ui::FieldBinder* m_binder = nullptr;

    // State of the window.
    Modo m_modo = Modo::Nuovo;
    QString m_codiceIniziale; //!< the code the article had when the window opened (edit mode)
    bool m_invariato = true;
    bool m_preparato = false;     //!< the dataset holds a record this window must settle
    bool m_filtroSospeso = false; //!< the dataset's filter was switched off by this window
    QVariant m_idArticolo;        //!< the row to stand on again when the filter comes back
    bool m_chiusuraConsentita = false;

    QLineEdit* ECodiceA = nullptr;
    QLineEdit* EDescrizioneA = nullptr;
    QLineEdit* EPrezzoA = nullptr;
    QPushButton* BAnnulla = nullptr;
    QPushButton* BSalva = nullptr;
};
