#pragma once

#include <QString>

namespace ui {

//! Every message, question and file choice of the program goes through this, so tests can answer them.
class Dialogs
{
public:
    enum class Answer { Yes, No, Cancel };

    virtual ~Dialogs() = default;

    //! A notice or refusal with an OK button.
    virtual void info(const QString& text) = 0;
    //! An error box titled "Brevora".
    virtual void error(const QString& text) = 0;
    //! A question titled "Attenzione!" with the question icon: Yes/No, or Yes/No/Cancel.
    virtual Answer ask(const QString& text, bool withCancel = false) = 0;
    //! A file to open; empty when the user cancels.
    virtual QString openFile(const QString& title, const QString& filter, const QString& dir) = 0;
    //! A file to save; empty when the user cancels.
    virtual QString saveFile(const QString& title, const QString& filter, const QString& proposed) = 0;
    //! An existing folder, starting in \a dir; empty when the user cancels.
    virtual QString chooseFolder(const QString& title, const QString& dir) = 0;
    //! A line of text typed by the user; empty when the user cancels.
    virtual QString askText(const QString& title, const QString& label,
                            const QString& initial = QString()) = 0;
    //! Hands a web or "mailto:" address to the system's handler.
    virtual void openUrl(const QString& url) = 0;
};

} // namespace ui
