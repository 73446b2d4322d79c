#pragma once

#include <optional>

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QDate;
class QLineEdit;
class QPushButton;

class TDM;

namespace ui {
class DateEdit;
class Dialogs;
} // namespace ui

//! Turns a saved pro-forma or quotation into an invoice: the user confirms the date, number and suffix
//! of the new invoice, and its row and lines are copied from the source inside the database.
class TFGenera final : public QDialog
{
    Q_OBJECT

public:
    TFGenera(TDM& dm, ui::Dialogs& dialogs, QWidget* parent = nullptr);
    ~TFGenera() override;
    TFGenera(const TFGenera&) = delete;
    TFGenera& operator=(const TFGenera&) = delete;

    //! Sets the window up to copy the document \a rndOrigine: today's date, the suffix list with \a suffissi
    //! (the editor's entries) and the settings' suffix selected, the next invoice number of that series.
    //! The modal loop is left to the caller (exec()), so tests can show() the window and drive it.
    void preparaGenera(const QString& rndOrigine, const QStringList& suffissi);

    //! The key of the invoice made by "Genera"; empty until a copy has succeeded.
    QString rndGenerato() const { return m_rndGenerato; }

private:
    void creaControlli();
    void CBSuffissoChange();
    void BGeneraClick();
    //! The checks and the copy; true when the invoice was made.
    bool Genera();
    //! The number typed, when it is a whole number; otherwise tells the user and returns nothing.
    std::optional<int> numeroDigitato();
    //! Copies row and lines in one transaction: either both are stored or neither. Returns the new key.
    QString copia(int numero, const QDate& data, const QString& suffisso);
    QString suffissoScelto() const;
    void proponiNumero();

    TDM& m_dm;
    ui::Dialogs& m_dialogs;

    QString m_RndOrigine;
    QString m_rndGenerato;

    ui::DateEdit* EData = nullptr;
    QLineEdit* ENumero = nullptr;
    QComboBox* CBSuffisso = nullptr;
    QPushButton* BAnnulla = nullptr;
    QPushButton* BGenera = nullptr;
};
