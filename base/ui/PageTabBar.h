#pragma once
#include <QTabBar>

// The tab strip of a page control with its tabs on the left or right: each tab shows its icon
// upright beside its caption, which runs along the tab, so a tab is only as long as its caption.
// The strip never scrolls: when the room is short the captions are elided, and the page list
// still names every page.
class PageTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit PageTabBar(QWidget* parent = nullptr);

    // The caption of a tab as it is drawn now (elided when its tab was given less than it asked).
    QString shownText(int index) const;

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool sideways() const;
    // The tab's length along the strip for a caption `textWidth` pixels wide.
    int lengthFor(int textWidth) const;
    int thickness() const;
};
