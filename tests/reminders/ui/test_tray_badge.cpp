#include "reminders/ui/TrayBadge.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The tray's green icon, as a plain disc.
QImage icon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2e, 0x7d, 0x32));
    p.drawEllipse(QRectF(0, 0, size, size));
    return image;
}

bool near(QRgb pixel, const QColor& c)
{
    return qAlpha(pixel) == 255 && std::abs(qRed(pixel) - c.red()) < 24 &&
           std::abs(qGreen(pixel) - c.green()) < 24 && std::abs(qBlue(pixel) - c.blue()) < 24;
}

// Where pixels of colour `c` lie: how many in the upper third, in the lower right quarter and
// in all, and the columns they span.
struct Found {
    int top = 0, bottomRight = 0, all = 0;
    int left = 1000, right = -1;
};
Found find(const QImage& image, const QColor& c)
{
    Found f;
    const int h = image.height() / 2, w = image.width() / 2;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (near(image.pixel(x, y), c)) {
                ++f.all;
                f.top += y < image.height() / 3;
                f.bottomRight += x >= w && y >= h;
                f.left = std::min(f.left, x);
                f.right = std::max(f.right, x);
            }
    return f;
}

}  // namespace

TEST(TrayBadge, CountsUpToNineThenNinePlus)
{
    EXPECT_EQ(TrayBadge::text(0), "");
    EXPECT_EQ(TrayBadge::text(1), "1");
    EXPECT_EQ(TrayBadge::text(9), "9");
    EXPECT_EQ(TrayBadge::text(10), "9+");
    EXPECT_EQ(TrayBadge::text(150), "9+");
}

// Drawn at the tray's two usual sizes: nothing over the icon for nothing due; a red badge with
// white figures in the lower right corner for overdue bills, wider for "9+"; an amber dot there
// when only bills due soon remain.
TEST(TrayBadge, DrawnInTheLowerRightCorner)
{
    for (int size : {16, 22}) {
        SCOPED_TRACE(size);
        const QImage base = icon(size);
        EXPECT_EQ(TrayBadge::draw(base, {0, false}), base);

        std::map<int, QImage> drawn;
        for (int count : {1, 9, 10, 150}) {
            SCOPED_TRACE(count);
            const QImage image = TrayBadge::draw(base, {count, false});
            drawn[count] = image;
            const Found red = find(image, TrayBadge::kBadge);
            EXPECT_GT(red.bottomRight, size * size / 16);
            EXPECT_EQ(red.top, 0);
            EXPECT_GT(find(image, Qt::white).bottomRight, 0) << "the figures";
            EXPECT_EQ(find(image, TrayBadge::kDot).all, 0);
            // The rest of the icon is untouched.
            EXPECT_EQ(image.pixel(size / 4, size / 4), base.pixel(size / 4, size / 4));
        }
        EXPECT_NE(drawn[1], drawn[9]);
        EXPECT_EQ(drawn[10], drawn[150]);
        EXPECT_GT(
            find(drawn[10], TrayBadge::kBadge).right - find(drawn[10], TrayBadge::kBadge).left,
            find(drawn[9], TrayBadge::kBadge).right - find(drawn[9], TrayBadge::kBadge).left);

        const QImage dot = TrayBadge::draw(base, {0, true});
        EXPECT_GT(find(dot, TrayBadge::kDot).bottomRight, 0);
        EXPECT_EQ(find(dot, TrayBadge::kDot).top, 0);
        EXPECT_EQ(find(dot, TrayBadge::kBadge).all, 0);
        // A count wins over the dot.
        EXPECT_EQ(find(TrayBadge::draw(base, {2, true}), TrayBadge::kDot).all, 0);
    }
}

TEST(TrayBadge, IconCarriesEverySizeOfTheTray)
{
    QIcon base;
    for (int size : {16, 22, 24, 32, 48})
        base.addPixmap(QPixmap::fromImage(icon(size)));
    const QIcon marked = TrayBadge::icon(base, {3, false});
    QList<QSize> sizes = marked.availableSizes();
    std::sort(sizes.begin(), sizes.end(),
              [](const QSize& a, const QSize& b) { return a.width() < b.width(); });
    EXPECT_EQ(sizes, (QList<QSize>{{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}}));
    EXPECT_GT(find(marked.pixmap(22, 22).toImage(), TrayBadge::kBadge).bottomRight, 0);
}
