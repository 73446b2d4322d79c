#include "ui/CloseRule.h"

#include <QApplication>
#include <QWidget>

#include "ui/Dialogs.h"
#include "ui/Guard.h"

namespace ui {

namespace {

bool g_ending = false;

} // namespace

bool mayClose(Dialogs& dialogs, bool modified, const QString& question, const std::function<bool()>& save,
              const std::function<void()>& discard, bool withCancel)
{
    Dialogs::Answer answer = Dialogs::Answer::No;
    if (modified && !g_ending) {
        answer = dialogs.ask(question, withCancel);
        // The program may have been told to end while the question was open; its box closed unanswered.
        if (g_ending)
            answer = Dialogs::Answer::No;
    }
    switch (answer) {
    case Dialogs::Answer::Yes: {
        bool saved = false;
        guard(dialogs, [&] { saved = save(); });
        return saved;
    }
    case Dialogs::Answer::No:
        if (discard)
            discard();
        return true;
    case Dialogs::Answer::Cancel:
        return false;
    }
    return false;
}

void setEnding(bool ending)
{
    g_ending = ending;
}

bool isEnding()
{
    return g_ending;
}

void endProgram(QWidget* mainWindow)
{
    if (g_ending)
        return;
    g_ending = true;
    while (QWidget* modal = QApplication::activeModalWidget()) {
        // A window already inside its own close sequence (its question box was just closed) refuses a
        // second close; hiding it still ends its event loop, and that sequence finishes as answered No.
        if (!modal->close())
            modal->hide();
        // A window that will not go must not keep the program from ending.
        if (QApplication::activeModalWidget() == modal)
            break;
    }
    if (mainWindow)
        mainWindow->close();
    QApplication::quit();
}

} // namespace ui
