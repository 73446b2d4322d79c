#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "ui/Dialogs.h"

//! Dialogs for tests: records every text shown and answers questions and file choices from queues.
//! A question nobody queued an answer for fails the test and is answered No (or Cancel).
class ScriptedDialogs final : public ui::Dialogs
{
public:
    void info(const QString& text) override;
    void error(const QString& text) override;
    Answer ask(const QString& text, bool withCancel = false) override;
    QString openFile(const QString& title, const QString& filter, const QString& dir) override;
    QString saveFile(const QString& title, const QString& filter, const QString& proposed) override;
    //! Answers from the file queue, like the file choices.
    QString chooseFolder(const QString& title, const QString& dir) override;
    QString askText(const QString& title, const QString& label, const QString& initial = QString()) override;
    void openUrl(const QString& url) override { m_urls << url; }
    const QStringList& urls() const { return m_urls; }

    void queueAnswer(Answer answer) { m_answers << answer; }
    void queueFile(const QString& path) { m_files << path; }
    void queueText(const QString& text) { m_texts << text; }

    //! Every text shown or asked, in order.
    const QStringList& shown() const { return m_shown; }
    const QStringList& errors() const { return m_errors; }
    const QStringList& questions() const { return m_questions; }
    //! The folder each folder choice started in, in order.
    const QStringList& proposedFolders() const { return m_proposedFolders; }
    //! The path each save-file choice proposed, in order.
    const QStringList& proposedFiles() const { return m_proposedFiles; }
    bool allAnswersUsed() const { return m_answers.isEmpty() && m_files.isEmpty() && m_texts.isEmpty(); }
    void clear();

private:
    QList<Answer> m_answers;
    QStringList m_files;
    QStringList m_texts;
    QStringList m_shown;
    QStringList m_errors;
    QStringList m_questions;
    QStringList m_urls;
    QStringList m_proposedFolders;
    QStringList m_proposedFiles;
};
