#pragma once

#include <memory>
#include <vector>

#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTextLayout>

class QPainter;

namespace report {

//! A text broken into lines for a box of a given width, measured in millimetres. The lines are laid
//! out in a device-independent unit, so that the page breaks, the PDF, the printout and the preview all
//! see the same lines. Only the line metrics are kept: a report of thousands of rows would otherwise hold
//! the glyphs of every text, so drawing lays the text out again, with the same result.
class TextBlock
{
public:
    //! A stretch of text with its own emphasis on top of the block's font.
    struct Run
    {
        QString text;
        bool bold = false;
        bool italic = false;
        bool underline = false;
    };

    struct Font
    {
        QString family;
        double pointSize = 10.0;
        bool bold = false;
        bool italic = false;
        bool underline = false;
    };

    //! Line breaks in the runs ("\n", "\r\n") start new lines; \a wrap breaks long lines at word
    //! boundaries (or anywhere, for a word longer than the box); \a horizontal places each line.
    //! \a font comes from layoutFont(); blocks of one font should share it.
    TextBlock(const QList<Run>& runs, const QFont& font, double widthMm, bool wrap, Qt::Alignment horizontal);

    //! The text without tags, line breaks as "\n".
    const QString& text() const { return m_plain; }
    //! No lines for an empty text.
    int lineCount() const { return int(m_lines.size()); }
    //! Top of a line, from the top of the first line.
    double lineTopMm(int line) const;
    double lineHeightMm(int line) const;
    double ascentMm(int line) const;
    //! Height of the lines [from, to).
    double heightMm(int from, int to) const;
    double heightMm() const { return heightMm(0, lineCount()); }
    QString lineText(int line) const;

    //! Draws the lines [from, to) with the top of line \a from at \a topLeftMm, in the painter's pen
    //! colour. The painter works in layout units (a millimetre painter scaled by 1 / unitsPerMm()), so a page
    //! of texts is drawn without a change of transform between them.
    void draw(QPainter& painter, const QPointF& topLeftMm, int from, int to) const;
    //! Whether every line fits the width of the box; a line too long for a box that does not wrap does not.
    bool fitsWidth() const { return m_widest <= m_width; }
    //! Where \a needle (any letter case) appears in the lines [from, to), relative to the top of line
    //! \a from, in millimetres.
    QList<QRectF> find(const QString& needle, int from, int to) const;

    //! The font a text of \a font is laid out with, sized in the layout unit.
    static QFont layoutFont(const Font& font);
    //! Layout units in a millimetre.
    static double unitsPerMm();

private:
    //! In layout units.
    struct Line
    {
        int start;
        int length;
        double top;
        double height;
        double ascent;
    };

    std::unique_ptr<QTextLayout> layOut() const;

    QString m_plain;
    QFont m_font;
    QList<QTextLayout::FormatRange> m_formats;
    double m_width = 0.0;
    //! The natural width of the longest line, in layout units.
    double m_widest = 0.0;
    bool m_wrap = true;
    Qt::Alignment m_alignment;
    std::vector<Line> m_lines;
};

} // namespace report
