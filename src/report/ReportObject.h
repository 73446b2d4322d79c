#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

#include "report/ReportRule.h"
#include "report/ValueFormat.h"

namespace report {

//! One object of a band, at a position in millimetres from the band's top-left corner. The fields a
//! kind does not use are ignored. The program may change any field between runs (text, visibility,
//! geometry); the template's rules then apply on top of those values while the pages are laid out.
struct ReportObject
{
    enum class Kind { Text, Picture, Line, Rectangle, CheckBox };

    static constexpr double kDefaultLineWidth = 0.26; //!< one screen pixel at 96 dpi, in millimetres

    Kind kind = Kind::Text;
    QString name;
    QRectF geometry; //!< mm; a line runs from the top-left to the bottom-right corner
    bool visible = true;
    QList<ReportRule> rules;

    //! Fill behind the object and frame around it; an invalid colour draws nothing.
    QColor fill;
    QColor frameColor;
    //! Width of the frame, or of the line, in millimetres.
    double lineWidth = kDefaultLineWidth;
    //! Colour of the text, of the line and of the check mark.
    QColor color = Qt::black;

    // Text
    QString text; //!< with [placeholders] and, when tags is on, <b>, <i> and <u> tags
    QString fontFamily = QStringLiteral("Arial");
    double fontSize = 10.0; //!< points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    //! Horizontal (left, centre, right, justify) and vertical (top, centre, bottom) placement; pictures
    //! use it too.
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = true;
    //! The box grows downwards to hold all its text, and the band with it.
    bool grow = false;
    //! The box reaches down to the bottom of its band once the band has its final height.
    bool stretch = false;
    //! Nothing is drawn outside the box: lines that do not fit are left out.
    bool clip = true;
    bool tags = false;
    ValueFormat format;
    //! A placeholder whose value is the number 0 prints nothing.
    bool zeroBlank = false;

    // Picture: the bytes of a JPEG or PNG from a placeholder ([Source.FIELD] or [Variable]), or embedded.
    QString pictureSource;
    QByteArray pictureData;
    bool keepAspectRatio = true;

    // Check box: marked when this condition holds.
    QString checkedWhen;

    bool isText() const { return kind == Kind::Text; }
};

} // namespace report
