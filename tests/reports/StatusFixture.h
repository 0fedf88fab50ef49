#pragma once
// A small ledger for the status summary and its dialog, and the fixed day the sums are taken on.
#include "EventLoops.h"
#include "ScriptedPrompter.h"
#include "TempDatabase.h"

#include "base/IniFile.h"
#include "reports/StatusSummary.h"
#include "reports/ui/TFrmStatusCpr.h"
#include "storage/DataModule.h"
#include "grid/ui/DataGrid.h"
#include "storage/ui/GridBinding.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>
#include <map>

// The fixed day the sums are taken on.
inline const QDate kToday(2024, 3, 15);

class StatusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.exec({"insert into FORNECEDOR (CODIGO, NOME) values (1, 'Ana Souza')",
                 "set generator GEN_TITULOS_ID to 100"});
        dm.openDatabase(QString());
    }

    // Entry rows: code, type, date, pay, receive (0 leaves the column empty), settled flag (null
    // when not given).
    void entry(int code, const char* tipo, const QDate& date, double pago, double recebido,
               const char* efetivado)
    {
        db.exec({QStringLiteral("insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, "
                                "VALOR_RECEBIDO, EFETIVADO, BANCO) values (%1, 1, '%2', '%3', %4, "
                                "%5, %6, 1)")
                     .arg(code)
                     .arg(QLatin1String(tipo), date.toString(Qt::ISODate))
                     .arg(pago ? QString::number(pago) : QStringLiteral("null"))
                     .arg(recebido ? QString::number(recebido) : QStringLiteral("null"))
                     .arg(efetivado ? QStringLiteral("'%1'").arg(QLatin1String(efetivado))
                                    : QStringLiteral("null"))});
    }

    // Each row's sum by its label (blanks of the fixed width removed); null sums stay null.
    static std::map<QString, QVariant> sums(const RecordSet& rs)
    {
        std::map<QString, QVariant> out;
        for (int i = 0; i < rs.recordCount(); ++i)
            out[rs.valueAt(i, rs["F_1"]).toString().trimmed()] = rs.valueAt(i, rs["SUM"]);
        return out;
    }

    std::map<QString, QVariant> read(const QDate& monthStart, const QDate& today = kToday)
    {
        StatusSummary s(dm);
        s.open(today, monthStart);
        return sums(s.IbExecuta_sql);
    }

    TempDatabase db;
    ScriptedPrompter prompter;
    DataModule dm;
};
