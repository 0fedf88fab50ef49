/*
 * Shows the balance forecast for a chosen account and horizon: a headline, the chart with notes
 * beside it, and a grid of forecast events, plus Excel export and print titles. pageShown and
 * entriesChanged drive reading. load asks ForecastData to read the database, and its loaded,
 * failed and overdueLoaded signals update the page. Once data is held, any change of account,
 * horizon or checkbox recomputes from it through compute and showResult without reading again, and
 * the choices are stored with ForecastSettings. Expanding an overdue row takes two steps:
 * rowActivated requests the account's overdue entries, and overdueLoaded places them under the
 * rows that asked.
 */
#include "reports/ui/ForecastPage.h"

#include "base/IniFile.h"
#include "base/ui/LinkLabel.h"
#include "grid/GroupingModel.h"
#include "grid/ui/DataGrid.h"
#include "reports/ExportarExcel.h"
#include "reports/ForecastData.h"
#include "reports/ForecastEventsModel.h"
#include "reports/ForecastSettings.h"
#include "reports/ForecastWorkbook.h"
#include "reports/ui/ForecastChart.h"
#include "reports/ui/GridReportLink.h"
#include "storage/DataModule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using Kind = ForecastEvent::Kind;
using Column = ForecastEventsModel::Column;

// Text colours for negative amounts and failures, a positive headline, overdue events, and grid
// rows that have no event.
const QColor kNegative(0xc0, 0x00, 0x00);
const QColor kPositive(0x1e, 0x7e, 0x34);
const QColor kOverdue(0xa0, 0x50, 0x00);
const QColor kListed(0x60, 0x60, 0x60);

// Sets the label's text colour through its palette.
void colour(QLabel* label, const QColor& color)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

}  // namespace

ForecastPage::ForecastPage(DataModule& dm, QWidget* parent)
    : QWidget(parent),
      dm_(dm),
      data_(new ForecastData(this)),
      model_(new ForecastEventsModel(this)),
      options_(ForecastSettings::load()),
      reread_(new QTimer(this))
{
    // Each entriesChanged restarts this single-shot timer, so a burst of changes leads to one load
    // after kRereadDelayMs, and only if the page is still visible by then.
    reread_->setSingleShot(true);
    reread_->setInterval(kRereadDelayMs);
    connect(reread_, &QTimer::timeout, this, [this] {
        if (isVisible())
            load();
    });
    setObjectName(QStringLiteral("forecastPage"));
    // The layout must exist before buildControls and buildBody, which fetch it through
    // this->layout().
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 4, 6, 4);
    column->setSpacing(4);
    buildControls();
    buildBody();

    connect(data_, &ForecastData::loaded, this, &ForecastPage::loaded);
    connect(data_, &ForecastData::failed, this, &ForecastPage::failed);
    connect(data_, &ForecastData::overdueLoaded, this, &ForecastPage::overdueLoaded);
}

ForecastPage::~ForecastPage() = default;

void ForecastPage::buildControls()
{
    auto* layout = static_cast<QVBoxLayout*>(this->layout());

    title_ = new QLabel(QStringLiteral("Saldo previsto"), this);
    title_->setObjectName(QStringLiteral("title"));
    QFont tf = title_->font();
    tf.setBold(true);
    tf.setPointSize(tf.pointSize() + 4);
    title_->setFont(tf);
    excel_ = new LinkLabel(QStringLiteral("Excel"), this);
    excel_->setObjectName(QStringLiteral("excel"));
    excel_->setToolTip(QStringLiteral("Grava a previsão numa planilha"));
    print_ = new LinkLabel(QStringLiteral("Imprimir"), this);
    print_->setObjectName(QStringLiteral("print"));
    print_->setToolTip(
        QStringLiteral("Abre o Gerenciador de impressão com base nos dados na tela"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);
    connect(excel_, &LinkLabel::clicked, this, &ForecastPage::exportRequested);
    connect(print_, &LinkLabel::clicked, this, &ForecastPage::printRequested);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(title_);
    titleRow->addSpacing(20);
    titleRow->addWidget(excel_);
    titleRow->addSpacing(12);
    titleRow->addWidget(print_);
    titleRow->addSpacing(20);
    titleRow->addWidget(status_, 1);
    layout->addLayout(titleRow);

    account_ = new QComboBox(this);
    account_->setObjectName(QStringLiteral("account"));
    account_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    account_->setMinimumContentsLength(16);
    // Holds only "Todas", code 0, until fillAccounts adds the accounts read from the data.
    account_->addItem(QStringLiteral("Todas"), 0);
    horizon_ = new QComboBox(this);
    horizon_->setObjectName(QStringLiteral("horizon"));
    for (int days : {30, 60, 90, 180})
        horizon_->addItem(QStringLiteral("%1 dias").arg(days), days);
    // A stored horizon that is not among the four offered falls back to the first, 30 days.
    horizon_->setCurrentIndex(std::max(horizon_->findData(options_.horizon), 0));
    includeStandard_ =
        new QCheckBox(QStringLiteral("Incluir lançamentos padrão ainda não gerados"), this);
    includeStandard_->setObjectName(QStringLiteral("includeStandard"));
    includeStandard_->setChecked(options_.includeStandard);
    includeOverdue_ = new QCheckBox(QStringLiteral("Incluir títulos vencidos em aberto"), this);
    includeOverdue_->setObjectName(QStringLiteral("includeOverdue"));
    includeOverdue_->setChecked(options_.includeOverdue);

    auto* controls = new QHBoxLayout;
    auto* accountCaption = new QLabel(QStringLiteral("Conta"), this);
    accountCaption->setBuddy(account_);
    auto* horizonCaption = new QLabel(QStringLiteral("Horizonte"), this);
    horizonCaption->setBuddy(horizon_);
    controls->addWidget(accountCaption);
    controls->addWidget(account_);
    controls->addSpacing(16);
    controls->addWidget(horizonCaption);
    controls->addWidget(horizon_);
    controls->addSpacing(16);
    controls->addWidget(includeStandard_);
    controls->addSpacing(12);
    controls->addWidget(includeOverdue_);
    controls->addStretch(1);
    layout->addLayout(controls);

    // Connected only after the initial values are set, so building the controls never calls
    // choiceChanged.
    connect(horizon_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ForecastPage::choiceChanged);
    connect(account_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ForecastPage::choiceChanged);
    for (QCheckBox* box : {includeStandard_, includeOverdue_})
        connect(box, &QCheckBox::toggled, this, &ForecastPage::choiceChanged);
}

void ForecastPage::buildBody()
{
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    headline_ = new QLabel(this);
    headline_->setObjectName(QStringLiteral("headline"));
    headline_->setWordWrap(true);
    headline_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont hf = headline_->font();
    hf.setBold(true);
    hf.setPointSize(hf.pointSize() + 1);
    headline_->setFont(hf);
    layout->addWidget(headline_);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("split"));
    split->setChildrenCollapsible(false);
    chart_ = new ForecastChart;
    chart_->setObjectName(QStringLiteral("chart"));
    chart_->setMinimumHeight(160);

    grid_ = new DataGrid;
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setSourceModel(model_);
    grid_->addColumn(ForecastEventsModel::fieldName(Column::Date), QStringLiteral("Data"));
    grid_
        ->addColumn(ForecastEventsModel::fieldName(Column::Description),
                    QStringLiteral("Descrição"))
        .setColorHook([this](int row, int, QColor&, QColor& text) {
            // Rows with no event are greyed, and overdue payables and receivables get their own
            // colour.
            const ForecastEvent* e = model_->eventAt(row);
            if (!e)
                text = kListed;
            else if (e->kind == Kind::OverduePay || e->kind == Kind::OverdueReceive)
                text = kOverdue;
        });
    grid_->addColumn(ForecastEventsModel::fieldName(Column::Account), QStringLiteral("Conta"));
    grid_->addColumn(ForecastEventsModel::fieldName(Column::In), QStringLiteral("Entrada"));
    grid_->addColumn(ForecastEventsModel::fieldName(Column::Out), QStringLiteral("Saída"))
        .setColorHook([](int, int, QColor&, QColor& text) { text = kNegative; });
    grid_
        ->addColumn(ForecastEventsModel::fieldName(Column::Balance),
                    QStringLiteral("Saldo previsto"))
        .setColorHook([this](int row, int column, QColor&, QColor& text) {
            // The sign comes from the number stored under Qt::UserRole, not from the displayed
            // text.
            if (model_->index(row, column).data(Qt::UserRole).toLongLong() < 0)
                text = kNegative;
        });
    grid_->setReadOnly(true);
    grid_->setRowSelectOnly(true);
    grid_->setGroupByAreaVisible(false);
    grid_->setRowIndicatorVisible(false);
    grid_->setStretchColumn(ForecastEventsModel::fieldName(Column::Description));
    // Activation expands or collapses an overdue row; see rowActivated.
    connect(grid_->view(), &QAbstractItemView::activated, this, &ForecastPage::rowActivated);

    // The notes beside the chart, scrolled when there are many.
    auto* top = new QSplitter(Qt::Horizontal, split);
    top->setObjectName(QStringLiteral("chartAndNotes"));
    top->setChildrenCollapsible(false);
    notesArea_ = new QScrollArea(top);
    notesArea_->setObjectName(QStringLiteral("notesArea"));
    notesArea_->setWidgetResizable(true);
    notesArea_->setFrameShape(QFrame::NoFrame);
    notesArea_->setMinimumWidth(220);
    notes_ = new QLabel(notesArea_);
    notes_->setObjectName(QStringLiteral("notes"));
    notes_->setWordWrap(true);
    notes_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    notes_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    notes_->setContentsMargins(4, 4, 4, 4);
    colour(notes_, QColor(0x40, 0x40, 0x40));
    notesArea_->setWidget(notes_);
    // Hidden until showResult has notes to show.
    notesArea_->hide();
    top->addWidget(chart_);
    top->addWidget(notesArea_);
    top->setStretchFactor(0, 3);
    top->setStretchFactor(1, 2);
    top->setSizes({600, 400});

    split->addWidget(top);
    split->addWidget(grid_);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setSizes({300, 200});
    layout->addWidget(split, 1);
}

// --- reading ------------------------------------------------------------------------------------

void ForecastPage::pageShown()
{
    // Any pending reread is dropped because the page loads right away.
    reread_->stop();
    load();
}

void ForecastPage::entriesChanged()
{
    // Changes made while the page is hidden are not queued; pageShown loads afresh when it
    // appears.
    if (isVisible())
        reread_->start();
}

void ForecastPage::closeConnection()
{
    // Stops any pending reread so nothing loads after the connection closes.
    reread_->stop();
    data_->close();
    status_->clear();
}

void ForecastPage::load()
{
    // Without an open database nothing is read and the status stays as it was.
    if (!dm_.IBDatabase.isOpen())
        return;
    data_->load(dm_.IBDatabase.databaseName(), today());
    colour(status_, QColor(0x40, 0x40, 0x40));
    status_->setText(QStringLiteral("Calculando…"));
}

void ForecastPage::loaded()
{
    // While data_ still reports loading, this signal is ignored and the page waits for a later
    // one.
    if (data_->loading())
        return;
    status_->clear();
    setGreyed(false);
    // Accounts are filled first, so a chosen account that no longer exists is dropped from the
    // options before compute uses them.
    fillAccounts();
    compute();
}

void ForecastPage::failed(const QString& message)
{
    colour(status_, kNegative);
    status_->setText(message);
    // Without a forecast to keep, the message alone is shown.
    if (data_->hasData())
        setGreyed(true);
    else
        showResult(ForecastResult());
}

void ForecastPage::setGreyed(bool greyed)
{
    // Calls with the current state leave the effects untouched.
    if (greyed == greyed_)
        return;
    greyed_ = greyed;
    for (QWidget* w : std::initializer_list<QWidget*>{headline_, chart_, grid_, notesArea_}) {
        if (greyed) {
            auto* effect = new QGraphicsOpacityEffect(w);
            effect->setOpacity(0.4);
            w->setGraphicsEffect(effect);
        } else {
            // Qt deletes a widget's previous effect when a new one is set, so this also removes
            // the opacity effect.
            w->setGraphicsEffect(nullptr);
        }
    }
}

// --- choices -------------------------------------------------------------------------------------

void ForecastPage::fillAccounts()
{
    // Computed for every account only to learn the full account list; options_ keeps its own
    // account.
    ForecastOptions every = options_;
    every.account.reset();
    const ForecastResult all = data_->compute(every);
    // Blocked so that clearing and refilling the combo never reaches choiceChanged with a
    // half-built list.
    const QSignalBlocker block(account_);
    account_->clear();
    account_->addItem(QStringLiteral("Todas"), 0);
    for (const ForecastAccount& a : all.accounts)
        account_->addItem(a.name, a.code);
    // With no stored account the choice is 0, "Todas". A stored account missing from the list
    // gives -1, which selects "Todas" and clears the option.
    const int chosen = options_.account ? account_->findData(*options_.account) : 0;
    account_->setCurrentIndex(std::max(chosen, 0));
    if (chosen < 0)
        options_.account.reset();
}

void ForecastPage::choiceChanged()
{
    ForecastOptions o;
    // "Todas" carries code 0, which leaves the account unset.
    const int code = account_->currentData().toInt();
    if (code > 0)
        o.account = code;
    o.horizon = horizon_->currentData().toInt();
    o.includeStandard = includeStandard_->isChecked();
    o.includeOverdue = includeOverdue_->isChecked();
    // When the widgets match the current options, nothing is stored or recomputed.
    const bool same = o.account == options_.account && o.horizon == options_.horizon &&
                      o.includeStandard == options_.includeStandard &&
                      o.includeOverdue == options_.includeOverdue;
    if (same)
        return;
    options_ = o;
    try {
        ForecastSettings::store(options_);
    } catch (const IniWriteError&) {
        // The settings file cannot be written: the choice holds until the program ends.
    }
    compute();
}

void ForecastPage::compute()
{
    // Before the first successful load there is nothing to compute from, so the choice waits for
    // loaded.
    if (data_->hasData())
        showResult(data_->compute(options_));
}

// --- showing
// ---------------------------------------------------------------------------------------

const ForecastResult& ForecastPage::result() const
{
    return model_->result();
}

QString ForecastPage::shownName() const
{
    return account_->currentText();
}

void ForecastPage::showResult(const ForecastResult& r)
{
    model_->setResult(r);
    // Pending expansions refer to rows of the result just replaced.
    expanding_.clear();
    const bool failed = !r.error.isEmpty();
    if (failed || r.nothing)
        chart_->clearForecast();
    else
        chart_->showForecast(r, shownName());

    // The headline turns red on an error or when any day ends below zero, and green otherwise.
    const bool negative =
        failed || std::any_of(r.daily.begin(), r.daily.end(), [](qint64 v) { return v < 0; });
    colour(headline_, negative ? kNegative : kPositive);
    headline_->setText(failed ? r.error : r.headline);

    QStringList notes;
    // Each note becomes a bulleted line; with no notes the area is hidden.
    for (const QString& n : r.notes)
        notes << QStringLiteral("• ") + n;
    notes_->setText(notes.join(QLatin1Char('\n')));
    notesArea_->setVisible(!notes.isEmpty());
    titleReport();
}

void ForecastPage::rowActivated(const QModelIndex& index)
{
    // Grid rows may differ from model rows, so the model's row comes from SourceRowRole.
    const int row = index.data(GroupingModel::SourceRowRole).toInt();
    if (!model_->expandable(row))
        return;
    // Activating an expanded row again collapses it.
    if (model_->expanded(row)) {
        model_->collapse(row);
        return;
    }
    const ForecastEvent* e = model_->eventAt(row);
    // The (account, kind) pair marks the rows waiting for entries; the entries arrive later
    // through overdueLoaded.
    expanding_.insert({e->account, int(e->kind)});
    data_->loadOverdue(e->account);
}

void ForecastPage::overdueLoaded(int account)
{
    const std::vector<EntryRow> entries = data_->overdueEntries(account);
    for (int row = 0; row < model_->rowCount(); ++row) {
        const ForecastEvent* e = model_->eventAt(row);
        // erase returns how many pairs it removed, so only rows whose pair was pending can expand.
        // The first matching row uses up its pair, and rows already expanded stay as they are.
        if (e && e->account == account && expanding_.erase({account, int(e->kind)}) &&
            !model_->expanded(row))
            model_->expand(row, entries, data_->input().counterparties);
    }
}

// --- export and printing -----------------------------------------------------------------------

void ForecastPage::exportTo(const std::function<QString()>& chooseFile)
{
    // The workbook is written from the model's current result.
    exportWorkbook([this](WorkbookWriter& book) { ForecastWorkbook::write(*model_, book); },
                   chooseFile);
}

void ForecastPage::setReportLink(GridReportLink* link)
{
    link_ = link;
    // Titles the report right away from the result currently shown.
    titleReport();
}

void ForecastPage::titleReport()
{
    if (!link_)
        return;
    const ForecastResult& r = model_->result();
    const QString left = QStringLiteral("Saldo previsto — %1 — %2 dias")
                             .arg(shownName())
                             .arg(r.horizon > 0 ? r.horizon : options_.horizon);
    link_->setTitles(left, r.error.isEmpty() ? r.headline : r.error);
}
