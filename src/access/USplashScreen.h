#pragma once

#include <QWidget>

class QLabel;

//! The product picture with the program's version, on screen while the start asks the update server.
class TFSplashScreen final : public QWidget
{
    Q_OBJECT

public:
    explicit TFSplashScreen(QWidget* parent = nullptr);

    //! Shows the window centred on the screen and paints it at once, before the start goes on.
    void mostra();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* Image1 = nullptr;
    QLabel* LVersione = nullptr;
};
