/*
 * Builds the monthly ledger page and keeps it in step with the Ledger object it is given. The
 * constructor lays out a heading with the record navigator, then a vertical splitter with the grid
 * beside the editor panel above a read-only balance summary, and then builds the grid columns, the
 * editor fields and a hidden period strip. After that, Ledger signals drive the view: a reload
 * expands and fits the grid, a balance or month change refreshes the summary or the hidden date
 * pickers, and a refused post sends the focus back to the field to be mended. The header panel's
 * requests come in through public methods that run the ledger calls inside guarded().
 */
#include "ledger/ui/LedgerPage.h"

#include "storage/Columns.h"
#include "ledger/EntryRules.h"
#include "ledger/Ledger.h"
#include "base/Guarded.h"
#include "storage/ui/DataControls.h"
#include "grid/ui/DataGrid.h"
#include "storage/ui/GridBinding.h"
#include "storage/ui/PageHeading.h"
#include "storage/ui/RecordNavigator.h"
#include "storage/DataModule.h"

#include <QDateEdit>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolTip>
#include <QVBoxLayout>

namespace {
// Width of the open editor panel; the collapsed panel and the toggle button itself both take
// kPanelNarrow.
const int kPanelWide = 174;
const int kPanelNarrow = 22;

// Builds a bold label whose text colour is set through the palette's WindowText role. buildEditor
// uses it for the caption of each editor field.
QLabel* blueLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 200));
    l->setPalette(p);
    return l;
}
}  // namespace

LedgerPage::LedgerPage(DataModule& dm, Ledger& ledger, QWidget* parent)
    : QWidget(parent), dm_(dm), ledger_(ledger)
{
    setObjectName(QStringLiteral("cxTabSheet9"));
    QWidget* page = this;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* heading =
        new PageHeading(QStringLiteral("Movimentos Financeiros"), QStringLiteral("DBNavigator1"),
                        QStringLiteral("cxLabel3"), page);
    DBNavigator1 = heading->navigator();
    // The delete question names the row.
    DBNavigator1->setRowNameFields({Titulos::LCK_FORNECEDOR, Titulos::DATA, Titulos::HISTORICO});
    layout->addWidget(heading);

    // The outer splitter stacks the grid-and-panel row over the summary, and the inner splitter
    // puts the grid beside the panel.
    splitter = new QSplitter(Qt::Vertical, page);
    auto* upper = new QSplitter(Qt::Horizontal, splitter);
    cxGrid = new DataGrid(upper);
    cxGrid->setObjectName(QStringLiteral("cxGrid"));
    pnlEdita = new QWidget(upper);
    pnlEdita->setObjectName(QStringLiteral("pnlEdita"));
    upper->addWidget(cxGrid);
    upper->addWidget(pnlEdita);
    upper->setStretchFactor(0, 1);
    // The panel cannot be dragged shut. Its width changes only through cxButton3Click, and
    // fitPanel keeps the split in step with it.
    upper->setCollapsible(1, false);
    // Resizes of the inner splitter reach eventFilter, so the grid can take back any width when
    // the window changes size.
    upper->installEventFilter(this);

    memSaldo = new QPlainTextEdit(splitter);
    memSaldo->setObjectName(QStringLiteral("memSaldo"));
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setFixedPitch(true);
    // If Courier New is missing or is not fixed pitch, the system's fixed font is used instead, so
    // every character of the summary takes the same width.
    if (!QFontInfo(mono).fixedPitch())
        mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    memSaldo->setFont(mono);
    memSaldo->setFrameShape(QFrame::NoFrame);
    memSaldo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memSaldo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memSaldo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memSaldo->setMinimumHeight(60);
    // The summary is the database's: it takes no typed text, and Tab passes it by (a click still
    // selects text to copy).
    memSaldo->setReadOnly(true);
    memSaldo->setFocusPolicy(Qt::ClickFocus);
    memSaldo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    splitter->addWidget(upper);
    splitter->addWidget(memSaldo);
    splitter->setStretchFactor(0, 1);
    // The first sizes are 400 pixels for the grid row and 117 for the summary; the stretch factor
    // gives any extra height to the grid row.
    splitter->setSizes({400, 117});
    layout->addWidget(splitter, 1);

    // Order matters here: buildGrid sets model_, and buildEditor dereferences model_ when it
    // creates its mapper.
    buildGrid();
    buildEditor();
    buildPeriod();
    connect(heading, &PageHeading::printRequested, this, &LedgerPage::printRequested);

    // Each signal refreshes one part of the page: a reload refits the grid, a balance change
    // rewrites the summary, and a month change resets the period pickers.
    connect(&ledger_, &Ledger::reloaded, this, &LedgerPage::afterReload);
    connect(&ledger_, &Ledger::balanceChanged, this, &LedgerPage::showBalance);
    connect(&ledger_, &Ledger::monthChanged, this, &LedgerPage::showMonth);
    // Entries booked by a replication or a dialog bring their own widths.
    connect(&ledger_, &Ledger::booked, cxGrid, &DataGrid::fitSoon);
    // A refused entry stays as typed, with the focus on what is to be mended (once the post that
    // was refused has ended).
    connect(&ledger_, &Ledger::postRefused, this, [this](const QString& field) {
        // The focus move is queued, so it runs only after the refused post has returned. It then
        // checks that the entry is still being edited, because the user may have cancelled in the
        // meantime.
        QMetaObject::invokeMethod(
            this,
            [this, field] {
                if (dm_.IbLancamentos.editing())
                    cxGrid->focusField(field);
            },
            Qt::QueuedConnection);
    });
    // Fills the period pickers with the month the ledger starts on.
    showMonth();
}

void LedgerPage::buildGrid()
{
    DataGrid& g = *cxGrid;
    // The grid, the editor panel and the navigator edit the entries through one model.
    model_ = GridBinding::bind(g, &dm_.IbLancamentos);
    DBNavigator1->setModel(model_);
    // The grid's keys are the navigator's buttons; after "Novo" the typing goes to the new
    // entry's counterparty.
    DBNavigator1->attachGrid(cxGrid);
    const QList<DataGrid::ImageItem> typeImages = {
        {QStringLiteral("Receber"), QStringLiteral("R"),
         QIcon(QStringLiteral(":/icons/tipo_receber.svg"))},
        {QStringLiteral("Pagar"), QStringLiteral("P"),
         QIcon(QStringLiteral(":/icons/tipo_pagar.svg"))},
        {QStringLiteral("Emprestimo"), QStringLiteral("E"),
         QIcon(QStringLiteral(":/icons/tipo_emprestimo.svg"))},
    };
    // The TIPO column shows each type through the image items above.
    g.addColumn(Titulos::TIPO, QString()).setImageCombo(typeImages, false);
    g.addColumn(Titulos::LCK_TIPO, QStringLiteral("Tipo"));
    // The settled flag is stored as "S" or "N" and shown as a check box, on a background the hook
    // paints black.
    g.addColumn(Titulos::EFETIVADO, QStringLiteral("Efet"))
        .setCheckBox(QStringLiteral("S"), QStringLiteral("N"))
        .setColorHook([](int, int, QColor& background, QColor&) { background = Qt::black; });
    g.addColumn(Titulos::LCK_FORNECEDOR, QStringLiteral("Fornecedor/Cliente"));
    g.addColumn(Titulos::DATA, QStringLiteral("Data"));
    // Tab passes the amount column the entry's type does not use.
    auto tipoOf = [this](int row) {
        const int column = model_->columnOf(Titulos::TIPO);
        return model_->index(row, column).data(Qt::EditRole).toString();
    };
    // Each amount column gets its own background. The tab-stop predicates ask EntryRules, row by
    // row, whether the row's type uses that amount.
    g.addColumn(Titulos::VALOR_PAGO, QStringLiteral("A Pagar"))
        .setColorHook([](int, int, QColor& background, QColor& text) {
            background = QToolTip::palette().color(QPalette::ToolTipBase);
            text = Qt::black;
        })
        .setTabStop([tipoOf](int row) { return EntryRules::takesPayAmount(tipoOf(row)); });
    g.addColumn(Titulos::VALOR_RECEBIDO, QStringLiteral("A Receber"))
        .setColorHook([](int, int, QColor& background, QColor& text) {
            background = QColor(166, 202, 240);
            text = Qt::black;
        })
        .setTabStop([tipoOf](int row) { return EntryRules::takesReceiveAmount(tipoOf(row)); });
    g.addColumn(Titulos::VALOR_INTEGRALIZADO, QStringLiteral("Liquidado"))
        .setColorHook([](int, int, QColor& background, QColor& text) {
            background = QColor(255, 234, 204);
            text = Qt::black;
        });
    g.addColumn(Titulos::HISTORICO, QStringLiteral("Histórico"));
    g.addColumn(Titulos::LCK_BANCO, QStringLiteral("Banco"));
    // Rows are grouped by the type's caption. The three amounts are totalled both on each group
    // row and in each group's footer, and the grid-wide footer stays hidden.
    g.setGroupColumn(Titulos::LCK_TIPO);
    g.setSummaries(DataGrid::Placement::GroupRow,
                   {Titulos::VALOR_RECEBIDO, Titulos::VALOR_INTEGRALIZADO, Titulos::VALOR_PAGO});
    g.setSummaries(DataGrid::Placement::GroupFooter,
                   {Titulos::VALOR_PAGO, Titulos::VALOR_RECEBIDO, Titulos::VALOR_INTEGRALIZADO});
    g.setGroupFootersVisible(true);
    g.setFooterVisible(false);
    g.setGroupByAreaVisible(false);
    g.setRowHeight(22);
    g.setRowIndicatorVisible(true);
    // The history gives way first, so that every column, "Banco" included, stays in sight.
    g.setStretchColumn(Titulos::HISTORICO);
}

void LedgerPage::buildEditor()
{
    // The white background shows only because autoFillBackground is switched on.
    pnlEdita->setAutoFillBackground(true);
    QPalette p = pnlEdita->palette();
    p.setColor(QPalette::Window, Qt::white);
    pnlEdita->setPalette(p);
    pnlEdita->setFixedWidth(kPanelWide);
    auto* v = new QVBoxLayout(pnlEdita);
    v->setContentsMargins(0, 2, 0, 2);
    cxButton3 = new QPushButton(QStringLiteral("-->"), pnlEdita);
    cxButton3->setObjectName(QStringLiteral("cxButton3"));
    cxButton3->setFixedWidth(kPanelNarrow);
    QFont small = cxButton3->font();
    // Two points smaller, but never below 6. For example, 9 becomes 7, and 7 becomes 6 because
    // max(6, 5) is 6.
    small.setPointSize(std::max(6, small.pointSize() - 2));
    cxButton3->setFont(small);
    connect(cxButton3, &QPushButton::clicked, this, &LedgerPage::cxButton3Click);
    v->addWidget(cxButton3, 0, Qt::AlignLeft);

    // The object name lets cxButton3Click find this container with findChild and hide it.
    auto* fields = new QWidget(pnlEdita);
    fields->setObjectName(QStringLiteral("pnlEditaCampos"));
    auto* f = new QVBoxLayout(fields);
    f->setContentsMargins(0, 0, 0, 0);
    // The panel shows the grid's current row, every field a column of the grid.
    auto* mapper = new CurrentRowMapper(*model_, pnlEdita);
    tipoEdit = new DbLookupCombo(*mapper, Titulos::LCK_TIPO, fields);
    fornecedorEdit = new DbLookupCombo(*mapper, Titulos::LCK_FORNECEDOR, fields);
    dataEdit = new DbEdit(*mapper, Titulos::DATA, fields);
    pagoEdit = new DbEdit(*mapper, Titulos::VALOR_PAGO, fields);
    recebidoEdit = new DbEdit(*mapper, Titulos::VALOR_RECEBIDO, fields);
    liquidadoEdit = new DbEdit(*mapper, Titulos::VALOR_INTEGRALIZADO, fields);
    historicoEdit = new DbMemo(*mapper, Titulos::HISTORICO, fields);
    const std::pair<QString, QWidget*> rows[] = {
        {QStringLiteral("Tipo"), tipoEdit},
        {QStringLiteral("Fornecedor"), fornecedorEdit},
        {QStringLiteral("Data a Pagar ou Receber"), dataEdit},
        {QStringLiteral("Valor a Pagar"), pagoEdit},
        {QStringLiteral("Valor a Receber"), recebidoEdit},
        {QStringLiteral("Liquidado ( Já pago ou Recebido)"), liquidadoEdit},
        {QStringLiteral("Histórico ( Tira dúvidas)"), historicoEdit},
    };
    // Each caption goes directly above the control it names, and the captions wrap to fit the
    // narrow panel.
    for (const auto& [caption, control] : rows) {
        auto* label = blueLabel(caption, fields);
        label->setWordWrap(true);
        f->addWidget(label);
        f->addWidget(control);
    }
    // Each control goes by the name of the field it edits.
    const std::pair<QWidget*, QString> named[] = {
        {tipoEdit, Titulos::LCK_TIPO},
        {fornecedorEdit, Titulos::LCK_FORNECEDOR},
        {dataEdit, Titulos::DATA},
        {pagoEdit, Titulos::VALOR_PAGO},
        {recebidoEdit, Titulos::VALOR_RECEBIDO},
        {liquidadoEdit, Titulos::VALOR_INTEGRALIZADO},
        {historicoEdit, Titulos::HISTORICO},
    };
    for (const auto& [control, field] : named)
        control->setObjectName(field);
    for (DbEdit* e : {pagoEdit, recebidoEdit, liquidadoEdit})
        e->setAlignment(Qt::AlignRight);
    // The history memo takes any spare height in the panel.
    f->setStretchFactor(historicoEdit, 1);
    v->addWidget(fields, 1);
}

// The button's text holds the panel's state: "<--" means collapsed, so a click widens the panel
// and shows the fields; otherwise it narrows the panel to the button and hides them.
void LedgerPage::cxButton3Click()
{
    // Finds the container by the name buildEditor gave it.
    QWidget* fields = pnlEdita->findChild<QWidget*>(QStringLiteral("pnlEditaCampos"));
    if (cxButton3->text() == QLatin1String("<--")) {
        pnlEdita->setFixedWidth(kPanelWide);
        cxButton3->setText(QStringLiteral("-->"));
        fields->show();
    } else {
        // The narrow panel shows only the button.
        pnlEdita->setFixedWidth(kPanelNarrow);
        cxButton3->setText(QStringLiteral("<--"));
        fields->hide();
    }
    // The grid takes the width the panel gives up (and gives it back).
    fitPanel();
}

// Gives the grid the inner splitter's width less the handle and the panel. For example, with a
// width of 900, a handle of 5 and a panel of 174, the sizes are {721, 174}. If the panel is wider
// than the space, the grid gets 0.
void LedgerPage::fitPanel()
{
    if (auto* upper = qobject_cast<QSplitter*>(pnlEdita->parentWidget())) {
        const int total = upper->width() - upper->handleWidth();
        // maximumWidth is the panel's width as set by setFixedWidth.
        const int panel = pnlEdita->maximumWidth();
        // The sizes are set only when they differ, so a resize does not repeat a split that is
        // already in place.
        if (upper->sizes() != QList<int>{std::max(0, total - panel), panel})
            upper->setSizes({std::max(0, total - panel), panel});
    }
}

bool LedgerPage::eventFilter(QObject* watched, QEvent* event)
{
    // Reacts only to resizes of the inner splitter and does not consume the event.
    if (event->type() == QEvent::Resize && watched == pnlEdita->parentWidget())
        fitPanel();
    return QWidget::eventFilter(watched, event);
}

void LedgerPage::afterReload()
{
    // Expands every group first, so that bestFit measures the rows that are visible.
    cxGrid->expandAll();
    cxGrid->bestFit();
}

void LedgerPage::buildPeriod()
{
    // Parented to the page but never added to its layout, so it stays hidden; it holds only the
    // period pickers and the apply button.
    cxTabSheet18 = new QWidget(this);
    cxTabSheet18->setObjectName(QStringLiteral("cxTabSheet18"));
    cxTabSheet18->hide();
    auto* period = new QHBoxLayout(cxTabSheet18);
    dtINI = new QDateEdit(cxTabSheet18);
    dtINI->setObjectName(QStringLiteral("dtINI"));
    dtfim = new QDateEdit(cxTabSheet18);
    dtfim->setObjectName(QStringLiteral("dtfim"));
    for (QDateEdit* d : {dtINI, dtfim}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    btnAplicar = new QPushButton(QStringLiteral("Aplicar Filtro"), cxTabSheet18);
    btnAplicar->setObjectName(QStringLiteral("btnAplicar"));
    period->addWidget(dtINI);
    period->addWidget(dtfim);
    period->addWidget(btnAplicar);
    connect(btnAplicar, &QPushButton::clicked, this, &LedgerPage::btnAplicarClick);
}

void LedgerPage::btnAplicarClick()
{
    // The reload runs inside guarded().
    guarded([this] { ledger_.reload(); });
}

void LedgerPage::applyFilter(const LedgerFilter& filter)
{
    // The filter must be stored on the ledger before the reload that uses it.
    ledger_.filter() = filter;
    btnAplicarClick();
}

void LedgerPage::stepMonth(int months)
{
    guarded([this, months] { ledger_.stepMonth(months); });
}

void LedgerPage::settleAll()
{
    guarded([this] { ledger_.settleAll(); });
}

void LedgerPage::showGroupByArea(bool on)
{
    cxGrid->setGroupByAreaVisible(on);
}

void LedgerPage::showEntry(const QDate& due, int code, bool settle)
{
    // shown stays false unless ledger_.showEntry returns true.
    bool shown = false;
    guarded([&] { shown = ledger_.showEntry(due, code); });
    // Without a shown entry, or when settling is not asked for, nothing beyond showing the entry
    // happens.
    if (!shown || !settle)
        return;
    // A collapsed panel is opened first, because the settled amount's field is hidden while the
    // panel is narrow.
    if (cxButton3->text() == QLatin1String("<--"))
        cxButton3Click();
    // Selecting the whole value lets the user type the settled amount straight over it.
    liquidadoEdit->setFocus(Qt::OtherFocusReason);
    liquidadoEdit->selectAll();
}

void LedgerPage::translateNavigator()
{
    TraduzirNavegador(DBNavigator1);
}

void LedgerPage::showMonth()
{
    // The pickers take the selected month's first and last days.
    const SelectedMonth& m = ledger_.month();
    dtINI->setDate(m.first());
    dtfim->setDate(m.last());
}

void LedgerPage::showBalance()
{
    // Each line of the ledger's balance becomes one line of the summary, replacing the text that
    // was there.
    memSaldo->setPlainText(ledger_.balance().join(QLatin1Char('\n')));
}
