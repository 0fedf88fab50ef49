/*
 * Imports a bank statement file through a three-page dialog over one import session (`session_`).
 * The flow runs run → openFile → readAgain, which calls session_.read with `options_`. It then
 * goes to showFileStep (page 0: file summary, warnings, unreadable lines, questions) or straight
 * to goToAccount (page 1: account picker). Both end in goToReview (page 2), where session_.prepare
 * builds the ReviewModel and a ReviewFilter shows one group of it at a time. `options_` gathers
 * the user's answers and the chosen encoding and is passed to every reread, so a reread repeats
 * all earlier choices. The row actions, buttons and keyboard shortcuts call the model through
 * currentRow. btnAplicarClick hands the reviewed model to ImportApply. User actions run inside
 * `guarded`.
 */
#include "accounts/ui/ImportDialog.h"

#include "accounts/Accounts.h"
#include "accounts/import/Amounts.h"
#include "accounts/import/ReviewFilter.h"
#include "base/Guarded.h"
#include "base/Prompter.h"
#include "storage/DataModule.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The index into this array is the filter button id: 0 is NeedsAttention, 1 Settlements, 2 New, 3
// AlreadyImported and 4 Ignored. The button names in buildReviewPage and the loops over 5 rely on
// this order.
const ReviewModel::Group kGroups[] = {
    ReviewModel::Group::NeedsAttention, ReviewModel::Group::Settlements, ReviewModel::Group::New,
    ReviewModel::Group::AlreadyImported, ReviewModel::Group::Ignored};

// Mouse-selectable so the user can copy warnings and reasons out of the dialog.
QLabel* wrapping(const QString& name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

}  // namespace

// The pages are added in the order file, account, review. That order makes them indexes 0, 1 and 2
// for pages->setCurrentIndex.
ImportDialog::ImportDialog(DataModule& dm, Accounts& accounts, QWidget* parent)
    : QDialog(parent), dm_(dm), accounts_(accounts), session_(dm.IBDatabase)
{
    setObjectName(QStringLiteral("ImportDialog"));
    setWindowTitle(QStringLiteral("Importar extrato"));
    // Set before any read, so every read in this dialog uses the same date.
    options_.today = QDate::currentDate();
    auto* layout = new QVBoxLayout(this);
    pages = new QStackedWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    layout->addWidget(pages);
    buildFilePage();
    buildAccountPage();
    buildReviewPage();
    resize(1200, 640);
}

ImportDialog::~ImportDialog()
{
    // Members such as `filter_` are destroyed before the QWidget base deletes the child table.
    // Detaching the model first keeps the table from holding a pointer to a destroyed filter.
    grdLinhas->setModel(nullptr);
}

void ImportDialog::buildFilePage()
{
    auto* page = new QWidget(pages);
    page->setObjectName(QStringLiteral("pageArquivo"));
    auto* v = new QVBoxLayout(page);
    lblArquivo = wrapping(QStringLiteral("lblArquivo"), page);
    v->addWidget(lblArquivo);
    pnlPerguntas = new QWidget(page);
    pnlPerguntas->setObjectName(QStringLiteral("pnlPerguntas"));
    // The layout is parented to the panel and found again later through pnlPerguntas->layout().
    new QVBoxLayout(pnlPerguntas);
    v->addWidget(pnlPerguntas);
    v->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnContinuar = new QPushButton(QStringLiteral("Continuar"), page);
    btnContinuar->setObjectName(QStringLiteral("btnContinuar"));
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), page);
    buttons->addWidget(btnContinuar);
    buttons->addWidget(cancel);
    v->addLayout(buttons);
    connect(btnContinuar, &QPushButton::clicked, this,
            [this] { guarded([this] { btnContinuarClick(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    pages->addWidget(page);
}

void ImportDialog::buildAccountPage()
{
    auto* page = new QWidget(pages);
    page->setObjectName(QStringLiteral("pageConta"));
    auto* v = new QVBoxLayout(page);
    lblConta = wrapping(QStringLiteral("lblConta"), page);
    v->addWidget(lblConta);
    cbConta = new QComboBox(page);
    cbConta->setObjectName(QStringLiteral("cbConta"));
    v->addWidget(cbConta);
    v->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnConta = new QPushButton(QStringLiteral("Continuar"), page);
    btnConta->setObjectName(QStringLiteral("btnConta"));
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), page);
    buttons->addWidget(btnConta);
    buttons->addWidget(cancel);
    v->addLayout(buttons);
    // The "— escolher —" item carries 0, so "Continuar" does nothing until a real account is
    // chosen.
    connect(btnConta, &QPushButton::clicked, this, [this] {
        guarded([this] {
            const int account = cbConta->currentData().toInt();
            if (account > 0)
                goToReview(account);
        });
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    pages->addWidget(page);
}

void ImportDialog::buildReviewPage()
{
    auto* page = new QWidget(pages);
    page->setObjectName(QStringLiteral("pageConferencia"));
    auto* v = new QVBoxLayout(page);
    lblTitulo = new QLabel(page);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont bold = lblTitulo->font();
    bold.setBold(true);
    lblTitulo->setFont(bold);
    v->addWidget(lblTitulo);
    lblPeriodo = new QLabel(page);
    lblPeriodo->setObjectName(QStringLiteral("lblPeriodo"));
    v->addWidget(lblPeriodo);

    auto* bar = new QHBoxLayout;
    filters_ = new QButtonGroup(page);
    filters_->setExclusive(true);
    static const char* const names[] = {"btnAtencao", "btnQuitacoes", "btnNovos", "btnJaImportadas",
                                        "btnIgnoradas"};
    // Each button's id is its index g, which is also its index in `filterButtons_` and `kGroups`.
    // The group is exclusive, so exactly one button stays checked.
    for (int g = 0; g < 5; ++g) {
        auto* b = new QToolButton(page);
        b->setObjectName(QLatin1String(names[g]));
        b->setCheckable(true);
        // NoFocus keeps the keyboard on the table, where the event filter turns keys into actions.
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        filters_->addButton(b, g);
        filterButtons_ << b;
        bar->addWidget(b);
    }
    connect(filters_, &QButtonGroup::idClicked, this, [this](int g) { showGroup(g); });
    bar->addStretch(1);
    auto* encodingLabel = new QLabel(QStringLiteral("Codificação:"), page);
    bar->addWidget(encodingLabel);
    cbCodificacao = new QComboBox(page);
    cbCodificacao->setObjectName(QStringLiteral("cbCodificacao"));
    cbCodificacao->setFocusPolicy(Qt::ClickFocus);
    cbCodificacao->addItem(QStringLiteral("Automática"), int(TextEncoding::Choice::Automatic));
    cbCodificacao->addItem(QStringLiteral("UTF-8"), int(TextEncoding::Choice::Utf8));
    cbCodificacao->addItem(QStringLiteral("Windows-1252"), int(TextEncoding::Choice::Windows1252));
    cbCodificacao->addItem(QStringLiteral("ISO-8859-1"), int(TextEncoding::Choice::Latin1));
    bar->addWidget(cbCodificacao);
    // Rereads the same file with the new encoding and reopens the review. The account is taken
    // before the reread, so the review reopens on the same account. A failed reread shows the
    // problem and leaves the page as it was.
    connect(cbCodificacao, qOverload<int>(&QComboBox::activated), this, [this] {
        guarded([this] {
            options_.encoding = TextEncoding::Choice(cbCodificacao->currentData().toInt());
            const int account = session_.account();
            if (readAgain())
                goToReview(account);
        });
    });
    v->addLayout(bar);

    grdLinhas = new QTableView(page);
    grdLinhas->setObjectName(QStringLiteral("grdLinhas"));
    grdLinhas->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdLinhas->setSelectionMode(QAbstractItemView::SingleSelection);
    grdLinhas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdLinhas->setTabKeyNavigation(false);
    grdLinhas->verticalHeader()->hide();
    // The row height follows the font: six pixels more than one line of text.
    grdLinhas->verticalHeader()->setDefaultSectionSize(grdLinhas->fontMetrics().height() + 6);
    grdLinhas->horizontalHeader()->setStretchLastSection(true);
    grdLinhas->setWordWrap(false);
    // Routes the table's key presses to eventFilter, which supplies the shortcuts.
    grdLinhas->installEventFilter(this);
    v->addWidget(grdLinhas, 1);

    auto* rowPanel = new QWidget(page);
    rowPanel->setObjectName(QStringLiteral("pnlLinha"));
    auto* rv = new QVBoxLayout(rowPanel);
    rv->setContentsMargins(0, 0, 0, 0);
    lblPorQue = wrapping(QStringLiteral("lblPorQue"), rowPanel);
    rv->addWidget(lblPorQue);
    auto* choices = new QHBoxLayout;
    lblOutras = wrapping(QStringLiteral("lblOutras"), rowPanel);
    choices->addWidget(lblOutras, 1);
    const struct {
        const char* name;
        const char* text;
    } rowButtons[] = {{"btnAceitar", "Aceitar (Enter)"},
                      {"btnOutra1", "[1]"},
                      {"btnOutra2", "[2]"},
                      {"btnOutra3", "[3]"},
                      {"btnNovo", "Novo (N)"},
                      {"btnIgnorar", "Ignorar (I)"}};
    // The button index decides the action: 0 accepts, 1 to 3 choose that numbered alternative, 4
    // makes a new entry and 5 ignores the row.
    for (int i = 0; i < 6; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(rowButtons[i].text), rowPanel);
        b->setObjectName(QLatin1String(rowButtons[i].name));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        choices->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, i] {
            guarded([this, i] {
                if (i == 0)
                    acceptCurrent();
                else if (i <= 3)
                    chooseAlternative(i);
                else if (i == 4)
                    newEntry();
                else
                    ignoreCurrent();
            });
        });
    }
    rv->addLayout(choices);
    auto* who = new QHBoxLayout;
    who->addWidget(new QLabel(QStringLiteral("Fornecedor/Cliente do novo lançamento:"), rowPanel));
    cbFornecedor = new QComboBox(rowPanel);
    cbFornecedor->setObjectName(QStringLiteral("cbFornecedor"));
    cbFornecedor->setFocusPolicy(Qt::ClickFocus);
    cbFornecedor->setMinimumContentsLength(30);
    // A name typed picks the counterparty, Enter confirms it.
    cbFornecedor->setEditable(true);
    cbFornecedor->setInsertPolicy(QComboBox::NoInsert);
    cbFornecedor->completer()->setCompletionMode(QCompleter::PopupCompletion);
    cbFornecedor->completer()->setFilterMode(Qt::MatchContains);
    cbFornecedor->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    who->addWidget(cbFornecedor);
    who->addStretch(1);
    rv->addLayout(who);
    // Item 0 is the placeholder with data 0, and `code > 0` excludes it. When the model takes the
    // counterparty, the labels are refreshed and focus returns to the table so that the shortcuts
    // work again.
    const auto choose = [this](int item) {
        const int row = currentRow();
        const int code = cbFornecedor->itemData(item).toInt();
        if (row >= 0 && code > 0 && session_.review()->setCounterparty(row, code)) {
            refresh();
            grdLinhas->setFocus();
        }
    };
    connect(cbFornecedor, qOverload<int>(&QComboBox::activated), this, choose);
    // Enter on a part of a name takes the first counterparty whose name holds it.
    connect(cbFornecedor->lineEdit(), &QLineEdit::returnPressed, this, [this, choose] {
        const QString typed = cbFornecedor->lineEdit()->text().trimmed();
        if (typed.isEmpty())
            return;
        // The search starts at item 0. A match found only in the placeholder text gives item 0,
        // and nothing is chosen.
        const int item = cbFornecedor->findText(typed, Qt::MatchContains);
        if (item > 0) {
            cbFornecedor->setCurrentIndex(item);
            choose(item);
        }
    });
    v->addWidget(rowPanel);

    lblAtalhos = new QLabel(QStringLiteral("Enter aceitar e ir à próxima · 1–3 outra possibilidade "
                                           "· N novo · I ignorar · Ctrl+Enter aplicar marcadas"),
                            page);
    lblAtalhos->setObjectName(QStringLiteral("lblAtalhos"));
    v->addWidget(lblAtalhos);
    auto* foot = new QHBoxLayout;
    lblResumo = wrapping(QStringLiteral("lblResumo"), page);
    foot->addWidget(lblResumo, 1);
    btnAplicar = new QPushButton(QStringLiteral("Aplicar"), page);
    btnAplicar->setObjectName(QStringLiteral("btnAplicar"));
    btnAplicar->setAutoDefault(false);
    btnAplicar->setFocusPolicy(Qt::NoFocus);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), page);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    btnCancelar->setFocusPolicy(Qt::NoFocus);
    foot->addWidget(btnAplicar);
    foot->addWidget(btnCancelar);
    v->addLayout(foot);
    connect(btnAplicar, &QPushButton::clicked, this,
            [this] { guarded([this] { btnAplicarClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    pages->addWidget(page);
}

// Compares only the last suffix, lower-cased: "EXTRATO.OFX" gives "ofx", and "a.tar.csv" gives
// "csv".
bool ImportDialog::importable(const QString& path)
{
    static const QStringList suffixes = {QStringLiteral("ofx"), QStringLiteral("ofc"),
                                         QStringLiteral("qfx"), QStringLiteral("csv"),
                                         QStringLiteral("txt")};
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

// The path is kept so that readAgain can read the file again after answers or an encoding change.
// The file page appears whenever there is a question, a warning or an unreadable line. Otherwise
// the dialog goes straight to choosing the account.
bool ImportDialog::openFile(const QString& path)
{
    path_ = path;
    if (!readAgain())
        return false;
    const Statement& s = session_.statement();
    if (!session_.questions().empty() || !s.unreadable.empty() || !s.warnings.isEmpty() ||
        !session_.file().warnings.isEmpty()) {
        showFileStep();
        return true;
    }
    return goToAccount();
}

bool ImportDialog::readAgain()
{
    // Busy lasts only for the read, so the problem message appears after it ends.
    const Prompter::Busy busy;
    if (session_.read(path_, options_))
        return true;
    Prompter::instance().message(session_.problem(), MessageKind::Notice);
    return false;
}

void ImportDialog::showFileStep()
{
    const StatementFile& f = session_.file();
    const Statement& s = session_.statement();
    QStringList text;
    // The first line reads as "name (format, encoding)". The lines after it are warnings, then
    // each unreadable line with its raw text cut to 120 characters.
    text << QStringLiteral("%1 (%2, %3)")
                .arg(QFileInfo(path_).fileName(), f.formatName, TextEncoding::name(f.encoding));
    text << f.warnings << s.warnings;
    if (!s.unreadable.empty()) {
        text << s.unreadableHeading();
        for (const Statement::Unreadable& u : s.unreadable)
            text << QStringLiteral("  linha %1: %2 (%3)")
                        .arg(u.number)
                        .arg(u.raw.left(120), u.reason);
    }
    lblArquivo->setText(text.join(QLatin1Char('\n')));
    // The panel is rebuilt on every call. Its layout is not a QWidget, so it survives the
    // deletion.
    qDeleteAll(pnlPerguntas->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    questionBoxes_.clear();
    bool blocked = false;
    int n = 0;
    for (const Statement::Question& q : session_.questions()) {
        auto* label = new QLabel(q.text, pnlPerguntas);
        label->setWordWrap(true);
        pnlPerguntas->layout()->addWidget(label);
        if (!q.samples.isEmpty()) {
            auto* samples = new QLabel(q.samples.join(QLatin1Char('\n')), pnlPerguntas);
            pnlPerguntas->layout()->addWidget(samples);
        }
        auto* box = new QComboBox(pnlPerguntas);
        box->setObjectName(QStringLiteral("cbPergunta%1").arg(++n));
        // A question without choices still gets a hidden box, so `questionBoxes_[i]` always
        // matches question i.
        if (q.choices.isEmpty()) {
            // Columns the reader does not know: this screen cannot map them.
            blocked = q.kind == Statement::Question::Kind::UnknownColumns;
            box->hide();
        }
        // The placeholder sits at index 0, which is why btnContinuarClick subtracts 1 to get the
        // chosen answer.
        box->addItem(QStringLiteral("— escolher —"));
        box->addItems(q.choices);
        pnlPerguntas->layout()->addWidget(box);
        questionBoxes_ << box;
    }
    btnContinuar->setEnabled(!blocked);
    pages->setCurrentIndex(0);
}

void ImportDialog::btnContinuarClick()
{
    // The answers are read before the file is read again: the questions go with it.
    const std::vector<Statement::Question> questions = session_.questions();
    bool again = false;
    QList<QPair<int, bool>> amounts;
    for (size_t i = 0; i < questions.size() && int(i) < questionBoxes_.size(); ++i) {
        const Statement::Question& q = questions[i];
        // -1 means the placeholder is still selected. Answer 0 is the first choice offered.
        const int answer = questionBoxes_[int(i)]->currentIndex() - 1;
        if (q.choices.isEmpty())
            continue;
        if (answer < 0) {
            Prompter::instance().message(QStringLiteral("Responda: ") + q.text,
                                         MessageKind::Notice);
            questionBoxes_[int(i)]->setFocus();
            return;
        }
        switch (q.kind) {
            case Statement::Question::Kind::PositiveDebits:
                options_.debitsAreOutflows = answer == 0;
                again = true;
                break;
            case Statement::Question::Kind::DateOrder:
                // Starts from the profile the reader detected and changes only the date order.
                options_.csv = session_.file().csvProfile;
                options_.csv.dateOrder =
                    answer == 0 ? CsvProfile::DateOrder::DayMonth : CsvProfile::DateOrder::MonthDay;
                again = true;
                break;
            case Statement::Question::Kind::PositiveMeaning:
                // The profile is copied only when none has been taken yet, so a date-order answer
                // from this same pass is kept.
                if (options_.csv.header.isEmpty())
                    options_.csv = session_.file().csvProfile;
                options_.csv.positive =
                    answer == 0 ? CsvProfile::Positive::Inflows : CsvProfile::Positive::Outflows;
                again = true;
                break;
            case Statement::Question::Kind::AmbiguousAmount:
                // Ambiguous amounts are only collected here. They are resolved after any reread,
                // on the session that goes on to review.
                amounts << qMakePair(q.line, answer == 0);
                break;
            default:
                break;
        }
    }
    if (again) {
        // The mapping answered keeps every other answer of the profile.
        if (!options_.csv.header.isEmpty() &&
            options_.csv.dateOrder == CsvProfile::DateOrder::Automatic)
            options_.csv.dateOrder = session_.file().csvProfile.dateOrder;
        // A reread that fails closes the dialog after readAgain has shown the problem.
        if (!readAgain())
            return reject();
        const std::vector<Statement::Question>& left = session_.questions();
        // After the reread, the file page is shown again if anything other than amount or format
        // questions remains. It is also shown if amount questions appeared that this pass did not
        // answer. For example, answering only the date order can reveal ambiguous amounts, and the
        // user sees them before going on.
        const bool onlyAmounts =
            std::all_of(left.begin(), left.end(), [](const Statement::Question& q) {
                return q.kind == Statement::Question::Kind::AmbiguousAmount ||
                       q.kind == Statement::Question::Kind::FormatChanged;
            });
        if (!onlyAmounts || (!left.empty() && amounts.isEmpty() &&
                             std::any_of(left.begin(), left.end(), [](const auto& q) {
                                 return q.kind == Statement::Question::Kind::AmbiguousAmount;
                             }))) {
            showFileStep();
            return;
        }
    }
    for (const auto& a : amounts)
        session_.resolveAmount(a.first, a.second);
    goToAccount();
}

bool ImportDialog::goToAccount()
{
    // A found account skips the account page entirely.
    const StatementAccount::Found found = session_.findAccount();
    if (found.account > 0)
        return goToReview(found.account);
    lblConta->setText(found.message);
    cbConta->clear();
    cbConta->addItem(QStringLiteral("— escolher —"), 0);
    // newName is read as an account code. The account with that code starts selected, and text
    // that is not a number selects none.
    const int preselected = found.newName.toInt();
    for (const Matcher::Account& a : session_.accounts()) {
        cbConta->addItem(a.nome.trimmed(), a.codigo);
        if (a.codigo == preselected)
            cbConta->setCurrentIndex(cbConta->count() - 1);
    }
    pages->setCurrentIndex(1);
    cbConta->setFocus();
    return true;
}

bool ImportDialog::goToReview(int account)
{
    {
        const Prompter::Busy busy;
        // Busy ends with the inner scope, so the problem message appears after it. If prepare
        // fails, the whole dialog closes.
        if (!session_.prepare(account)) {
            Prompter::instance().message(session_.problem(), MessageKind::Notice);
            reject();
            return false;
        }
    }
    ReviewModel* model = session_.review();
    // The view lets go of the old filter before the filter is replaced.
    grdLinhas->setModel(nullptr);
    filter_ = std::make_unique<ReviewFilter>(ReviewModel::Group::NeedsAttention);
    filter_->setSourceModel(model);
    grdLinhas->setModel(filter_.get());
    connect(model, &QAbstractItemModel::dataChanged, this, [this] { refresh(); });
    connect(grdLinhas->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showCurrent(); });
    QHeaderView* h = grdLinhas->horizontalHeader();
    h->resizeSection(ReviewModel::Tick, 28);
    h->resizeSection(ReviewModel::Date, 52);
    h->resizeSection(ReviewModel::Text, 330);
    h->resizeSection(ReviewModel::Amount, 95);
    h->resizeSection(ReviewModel::Proposal, 420);
    cbFornecedor->clear();
    cbFornecedor->addItem(QStringLiteral("— escolher —"), 0);
    std::vector<Matcher::Counterparty> people = session_.input().counterparties;
    // Counterparties are sorted by trimmed name in locale order, so accented names sort as the
    // user expects. Item 0 is the placeholder with data 0.
    std::sort(people.begin(), people.end(), [](const auto& a, const auto& b) {
        return a.nome.trimmed().localeAwareCompare(b.nome.trimmed()) < 0;
    });
    for (const Matcher::Counterparty& c : people)
        cbFornecedor->addItem(c.nome.trimmed(), c.codigo);
    lblTitulo->setText(session_.heading());
    lblPeriodo->setText(session_.periodLine());
    cbCodificacao->setVisible(true);
    // Shows the encoding the file was last read with.
    cbCodificacao->setCurrentIndex(cbCodificacao->findData(int(options_.encoding)));
    pages->setCurrentIndex(2);
    // Opens on "Precisa de atenção" when it is not empty.
    showGroup(model->count(ReviewModel::Group::NeedsAttention) > 0 ? 0 : 1);
    grdLinhas->setFocus();
    return true;
}

void ImportDialog::showGroup(int group)
{
    // Before the first review there is no filter, and clicks do nothing.
    if (!filter_)
        return;
    filter_->setGroup(kGroups[group]);
    filterButtons_[group]->setChecked(true);
    // Selects the first row of the group. An empty group leaves no current row, and showCurrent
    // then clears the row panel.
    if (filter_->rowCount() > 0)
        grdLinhas->setCurrentIndex(filter_->index(0, ReviewModel::Tick));
    refresh();
    showCurrent();
}

void ImportDialog::refresh()
{
    ReviewModel* model = session_.review();
    if (!model)
        return;
    // Each button shows the group name and its current count, refreshed whenever the model's data
    // changes.
    for (int g = 0; g < 5; ++g)
        filterButtons_[g]->setText(QStringLiteral("%1 %2")
                                       .arg(ReviewModel::groupName(kGroups[g]))
                                       .arg(model->count(kGroups[g])));
    QString footer = model->summary();
    const QString balance = session_.balanceLine();
    if (!balance.isEmpty())
        footer += QStringLiteral(" · ") + balance;
    lblResumo->setText(footer);
    showCurrent();
}

// Returns the source-model row under the table's current proxy row, or -1 when there is none.
int ImportDialog::currentRow() const
{
    if (!filter_)
        return -1;
    const QModelIndex i = grdLinhas->currentIndex();
    if (!i.isValid())
        return -1;
    return filter_->mapToSource(i).row();
}

// A source row that the current group filters out is not selected, and the current row stays as it
// was.
void ImportDialog::selectRow(int sourceRow)
{
    if (!filter_ || sourceRow < 0)
        return;
    const QModelIndex i =
        filter_->mapFromSource(session_.review()->index(sourceRow, ReviewModel::Tick));
    if (i.isValid()) {
        grdLinhas->setCurrentIndex(i);
        grdLinhas->scrollTo(i);
    }
}

void ImportDialog::showCurrent()
{
    // With no row, the reason, the alternatives and the counterparty box are cleared or disabled.
    const int row = currentRow();
    ReviewModel* model = session_.review();
    if (row < 0 || !model) {
        lblPorQue->clear();
        lblOutras->clear();
        cbFornecedor->setEnabled(false);
        return;
    }
    const QModelIndex i = model->index(row, 0);
    const QString why = model->data(i, ReviewModel::ReasonsRole).toString();
    lblPorQue->setText(why.isEmpty() ? QStringLiteral("Por que: —") : why);
    const QStringList others = model->data(i, ReviewModel::AlternativesRole).toStringList();
    lblOutras->setText(others.isEmpty() ? QString()
                                        : QStringLiteral("Outras possibilidades: ") +
                                              others.join(QStringLiteral("  ")));
    // Only as many alternative buttons as there are alternatives are enabled. With two
    // alternatives, [1] and [2] are on and [3] is off.
    for (int n = 1; n <= 3; ++n)
        findChild<QPushButton*>(QStringLiteral("btnOutra%1").arg(n))
            ->setEnabled(n <= others.size());
    const ReviewModel::Row& r = model->row(row);
    // The counterparty can be changed only on a row about to become a new entry that is not
    // ignored. An unknown code falls back to the placeholder.
    const bool fresh = r.current.kind == Matcher::Kind::New && !r.ignored;
    cbFornecedor->setEnabled(fresh);
    cbFornecedor->setCurrentIndex(
        fresh ? std::max(0, cbFornecedor->findData(r.current.counterparty)) : 0);
}

void ImportDialog::acceptCurrent()
{
    ReviewModel* model = session_.review();
    const int row = currentRow();
    if (!model || row < 0)
        return;
    // The proxy position is taken before accepting, because accepting may move the row out of the
    // group shown.
    const int proxyRow = grdLinhas->currentIndex().row();
    // The model's next row is used when it is visible in this group. Otherwise the position is
    // worked out by hand below.
    const int next = model->acceptAndNext(row);
    if (next >= 0 && filter_->mapFromSource(model->index(next, 0)).isValid()) {
        selectRow(next);
    } else if (filter_->rowCount() > 0) {
        // The next row of the group shown (the row accepted may have left it).
        const int at =
            filter_->mapFromSource(model->index(row, 0)).isValid() ? proxyRow + 1 : proxyRow;
        grdLinhas->setCurrentIndex(
            filter_->index(std::min(at, filter_->rowCount() - 1), ReviewModel::Tick));
    }
    showCurrent();
}

void ImportDialog::toggleCurrent()
{
    const int row = currentRow();
    // Bound to Space in eventFilter.
    if (row >= 0)
        session_.review()->toggle(row);
}

void ImportDialog::chooseAlternative(int number)
{
    const int row = currentRow();
    // On success the selection is set again on the same source row, which stays selected as long
    // as it is still in the group shown.
    if (row >= 0 && session_.review()->chooseAlternative(row, number))
        selectRow(row);
}

void ImportDialog::newEntry()
{
    const int row = currentRow();
    if (row >= 0 && session_.review()->makeNew(row)) {
        selectRow(row);
        // A new entry with no counterparty yet sends focus to the name box, ready for typing.
        if (session_.review()->row(row).current.counterparty == 0) {
            // What is typed replaces "— escolher —".
            cbFornecedor->setFocus();
            cbFornecedor->lineEdit()->selectAll();
        }
    }
}

void ImportDialog::ignoreCurrent()
{
    const int row = currentRow();
    if (row >= 0 && session_.review()->ignore(row))
        selectRow(row);
}

void ImportDialog::btnAplicarClick()
{
    ReviewModel* model = session_.review();
    if (!model)
        return;
    ImportApply apply(dm_, accounts_.ledger(), accounts_);
    ImportApply::Result result;
    {
        const Prompter::Busy busy;
        // Busy ends before any message box appears.
        result = apply.apply(*model, session_.source(), session_.input());
    }
    // Only a successful apply closes the dialog as accepted.
    if (result.applied) {
        Prompter::instance().message(result.message, MessageKind::Notice);
        accept();
        return;
    }
    Prompter::instance().message(result.message,
                                 result.staleEntries ? MessageKind::Notice : MessageKind::Error);
    // Entries that went stale are shown as a notice, and the dialog returns to "Precisa de
    // atenção" so they can be checked again. Any other failure is an error, and the review stays
    // as it was.
    if (result.staleEntries)
        showGroup(0);
}

bool ImportDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on the table are intercepted. Keys not listed below reach the default
    // handling, so arrow keys still move between rows.
    if (watched == grdLinhas && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        // `handled` becomes false only in the default branch. A listed key is consumed even when
        // its action fails inside `guarded`.
        bool handled = true;
        guarded([&] {
            switch (key->key()) {
                case Qt::Key_Return:
                case Qt::Key_Enter:
                    if (ctrl)
                        btnAplicarClick();
                    else
                        acceptCurrent();
                    break;
                case Qt::Key_Space:
                    toggleCurrent();
                    break;
                case Qt::Key_1:
                case Qt::Key_2:
                case Qt::Key_3:
                    // The key codes for the digits are consecutive, so Key_1 to Key_3 minus Key_0
                    // gives alternatives 1 to 3.
                    chooseAlternative(key->key() - Qt::Key_0);
                    break;
                case Qt::Key_N:
                    newEntry();
                    break;
                case Qt::Key_I:
                    ignoreCurrent();
                    break;
                default:
                    handled = false;
            }
        });
        if (handled)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool ImportDialog::run(DataModule& dm, Accounts& accounts, const QString& path, QWidget* parent)
{
    // The dialog lives on the stack for the length of one import. When openFile fails, it is never
    // shown.
    ImportDialog dialog(dm, accounts, parent);
    if (!dialog.openFile(path))
        return false;
    // True only when the review was applied. Cancelling, or closing after a failed read or
    // prepare, gives false.
    return dialog.exec() == QDialog::Accepted;
}

bool ImportDialog::chooseAndRun(DataModule& dm, Accounts& accounts, QWidget* parent)
{
    // Offers the same suffixes that `importable` accepts, plus any file. A cancelled dialog gives
    // an empty path and returns false.
    const QString path = QFileDialog::getOpenFileName(
        parent, QStringLiteral("Importar extrato"), QString(),
        QStringLiteral("Extratos (*.ofx *.ofc *.qfx *.csv *.txt);;Todos os arquivos (*)"));
    if (path.isEmpty())
        return false;
    return run(dm, accounts, path, parent);
}
