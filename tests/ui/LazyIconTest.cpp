// Icons read when first painted: they paint what the picture or the style gives, in every size and copy.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QStyle>
#include <QTemporaryDir>

#include "ui/LazyIcon.h"

namespace {

QImage image(const QIcon& icon, int size)
{
    return icon.pixmap(QSize(size, size)).toImage();
}

} // namespace

TEST(LazyIcon, PaintsThePictureOfItsFileInEverySize)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("quadrato.svg"));
    QFile svg(file);
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'>"
              "<rect x='0' y='0' width='5' height='10' fill='#0B5C7A'/></svg>");
    svg.close();

    const QIcon lazy = ui::lazyIcon(file);
    EXPECT_FALSE(lazy.isNull());
    for (const int size : {16, 24, 48}) {
        const QImage shown = image(lazy, size);
        ASSERT_FALSE(shown.isNull()) << size;
        EXPECT_EQ(shown, image(QIcon(file), size)) << size;
        EXPECT_EQ(shown.pixelColor(1, size / 2), QColor(0x0B, 0x5C, 0x7A)) << size;
        EXPECT_EQ(shown.pixelColor(size - 2, size / 2).alpha(), 0) << size;
    }

    // A copy made before the first painting paints the same once the original is gone.
    QIcon copy;
    {
        const QIcon original = ui::lazyIcon(file);
        copy = original;
    }
    EXPECT_EQ(image(copy, 24), image(QIcon(file), 24));
}

TEST(LazyIcon, MissingFileGivesNoPicture)
{
    EXPECT_TRUE(image(ui::lazyIcon(QStringLiteral("/nessuna/cartella/icona.svg")), 24).isNull());
}

TEST(LazyIcon, StyleIconIsTheStylesOwn)
{
    const QIcon lazy = ui::lazyIcon([] { return QApplication::style()->standardIcon(QStyle::SP_ArrowDown); });
    EXPECT_EQ(image(lazy, 16), image(QApplication::style()->standardIcon(QStyle::SP_ArrowDown), 16));
}
