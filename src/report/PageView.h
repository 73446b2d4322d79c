#pragma once

#include <QSizeF>
#include <QString>
#include <QWidget>

namespace report {

struct ReportPage;

//! One laid-out page drawn as a white sheet at a given scale, for the preview.
class PageView final : public QWidget
{
    Q_OBJECT

public:
    explicit PageView(QWidget* parent = nullptr);

    //! Shows \a page (not owned; nullptr for none) of a sheet \a sizeMm at \a pixelsPerMm, with matches
    //! of \a highlight marked.
    void setPage(const ReportPage* page, const QSizeF& sizeMm, double pixelsPerMm, const QString& highlight);
    double pixelsPerMm() const { return m_pixelsPerMm; }
    //! Pixel position in the widget of a point of the sheet, in millimetres.
    QPointF toPixels(const QPointF& mm) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kBorder = 12;

    const ReportPage* m_page = nullptr;
    QSizeF m_sizeMm;
    double m_pixelsPerMm = 1.0;
    QString m_highlight;
};

} // namespace report
