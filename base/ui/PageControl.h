#pragma once
#include <QTabWidget>

class PageTabBar;

// The main window's page control: a tab widget whose tab strip is a PageTabBar.
class PageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent = nullptr);

    PageTabBar* pageTabBar() const { return bar_; }

private:
    PageTabBar* bar_;
};
