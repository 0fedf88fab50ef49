/*
 * Checks two static text builders used in report headings: ReportTitle::expand fills bracketed
 * print place-holders from a Values set of machine name, user name and print moment, and
 * ReportTitle::ledgerSubject words a ledger statement's subject from the selected month and a
 * LedgerFilter. Each test runs a table of input and expected text through one call and compares
 * whole strings, so labels, separators and formats are all fixed here.
 */
#include "reports/ReportTitle.h"

#include "ledger/LedgerStatement.h"
#include "ledger/SelectedMonth.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <utility>

TEST(ReportTitleTest, PlaceHoldersInARowAreLabelledAndSeparated)
{
    // Values are given in the order machine name, user name, print moment; the expected texts
    // below show which field feeds which place-holder.
    const ReportTitle::Values v{QStringLiteral("estacao7"), QStringLiteral("joana"),
                                QDateTime(QDate(2026, 1, 2), QTime(8, 5, 9))};
    // Place-holders written side by side become labelled parts joined by " · ", and any run of
    // date and time place-holders collapses into one date-and-time part without seconds. A lone
    // place-holder inside other text gives its bare value, with seconds for the time, and an
    // unknown one such as [Page #] stays as written.
    const std::pair<const char*, const char*> cases[] = {
        {"[Machine Name][User Name][Time Printed][Date Printed]",
         "Máquina estacao7 · Usuário joana · 02/01/2026 08:05"},
        // The moment is given once however many of its place-holders follow.
        {"[User Name][Machine Name][Time Printed][Date Printed][Date & Time Printed]",
         "Usuário joana · Máquina estacao7 · 02/01/2026 08:05"},
        {"[Date Printed] [Machine Name]", "02/01/2026 · Máquina estacao7"},
        // Alone within a sentence, a place-holder gives its bare value.
        {"Extrato de [User Name] em [Date Printed]", "Extrato de joana em 02/01/2026"},
        {"Impresso às [Time Printed]", "Impresso às 08:05:09"},
        {"[Page #] sem substituto", "[Page #] sem substituto"},
    };
    // The title goes in as the input and also serves as the failure message, so a failing row
    // names its own case.
    for (const auto& [title, expected] : cases)
        EXPECT_EQ(ReportTitle::expand(QString::fromUtf8(title), v).toStdString(), expected)
            << title;
}

TEST(ReportTitleTest, LedgerSubjectNamesTheMonthAndTheFiltersInForce)
{
    const SelectedMonth may(5, 2024);
    // Builds a filter with only the four fields under test set, every other field keeping its
    // default.
    auto filter = [](bool overdue, bool hideSettled, bool all, int kinds) {
        LedgerFilter f;
        f.showOverdue = overdue;
        f.hideSettled = hideSettled;
        f.showAll = all;
        f.kinds = kinds;
        return f;
    };
    // The month alone gives the plain subject; the overdue flag adds the open accounts of all
    // months, hiding settled entries adds "só pendentes", and one kind adds its own phrase.
    const std::pair<LedgerFilter, const char*> cases[] = {
        {filter(false, false, false, LedgerFilter::All), "Mês 05/2024"},
        {filter(true, true, false, LedgerFilter::All),
         "Mês 05/2024 e contas em aberto de todos os meses · só pendentes"},
        {filter(false, false, false, LedgerFilter::Receive), "Mês 05/2024 · só a receber"},
        // "Mostrar Tudo" leaves every other filter out of the statement.
        {filter(true, true, true, LedgerFilter::Pay), "Todos os lançamentos"},
    };
    for (const auto& [f, expected] : cases)
        EXPECT_EQ(ReportTitle::ledgerSubject(may, f).toStdString(), expected);
}
