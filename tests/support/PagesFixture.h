#pragma once
// The main window over a real database, for the tests of its list pages: the ledger, the standard
// entries, the bank accounts with the current account's statement and the counterparties.
#include "LedgerRowsFixture.h"
#include "WidgetByName.h"

#include "accounts/ui/BankPage.h"
#include "accounts/ui/CounterpartyPage.h"
#include "ledger/Ledger.h"
#include "ledger/ui/LedgerPage.h"
#include "grid/ui/DataGrid.h"
#include "base/ui/LinkLabel.h"
#include "ledger/ui/HeaderPanel.h"
#include "shell/Core.h"
#include "shell/ui/TfrmPrincipalTesourim.h"
#include "storage/ui/RecordNavigator.h"
#include "standard/ui/StandardPage.h"
#include "base/ui/PageTabBar.h"
#include "ledger/ui/HeaderPanel.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <functional>
#include <memory>

inline int modelColumn(const DataGrid* g, const char* field)
{
    return g->column(QString::fromLatin1(field))->modelColumn();
}

inline QString cellText(const DataGrid* g, int sourceRow, const char* field)
{
    return g->indexOfSourceRow(sourceRow, modelColumn(g, field)).data().toString();
}

class PagesTest : public ::testing::Test {
protected:
    // Fills the database, then builds and initialises the main window over it.
    void start(const QStringList& rows = {})
    {
        if (!rows.isEmpty())
            db.exec(rows);
        core = std::make_unique<Core>();
        w = std::make_unique<TfrmPrincipalTesourim>(*core);
        ASSERT_TRUE(w->FormCreate());
        ASSERT_FALSE(w->initialisationStopped()) << prompter.errors.join("|").toStdString();
    }
    // Works on a month of the past: the ledger, and the statement from the next account change.
    void selectMonth(int month, int year)
    {
        w->core().ledger.selectMonth(SelectedMonth(month, year));
        ASSERT_TRUE(w->core().ledger.reload());
    }
    void showPage(QWidget* page)
    {
        w->resize(1280, 800);
        widget<PageControl>(*w, "cxpagecontrol2")->setCurrentWidget(page);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    // Makes the account of a row of the accounts grid the current one, as a click on it would.
    void pickAccount(int row)
    {
        DataGrid* accounts = widget<DataGrid>(*w->bankPage(), "cxGrid3");
        accounts->view()->setCurrentIndex(accounts->indexOfSourceRow(row, 0));
        ASSERT_EQ(w->core().data.ibBanco.recNo(), row);
    }
    RecordSet& statement() { return w->core().data.ibBancoLancamento; }

    TempDatabase db;
    ScriptedPrompter prompter;
    std::unique_ptr<Core> core;
    std::unique_ptr<TfrmPrincipalTesourim> w;
};
