/*
 * Records each dialog text in m_shown and answers from three FIFO queues. m_answers serves ask();
 * m_files is shared by openFile, saveFile and chooseFolder; m_texts serves askText. An empty file
 * or text queue gives an empty string. clear() empties the queues and records but leaves m_urls as
 * it is.
 */
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

void ScriptedDialogs::info(const QString& text)
{
    m_shown << text;
}

void ScriptedDialogs::error(const QString& text)
{
    m_shown << text;
    m_errors << text;
}

ui::Dialogs::Answer ScriptedDialogs::ask(const QString& text, bool withCancel)
{
    m_shown << text;
    m_questions << text;
    if (m_answers.isEmpty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        // With nothing queued, the test is marked failed but keeps running, and the caller gets
        // Cancel if offered, otherwise No.
        return withCancel ? Answer::Cancel : Answer::No;
    }
    const Answer answer = m_answers.takeFirst();
    // After the mismatch is reported, the queued answer is still returned, Cancel included.
    if (answer == Answer::Cancel && !withCancel)
        ADD_FAILURE() << "Cancel queued for a question without Cancel: " << text.toStdString();
    return answer;
}

QString ScriptedDialogs::openFile(const QString& title, const QString&, const QString&)
{
    m_shown << title;
    return m_files.isEmpty() ? QString() : m_files.takeFirst();
}

QString ScriptedDialogs::saveFile(const QString& title, const QString&, const QString& proposed)
{
    m_shown << title;
    // The proposed path is recorded even when no file is queued.
    m_proposedFiles << proposed;
    return m_files.isEmpty() ? QString() : m_files.takeFirst();
}

QString ScriptedDialogs::chooseFolder(const QString& title, const QString& dir)
{
    m_shown << title;
    m_proposedFolders << dir;
    return m_files.isEmpty() ? QString() : m_files.takeFirst();
}

QString ScriptedDialogs::askText(const QString& title, const QString&, const QString&)
{
    m_shown << title;
    return m_texts.isEmpty() ? QString() : m_texts.takeFirst();
}

void ScriptedDialogs::clear()
{
    m_texts.clear();
    m_answers.clear();
    m_files.clear();
    m_shown.clear();
    m_errors.clear();
    m_questions.clear();
    m_proposedFolders.clear();
    m_proposedFiles.clear();
}
