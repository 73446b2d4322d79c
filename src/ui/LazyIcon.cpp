/*
 * Defers building an icon until it is first used. The returned QIcon wraps an engine that holds a
 * loader. Every paint or size query goes through icon(), which runs the loader once, drops it, and
 * keeps the result. isNull() answers false without loading, so asking whether the icon is null
 * never triggers the read.
 */
#include "ui/LazyIcon.h"

#include <QIconEngine>
#include <QPainter>

namespace ui {

namespace {

class LazyIconEngine : public QIconEngine
{
public:
    explicit LazyIconEngine(std::function<QIcon()> load) : m_load(std::move(load)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QString iconName() override { return icon().name(); }
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("ui::LazyIconEngine"); }
    // The copy takes both the loader and any loaded icon. A clone made before the first use
    // therefore loads on its own.
    QIconEngine* clone() const override { return new LazyIconEngine(*this); }

private:
    // The loader is cleared after its one call. A loader that returned a null icon is not called
    // again.
    const QIcon& icon()
    {
        if (m_load) {
            m_icon = m_load();
            m_load = nullptr;
        }
        return m_icon;
    }

    std::function<QIcon()> m_load;
    QIcon m_icon;
};

} // namespace

QIcon lazyIcon(const QString& file)
{
    return lazyIcon([file] { return QIcon(file); });
}

QIcon lazyIcon(std::function<QIcon()> load)
{
    return QIcon(new LazyIconEngine(std::move(load)));
}

} // namespace ui
