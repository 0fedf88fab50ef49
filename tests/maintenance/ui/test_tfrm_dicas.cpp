// The tips window.
#include "maintenance/ui/TfrmDicas.h"
#include "WidgetByName.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Delivers pending deferred deletions now, so a window closed with delete-on-close is destroyed
// and the QPointer watching it turns null.
void destroyClosedWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

// showNew makes a fresh window on every call, maximized and non-modal. Closing one window, by its
// button or its close box, destroys only that window.
TEST(TipsWindowTest, EachCallOpensAnotherWindowDestroyedWhenClosed)
{
    QPointer<TfrmDicas> first = TfrmDicas::showNew();
    QPointer<TfrmDicas> second = TfrmDicas::showNew();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.data(), second.data());
    for (TfrmDicas* w : {first.data(), second.data()}) {
        EXPECT_EQ(w->windowTitle(), "Tesourim Dicas");
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
        EXPECT_FALSE(w->isModal());
        EXPECT_EQ(widget<QPushButton>(*w, "btnFechar")->text(), "Fechar");
        ASSERT_FALSE(widget<QLabel>(*w, "Image1")->pixmap().isNull());
        EXPECT_TRUE(widget<QLabel>(*w, "Image1")->hasScaledContents());
    }

    // The Fechar button closes the first window; the second stays open and visible.
    QTest::mouseClick(widget<QPushButton>(*first, "btnFechar"), Qt::LeftButton);
    destroyClosedWindows();
    EXPECT_TRUE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_TRUE(second->isVisible());

    second->close();  // the close box
    destroyClosedWindows();
    EXPECT_TRUE(second.isNull());
}
