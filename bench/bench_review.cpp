// The review of a statement of 5,000 lines (matched against 20,000 open entries made here, no
// database): switching a filter, Enter to the next row needing attention, and ticking a row,
// each through the source model and a filter proxy over it, as the screen uses them. Target:
// under 50 ms each.
#include "BenchProgram.h"

#include "accounts/import/Amounts.h"
#include "accounts/import/LineKey.h"
#include "accounts/import/Matcher.h"
#include "accounts/import/ReviewFilter.h"
#include "accounts/import/ReviewModel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>

namespace {

constexpr int kLines = 5000;

struct ReviewSession {
    ReviewSession();
    std::unique_ptr<ReviewModel> model;
    std::unique_ptr<ReviewFilter> filter;
};

ReviewSession::ReviewSession()
{
    // A fixed seed makes every run build the same entries, lines and proposals, so timings compare
    // between runs.
    std::mt19937 rng(5000);
    // The distribution's range is closed at both ends, so pick(0, 3) == 0 holds about one time in
    // four.
    const auto pick = [&](int from, int to) {
        return std::uniform_int_distribution<int>(from, to)(rng);
    };
    Matcher::Input in;
    in.account = 5;
    // Counterparty codes run 1 to 200, the same range the entries draw their counterparty from.
    for (int c = 1; c <= 200; ++c)
        in.counterparties.push_back(
            {c, QStringLiteral("Fornecedor %1 Exemplo").arg(c), {}, false, 0});
    const QDate start(2026, 1, 1);
    // Each entry is paid, on bank 1, dated within 2026, with whole amounts: pick(1, 3000) of 1,234
    // gives 123,400 cents.
    for (int i = 1; i <= 20000; ++i) {
        Matcher::Entry e;
        e.codigo = i;
        e.fornecedor = pick(1, 200);
        e.data = start.addDays(pick(0, 364));
        e.hasPago = true;
        e.pagoCents = qint64(pick(1, 3000)) * 100;
        e.banco = 1;
        in.entries.push_back(e);
    }
    Statement s;
    for (int i = 0; i < kLines; ++i) {
        Statement::Line l;
        // Each line copies a random entry. Its date moves -2 to +6 days, and about one line in
        // four gets an unrelated negative amount; the rest carry the entry's paid amount negated.
        const Matcher::Entry& e = in.entries[size_t(pick(0, 19999))];
        l.date = e.data.addDays(pick(-2, 6));
        l.cents = pick(0, 3) == 0 ? -qint64(pick(100, 900000)) : -e.pagoCents;
        l.text = QStringLiteral("PAGTO BOLETO FORNECEDOR %1").arg(e.fornecedor);
        s.lines.push_back(l);
    }
    // The keys are indexed in parallel with s.lines. The same list goes into both the matcher's
    // input and the model.
    const QStringList keys = LineKey::keys(5, s.lines);
    for (size_t i = 0; i < s.lines.size(); ++i)
        in.lines.push_back(
            {keys[qsizetype(i)], s.lines[i].date, s.lines[i].cents, s.lines[i].text, {}});
    const std::vector<Matcher::Proposal> proposals = Matcher::match(in);
    model = std::make_unique<ReviewModel>(
        s, keys, std::vector<DuplicateCheck::Result>(s.lines.size()), in, proposals);
    // The proxy is created after the model it wraps. Members are destroyed in reverse order, so
    // the proxy goes before the model.
    filter = std::make_unique<ReviewFilter>(ReviewModel::Group::NeedsAttention);
    filter->setSourceModel(model.get());
}

void BM_ReviewSwitchFilter(benchmark::State& state)
{
    ReviewSession& r = BenchSession::get<ReviewSession>();
    int group = 0;
    for (auto _ : state) {
        // The group cycles 1, 2, 3, 4, 0, so every iteration changes the filter.
        group = (group + 1) % 5;
        r.filter->setGroup(ReviewModel::Group(group));
        benchmark::DoNotOptimize(r.filter->rowCount());
    }
    // This counts the rows shown for the last group the loop set.
    state.counters["rows_shown"] = r.filter->rowCount();
}
BENCHMARK(BM_ReviewSwitchFilter)->Unit(benchmark::kMillisecond);

void BM_ReviewEnterToNextRow(benchmark::State& state)
{
    ReviewSession& r = BenchSession::get<ReviewSession>();
    // The group is set before the loop so the row count reported afterwards is the rows still in
    // this group.
    r.filter->setGroup(ReviewModel::Group::NeedsAttention);
    int row = r.model->nextNeedingAttention(-1);
    int accepted = 0;
    for (auto _ : state) {
        // A negative row ends the run. Because the iteration count is fixed at 200, running out of
        // rows stops with an error rather than timing nothing.
        if (row < 0) {
            state.SkipWithError("no row left that needs attention");
            break;
        }
        // The row returned here is the one accepted in the next iteration.
        row = r.model->acceptAndNext(row);
        ++accepted;
    }
    state.counters["accepted"] = accepted;
    state.counters["still_needing_attention"] = r.filter->rowCount();
}
BENCHMARK(BM_ReviewEnterToNextRow)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_ReviewTick(benchmark::State& state)
{
    ReviewSession& r = BenchSession::get<ReviewSession>();
    r.filter->setGroup(ReviewModel::Group::Settlements);
    int row = 0;
    for (auto _ : state) {
        // The modulo wraps the counter, so ticking walks the shown rows and starts over.
        const QModelIndex index = r.filter->index(row % r.filter->rowCount(), 0);
        const bool ticked = r.filter->data(index, Qt::CheckStateRole).toInt() == Qt::Checked;
        // Writing the opposite of the state just read means a row alternates between ticked and
        // unticked on successive passes.
        r.filter->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        ++row;
    }
}
BENCHMARK(BM_ReviewTick)->Unit(benchmark::kMillisecond);

bool reviewTargets(const BenchTimes& times)
{
    bool met = true;
    // All three share the 50 ms target. Every result is printed even after one misses, and met
    // stays false once any misses.
    for (const char* name : {"BM_ReviewSwitchFilter", "BM_ReviewEnterToNextRow", "BM_ReviewTick"}) {
        const double ms = times.real(name);
        std::printf("%s: %.3f ms (target < 50)\n", name, ms);
        met = met && ms < 50;
    }
    return met;
}

// No function is passed before the benchmarks, unlike programs that measure memory first.
const BenchProgram program({false, nullptr, reviewTargets});

}  // namespace
