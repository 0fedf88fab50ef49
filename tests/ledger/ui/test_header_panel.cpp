// The header panel on its own: what each control asks for, and the filters it reports.
#include "base/ui/LinkLabel.h"
#include "ledger/SelectedMonth.h"
#include "ledger/ui/HeaderPanel.h"
#include "WidgetByName.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>

namespace {

// Every request the panel can make, recorded in the order made, with its argument if any.
class Requests {
public:
    // Turns each of the panel's signals into one log line. A filter change is written as
    // showOverdue, hideSettled and showAll as 1 or 0, followed by kinds. So "filters 110 0" means
    // overdue and hide-settled are on, show-all is off, and kinds is 0.
    explicit Requests(HeaderPanel& h)
    {
        QObject::connect(&h, &HeaderPanel::filtersChanged, [this](const LedgerFilter& f) {
            log << QStringLiteral("filters %1%2%3 %4")
                       .arg(f.showOverdue)
                       .arg(f.hideSettled)
                       .arg(f.showAll)
                       .arg(f.kinds);
        });
        QObject::connect(&h, &HeaderPanel::monthStepRequested,
                         [this](int m) { log << QStringLiteral("step %1").arg(m); });
        QObject::connect(&h, &HeaderPanel::groupingToggled,
                         [this](bool on) { log << QStringLiteral("grouping %1").arg(on); });
        // Connects a signal with no argument to a log line carrying the given name.
        auto plain = [&h, this](void (HeaderPanel::*signal)(), const char* name) {
            QObject::connect(&h, signal, [this, name] { log << QString::fromLatin1(name); });
        };
        plain(&HeaderPanel::settleAllRequested, "settle all");
        plain(&HeaderPanel::newMonthRequested, "new month");
        plain(&HeaderPanel::backupRequested, "backup");
        plain(&HeaderPanel::statusRequested, "status");
        plain(&HeaderPanel::exportRequested, "export");
    }
    QStringList log;
};

}  // namespace

TEST(HeaderPanel, EachControlAsksForItsOwnActionAndNothingElse)
{
    HeaderPanel h;
    h.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&h));
    Requests r(h);
    // Left click at (4, 4) in the named control's own coordinates.
    auto click = [&h](const char* name) {
        QTest::mouseClick(widget<QWidget>(h, name), Qt::LeftButton, {}, QPoint(4, 4));
    };
    struct Case {
        const char* control;
        std::function<void()> act;
        const char* expected;
    };
    // The filters accumulate from one row to the next, as the user would leave them.
    const Case cases[] = {
        {"cbPendentes", [&] { click("cbPendentes"); }, "filters 100 0"},
        {"ckEfetivados", [&] { click("ckEfetivados"); }, "filters 110 0"},
        {"cbTudo", [&] { click("cbTudo"); }, "filters 111 0"},
        {"rgpagar Receber", [&] { widget<QRadioButton>(h, "rgpagarReceber")->click(); },
         "filters 111 2"},
        {"cbPendentes again", [&] { click("cbPendentes"); }, "filters 011 2"},
        {"CheckBox1", [&] { click("CheckBox1"); }, "grouping 1"},
        {"cxButton1", [&] { click("cxButton1"); }, "step -1"},
        {"cxButton2", [&] { click("cxButton2"); }, "step 1"},
        {"cxLabel1", [&] { click("cxLabel1"); }, "settle all"},
        {"cxLabel2", [&] { click("cxLabel2"); }, "new month"},
        {"cxLabel4", [&] { click("cxLabel4"); }, "backup"},
        {"cxLabel5", [&] { click("cxLabel5"); }, "status"},
        {"cxLabel6", [&] { click("cxLabel6"); }, "export"},
    };
    for (const Case& c : cases) {
        // The log is cleared before each case, so a control that sends two requests, or one that
        // sends another control's request, fails the comparison.
        r.log.clear();
        c.act();
        EXPECT_EQ(r.log, QStringList{QString::fromLatin1(c.expected)}) << c.control;
    }
}

TEST(HeaderPanel, ShowsTheMonthItIsGivenAndStartsOnTheCurrentOne)
{
    HeaderPanel h;
    EXPECT_EQ(h.objectName(), "Panel4");
    EXPECT_EQ(widget<QLabel>(h, "lblMES")->text(), SelectedMonth::current().label());
    h.showMonth(SelectedMonth(1, 2010));
    EXPECT_EQ(widget<QLabel>(h, "lblMES")->text(), "01/2010");
    EXPECT_TRUE(widget<QGroupBox>(h, "rgpagar")->isHidden());
    EXPECT_TRUE(widget<QRadioButton>(h, "rgpagarTodos")->isChecked());
    EXPECT_EQ(h.filter().kinds, LedgerFilter::All);
}
