#pragma once
#include "LedgerFixture.h"
#include "WidgetByName.h"

#include "accounts/Accounts.h"
#include "grid/ui/LookupCombo.h"
#include "base/ui/CurrencyEdit.h"
#include "base/ui/DateNavigator.h"
#include "base/ui/DialogLayout.h"
#include "base/ui/RadioGroup.h"
#include "accounts/ui/TfrmTarifa.h"
#include "accounts/ui/Tfrmtransferenci.h"
#include "base/DatabaseError.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// Accounts 1 and 2 of a new database.
const char* const kCaixa = "CAIXA - DINHEIRO";
const char* const kBanco2 = "BANCO - Coloque seu Banco Aqui";
}  // namespace

// The controls the transfer and fee dialogs share, by their names: the date, the amount, "Ok"
// and "Cancelar".
struct AmountDialogControls {
    explicit AmountDialogControls(const QDialog& d)
        : cxDateNavigator1(widget<DateNavigator>(d, "cxDateNavigator1")),
          cxCurrencyEdit1(widget<CurrencyEdit>(d, "cxCurrencyEdit1")),
          BitBtn1(widget<QPushButton>(d, "BitBtn1")),
          BitBtn2(widget<QPushButton>(d, "BitBtn2"))
    {
    }
    DateNavigator* cxDateNavigator1;
    CurrencyEdit* cxCurrencyEdit1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
};

// The transfer dialog's controls: the two account choosers and the captions besides.
struct TransferControls : AmountDialogControls {
    explicit TransferControls(const QDialog& d)
        : AmountDialogControls(d),
          cxLookupComboBox1(widget<LookupCombo>(d, "cxLookupComboBox1")),
          cxLookupComboBox2(widget<LookupCombo>(d, "cxLookupComboBox2")),
          Label1(widget<QLabel>(d, "Label1")),
          Label2(widget<QLabel>(d, "Label2")),
          Label3(widget<QLabel>(d, "Label3")),
          Label4(widget<QLabel>(d, "Label4"))
    {
    }
    LookupCombo* cxLookupComboBox1;
    LookupCombo* cxLookupComboBox2;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
};

// The fee dialog's controls: the movement's kind, the account and the captions besides.
struct FeeControls : AmountDialogControls {
    explicit FeeControls(const QDialog& d)
        : AmountDialogControls(d),
          rgMovimento(widget<RadioGroup>(d, "rgMovimento")),
          lblConta(widget<QLabel>(d, "lblConta")),
          Label1(widget<QLabel>(d, "Label1")),
          Label2(widget<QLabel>(d, "Label2"))
    {
    }
    RadioGroup* rgMovimento;
    QLabel* lblConta;
    QLabel* Label1;
    QLabel* Label2;
};

// The transfer and fee dialogs as the user drives them, over a real database with the ledger on
// March 2009 and the "Banco" page's record sets open.
class DialogTest : public LedgerFixture {
protected:
    void SetUp() override
    {
        LedgerFixture::SetUp();
        start(3, 2009);
        accounts = std::make_unique<Accounts>(*dm, *ledger);
        dm->ibconfig.open();
        dm->ibBanco.open();
        dm->ibBancoLCK.open();
        dm->ibBancoLancamento.open();
    }

    static void showActive(QDialog& d)
    {
        d.show();
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    }
    // Picks an account the way a user does: opens the chooser's list and clicks the name.
    static void choose(LookupCombo* chooser, const char* name)
    {
        const int row = chooser->findText(QString::fromUtf8(name));
        ASSERT_GE(row, 0) << name;
        chooser->showPopup();
        QAbstractItemView* list = chooser->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
        const QRect cell = list->visualRect(chooser->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_FALSE(list->isVisible());
    }
    static void type(QLineEdit* edit, const char* text)
    {
        edit->setFocus();
        QTest::keyClicks(edit, QString::fromUtf8(text));
    }
    // The controls the focus visits from the current one on, pressing Tab `steps` times. Inner
    // widgets (the calendar's day grid, a radio group's item) count as their control.
    static QList<QWidget*> tabWalk(const QList<QWidget*>& controls, int steps)
    {
        QList<QWidget*> seen;
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* w = QApplication::focusWidget();
            while (w && !controls.contains(w))
                w = w->parentWidget();
            seen << w;
        }
        return seen;
    }
    static void expectTopToBottom(QWidget* window, const QList<QWidget*>& controls)
    {
        for (int i = 1; i < controls.size(); ++i)
            EXPECT_LT(controls[i - 1]->mapTo(window, QPoint(0, 0)).y(),
                      controls[i]->mapTo(window, QPoint(0, 0)).y())
                << controls[i]->objectName().toStdString();
    }
    static void expectBeside(QWidget* window, QLabel* label, QWidget* control)
    {
        const QRect l(label->mapTo(window, QPoint(0, 0)), label->size());
        const QRect c(control->mapTo(window, QPoint(0, 0)), control->size());
        EXPECT_LT(l.right(), c.left()) << label->text().toStdString();
        EXPECT_TRUE(l.top() >= c.top() && l.top() <= c.bottom()) << label->text().toStdString();
    }
    static void expectCentred(QWidget* window)
    {
        const QPoint off =
            window->frameGeometry().center() - window->screen()->availableGeometry().center();
        EXPECT_LE(off.manhattanLength(), 2);
    }

    int entries() { return db.scalar("select count(*) from TITULOS").toInt(); }
    QVariant column(const QString& where, const char* name)
    {
        return db.scalar(QStringLiteral("select %1 from TITULOS where %2")
                             .arg(QString::fromLatin1(name), where));
    }

    std::unique_ptr<Accounts> accounts;
};
