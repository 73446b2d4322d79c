/*
 * Implements the Dialogs interface with modal Qt message boxes and file and input dialogs. Each
 * one is parented on the application's active window, which is null when no window is active. Each
 * call blocks until the user closes its dialog and returns the answer.
 */
#include "ui/MessageDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>

namespace ui {

QWidget* MessageDialogs::owner()
{
    return QApplication::activeWindow();
}

void MessageDialogs::info(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok, owner());
    box.exec();
}

void MessageDialogs::error(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Brevora"), text, QMessageBox::Ok, owner());
    box.exec();
}

// Yes is the default button. Escape maps to Cancel only when Cancel is offered. Any other way of
// closing the box gives Cancel when it is offered and No when it is not.
Dialogs::Answer MessageDialogs::ask(const QString& text, bool withCancel)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Attenzione!"), text, buttons, owner());
    box.setDefaultButton(QMessageBox::Yes);
    if (withCancel)
        box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return withCancel ? Answer::Cancel : Answer::No;
    }
}

// These file dialogs return an empty string when the user cancels.
QString MessageDialogs::openFile(const QString& title, const QString& filter, const QString& dir)
{
    return QFileDialog::getOpenFileName(owner(), title, dir, filter);
}

QString MessageDialogs::saveFile(const QString& title, const QString& filter, const QString& proposed)
{
    return QFileDialog::getSaveFileName(owner(), title, proposed, filter);
}

QString MessageDialogs::chooseFolder(const QString& title, const QString& dir)
{
    return QFileDialog::getExistingDirectory(owner(), title, dir);
}

QString MessageDialogs::askText(const QString& title, const QString& label, const QString& initial)
{
    // A cancelled input dialog returns an empty string, the same as an emptied field.
    return QInputDialog::getText(owner(), title, label, QLineEdit::Normal, initial);
}

void MessageDialogs::openUrl(const QString& url)
{
    // The desktop's own handler decides which browser or mail program answers.
    QProcess::startDetached(QStringLiteral("xdg-open"), {url});
}

} // namespace ui
