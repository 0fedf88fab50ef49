#pragma once
// The statement import's dialog as it comes up from a way into it (a menu, a link, a drop): a
// small bank file to open, and a watch that notes what the modal dialog shows and closes it.
#include "WidgetByName.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QStackedWidget>
#include <QString>
#include <QTest>
#include <QTimer>

// An OFX statement of account 56789-0 (ag. 1234) with one payment, written as `path`.
inline bool writeSmallStatement(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(
        "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\n\r\n<OFX><BANKMSGSRSV1><STMTTRNRS>"
        "<STMTRS><CURDEF>BRL<BANKACCTFROM><BANKID>0341<BRANCHID>1234<ACCTID>56789-0"
        "</BANKACCTFROM><BANKTRANLIST><DTSTART>20261201<DTEND>20261212\r\n<STMTTRN>"
        "<TRNTYPE>DEBIT<DTPOSTED>20261207<TRNAMT>-850.00<FITID>A1<MEMO>PAGTO BOLETO ALUGUEL"
        "</STMTTRN></BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n");
    return true;
}

// Watches for the import dialog to come up modal; notes its title and step, then closes it.
class ImportDialogWatch {
public:
    ImportDialogWatch()
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || d->objectName() != QLatin1String("ImportDialog"))
                return;
            title = widget<QLabel>(*d, "lblTitulo")->text();
            step = widget<QStackedWidget>(*d, "pages")->currentIndex();
            timer_.stop();
            d->reject();
        });
        timer_.start();
    }
    // Lets the events run until the dialog was seen (two seconds at most).
    bool waitSeen()
    {
        for (int i = 0; i < 100 && step < 0; ++i)
            QTest::qWait(20);
        return step >= 0;
    }

    QString title;
    int step = -1;  // 0 Arquivo, 1 Conta, 2 Conferência

private:
    QTimer timer_;
};
