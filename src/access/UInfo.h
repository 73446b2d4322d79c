#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace ui {
class Dialogs;
}

//! "Info": the about picture, with three areas that open the product's site, the maker's site and a new
//! message to the maker.
class TFInfo final : public QDialog
{
    Q_OBJECT

public:
    explicit TFInfo(ui::Dialogs& dialogs, QWidget* parent = nullptr);

    //! Shows the window modally, centred over \a parent.
    static void Apri(ui::Dialogs& dialogs, QWidget* parent);

private:
    QPushButton* areaCollegamento(const char* nome, const QRect& area, const QString& descrizione,
                                  const QString& indirizzo);

    ui::Dialogs& m_dialogs;
    QLabel* Image1 = nullptr;
};
