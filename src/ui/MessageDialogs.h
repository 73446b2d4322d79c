/*
 * Declares the on-screen implementation of Dialogs: every override shows a Qt dialog, and the
 * private owner() gives the window those dialogs attach to.
 */
#pragma once

#include "ui/Dialogs.h"

class QWidget;

namespace ui {

//! The real dialogs: message boxes and file dialogs on screen.
class MessageDialogs final : public Dialogs
{
public:
    void info(const QString& text) override;
    void error(const QString& text) override;
    Answer ask(const QString& text, bool withCancel = false) override;
    QString openFile(const QString& title, const QString& filter, const QString& dir) override;
    QString saveFile(const QString& title, const QString& filter, const QString& proposed) override;
    QString chooseFolder(const QString& title, const QString& dir) override;
    QString askText(const QString& title, const QString& label, const QString& initial = QString()) override;
    void openUrl(const QString& url) override;

private:
    static QWidget* owner();
};

} // namespace ui
