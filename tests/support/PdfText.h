#pragma once

#include <optional>

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

//! A PDF read back with poppler's `pdftotext -bbox`: its pages with their sizes and every word with its
//! box, so tests can check what landed where. Pages count from 1; boxes come in points (as poppler gives
//! them) or millimetres, from the top-left corner of the page.
class PdfText
{
public:
    struct Word
    {
        QString text;
        int page = 0;
        QRectF box; //!< points
        QRectF boxMm() const;
    };

    //! Runs pdftotext on \a path; ok() tells whether it worked and error() why not.
    explicit PdfText(const QString& path);

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }

    int pageCount() const { return int(m_pageSizes.size()); }
    QSizeF pageSize(int page) const;
    QSizeF pageSizeMm(int page) const;

    //! The words of \a page, or of every page for 0, in the order a reader sees them: line by line from
    //! the top (words whose vertical middles fall within the first word's height share a line), each
    //! line from the left. (pdftotext's own order follows the columns it detects.)
    QList<Word> words(int page = 0) const;
    //! The words of \a page in that order, joined by single spaces.
    QString pageText(int page) const;
    //! Boxes (mm) of every place where the words of \a phrase follow each other in that order on \a page
    //! (0: any page), each box the union of the words' boxes.
    QList<QRectF> findMm(const QString& phrase, int page = 0) const;
    //! The first of findMm(), if any.
    std::optional<QRectF> firstMm(const QString& phrase, int page = 0) const;
    //! The pages (ascending) on which \a phrase appears.
    QList<int> pagesWith(const QString& phrase) const;

    //! How many images `pdfimages -list` counts in the file; -1 when it cannot run.
    static int imageCount(const QString& path);
    static double toMm(double points) { return points * 25.4 / 72.0; }

private:
    QString m_error;
    QList<QSizeF> m_pageSizes;
    QList<Word> m_words;
};
