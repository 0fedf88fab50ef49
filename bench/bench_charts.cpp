// The charts page over 100,000 entries with "Tudo" and "Todos os Meses": its full rebuild (both
// statements, the charts on screen, the pivot cube and grid) against the bare execution and fetch
// of the same two statements; and a change of the pivot's summary function on the built cube.
#include "BenchDatabase.h"
#include "BenchProgram.h"

#include "ledger/SelectedMonth.h"
#include "base/Prompter.h"
#include "base/ui/RadioGroup.h"
#include "reports/ChartsData.h"
#include "reports/ui/ChartsPage.h"
#include "reports/ui/PivotGrid.h"
#include "storage/DataModule.h"

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const BenchProgram program({true, nullptr, nullptr});

// The page over a scratch copy, on "Tudo" and "Todos os Meses", built once.
struct ChartsSession {
    ChartsSession()
    {
        // A path in the server field opens that file.
        dm.openDatabase(BenchDatabase::scratchCopy(folder.path()));
        page.resize(1400, 900);
        page.show();
        page.findChild<RadioGroup*>(QStringLiteral("cbSoNomes"))->item(1)->setChecked(true);
        page.findChild<RadioGroup*>(QStringLiteral("rgTipoConta"))->item(4)->setChecked(true);
        page.cxTabSheet4Show();
        QApplication::processEvents();
    }
    static SelectedMonth lastMonth()
    {
        const QDate m = BenchDatabase::today().addMonths(-1);
        return SelectedMonth(m.month(), m.year());
    }
    QTemporaryDir folder;
    DataModule dm;
    SelectedMonth month = lastMonth();
    ChartsPage page{dm, month};
};

DataModule* dm = nullptr;
ChartsPage* page = nullptr;

// A part of the page by its name.
template <class W>
W* part(const char* name)
{
    return page->findChild<W*>(QString::fromLatin1(name));
}

void setUp()
{
    auto& session = BenchSession::get<ChartsSession>();
    dm = &session.dm;
    page = &session.page;
}

void BM_ChartsRebuild_Bare(benchmark::State& state)
{
    setUp();
    const QString chart = dm->IBpgarGrafico.selectText();
    const QString pivot = dm->ibcompara.selectText();
    Database& db = dm->IBDatabase;
    qint64 rows = 0;
    for (auto _ : state)
        rows = BenchDatabase::fetchAll(db, chart) + BenchDatabase::fetchAll(db, pivot);
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ChartsRebuild_Bare)->Unit(benchmark::kMillisecond)->MinTime(4);

void BM_ChartsRebuild_Program(benchmark::State& state)
{
    setUp();
    part<QTabWidget>("cxpagecontrol3")->setCurrentIndex(0);
    for (auto _ : state) {
        page->cbSoNomesClick();
        QApplication::processEvents();
    }
    state.counters["rows"] = dm->IBpgarGrafico.recordCount() + dm->ibcompara.recordCount();
}
BENCHMARK(BM_ChartsRebuild_Program)->Unit(benchmark::kMillisecond)->MinTime(4);

void BM_SummaryFunctionChange(benchmark::State& state)
{
    setUp();
    part<QTabWidget>("cxpagecontrol3")->setCurrentIndex(3);
    part<QTabWidget>("cxpagecontrol4")->setCurrentIndex(0);
    QApplication::processEvents();
    QComboBox* functions = part<QComboBox>("functionBox");
    int f = 0;
    for (auto _ : state) {
        f = (f + 1) % functions->count();
        functions->setCurrentIndex(f);
        QApplication::processEvents();
    }
    functions->setCurrentIndex(0);
    state.counters["facts"] = dm->ibcompara.recordCount();
}
BENCHMARK(BM_SummaryFunctionChange)->Unit(benchmark::kMillisecond);

}  // namespace
