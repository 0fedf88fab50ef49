/*
 * Builds the tab widget with a PageTabBar as its tab strip.
 */
#include "base/ui/PageControl.h"

#include "base/ui/PageTabBar.h"

PageControl::PageControl(QWidget* parent) : QTabWidget(parent), bar_(new PageTabBar(this))
{
    setTabBar(bar_);
}
