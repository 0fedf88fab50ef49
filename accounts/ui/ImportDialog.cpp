#include "accounts/ui/ImportDialog.h"

#include "accounts/Accounts.h"
#include "accounts/import/Amounts.h"
#include "accounts/import/CounterpartyName.h"
#include "accounts/import/CsvReader.h"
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
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const ReviewModel::Group kGroups[] = {
    ReviewModel::Group::NeedsAttention, ReviewModel::Group::Settlements, ReviewModel::Group::New,
    ReviewModel::Group::AlreadyImported, ReviewModel::Group::Ignored};

QLabel* wrapping(const QString& name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

}  // namespace

ImportDialog::ImportDialog(DataModule& dm, Accounts& accounts, QWidget* parent)
    : QDialog(parent), dm_(dm), accounts_(accounts), session_(dm.IBDatabase)
{
    setObjectName(QStringLiteral("ImportDialog"));
    setWindowTitle(QStringLiteral("Importar extrato"));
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
    // "Criar conta 'Itaú 56789-0'…": an account the bank's ids name and the user has not got.
    // Never the default button: Enter on the list goes on with the account chosen.
    auto* create = new QHBoxLayout;
    btnCriarConta = new QPushButton(page);
    btnCriarConta->setObjectName(QStringLiteral("btnCriarConta"));
    btnCriarConta->setAutoDefault(false);
    create->addWidget(btnCriarConta);
    create->addStretch(1);
    v->addLayout(create);
    v->addStretch(1);
    connect(btnCriarConta, &QPushButton::clicked, this,
            [this] { guarded([this] { createAccount(); }); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnConta = new QPushButton(QStringLiteral("Continuar"), page);
    btnConta->setObjectName(QStringLiteral("btnConta"));
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), page);
    buttons->addWidget(btnConta);
    buttons->addWidget(cancel);
    v->addLayout(buttons);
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
    for (int g = 0; g < 5; ++g) {
        auto* b = new QToolButton(page);
        b->setObjectName(QLatin1String(names[g]));
        b->setCheckable(true);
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
    grdLinhas->verticalHeader()->setDefaultSectionSize(grdLinhas->fontMetrics().height() + 6);
    grdLinhas->horizontalHeader()->setStretchLastSection(true);
    grdLinhas->setWordWrap(false);
    grdLinhas->installEventFilter(this);
    // The row menu: the same choices as the keys and the row panel's buttons.
    grdLinhas->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdLinhas, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { guarded([this, pos] { showRowMenu(pos); }); });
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
    // A bill paid with interest or in part settled at the amount paid.
    btnValorPago = new QPushButton(rowPanel);
    btnValorPago->setObjectName(QStringLiteral("btnValorPago"));
    btnValorPago->setFocusPolicy(Qt::NoFocus);
    btnValorPago->setAutoDefault(false);
    btnValorPago->setCheckable(true);
    btnValorPago->hide();
    connect(btnValorPago, &QPushButton::clicked, this,
            [this] { guarded([this] { toggleAtPaidAmount(); }); });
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
    btnCadastrar = new QPushButton(rowPanel);
    btnCadastrar->setObjectName(QStringLiteral("btnCadastrar"));
    btnCadastrar->setFocusPolicy(Qt::NoFocus);
    btnCadastrar->setAutoDefault(false);
    who->addWidget(btnCadastrar);
    connect(btnCadastrar, &QPushButton::clicked, this,
            [this] { guarded([this] { registerCounterparty(); }); });
    // The caption follows the name typed.
    connect(cbFornecedor->lineEdit(), &QLineEdit::textEdited, this, [this] {
        btnCadastrar->setText(QStringLiteral("Cadastrar '%1'…").arg(counterpartyToRegister()));
    });
    who->addStretch(1);
    // Settling a bill at the amount paid takes the place a new entry's counterparty leaves.
    who->addWidget(btnValorPago);
    rv->addLayout(who);
    const auto choose = [this](int item) {
        const int row = currentRow();
        const int code = cbFornecedor->itemData(item).toInt();
        if (row >= 0 && code > 0 && session_.review()->setCounterparty(row, code)) {
            refresh();
            grdLinhas->setFocus();
        }
    };
    connect(cbFornecedor, qOverload<int>(&QComboBox::activated), this, choose);
    // Enter on a part of a name takes the first counterparty whose name holds it; a name that
    // names nobody is offered for registering, as the ledger's column does.
    connect(cbFornecedor->lineEdit(), &QLineEdit::returnPressed, this, [this, choose] {
        guarded([this, choose] {
            const QString typed = cbFornecedor->lineEdit()->text().trimmed();
            if (typed.isEmpty())
                return;
            const int item = cbFornecedor->findText(typed, Qt::MatchContains);
            if (item > 0) {
                cbFornecedor->setCurrentIndex(item);
                choose(item);
            } else if (item < 0 &&
                       Prompter::instance().ask(
                           QStringLiteral("Cadastrar '%1' como novo fornecedor/cliente?")
                               .arg(counterpartyToRegister()))) {
                registerCounterparty();
            }
        });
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

bool ImportDialog::importable(const QString& path)
{
    static const QStringList suffixes = {QStringLiteral("ofx"), QStringLiteral("ofc"),
                                         QStringLiteral("qfx"), QStringLiteral("csv"),
                                         QStringLiteral("txt")};
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

bool ImportDialog::openFile(const QString& path)
{
    path_ = path;
    if (!readAgain())
        return false;
    return showStatement();
}

bool ImportDialog::showStatement()
{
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
    qDeleteAll(pnlPerguntas->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    questionBoxes_.clear();
    columnBoxes_.clear();
    cbCabecalho = nullptr;
    lblFalta = nullptr;
    bool blocked = false;
    bool mapping = false;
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
        if (q.choices.isEmpty()) {
            // Columns the reader does not know, or a header that changed: the strip maps them.
            if (q.kind == Statement::Question::Kind::UnknownColumns ||
                q.kind == Statement::Question::Kind::FormatChanged) {
                mapping = f.format == StatementFile::Format::Csv && !f.csvPreview.empty();
                blocked = blocked || !mapping;
            }
            box->hide();
        }
        box->addItem(QStringLiteral("— escolher —"));
        box->addItems(q.choices);
        pnlPerguntas->layout()->addWidget(box);
        questionBoxes_ << box;
    }
    btnContinuar->setEnabled(!blocked);
    if (mapping)
        buildMappingStrip();
    pages->setCurrentIndex(0);
}

void ImportDialog::buildMappingStrip()
{
    const StatementFile& f = session_.file();
    const std::vector<QStringList>& rows = f.csvPreview;
    int columns = 0;
    for (const QStringList& r : rows)
        columns = std::max(columns, int(r.size()));
    auto* strip = new QWidget(pnlPerguntas);
    strip->setObjectName(QStringLiteral("pnlMapeamento"));
    auto* grid = new QGridLayout(strip);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Cabeçalho:"), strip), 0, 0);
    cbCabecalho = new QComboBox(strip);
    cbCabecalho->setObjectName(QStringLiteral("cbCabecalho"));
    cbCabecalho->addItem(QStringLiteral("nenhum (a primeira linha já é um lançamento)"), -1);
    const int shown = std::min(int(rows.size()), 10);
    for (int i = 0; i < shown; ++i)
        cbCabecalho->addItem(QStringLiteral("linha %1: %2")
                                 .arg(i + 1)
                                 .arg(rows[size_t(i)].join(QStringLiteral(" | ")).left(100)),
                             i);
    cbCabecalho->setCurrentIndex(
        f.csvHeaderRecord >= 0 && f.csvHeaderRecord < shown ? f.csvHeaderRecord + 1 : 0);
    grid->addWidget(cbCabecalho, 0, 1, 1, std::max(columns - 1, 1));
    const QList<CsvProfile::Role> roles = f.csvProfile.roles(columns);
    const int sample = f.csvHeaderRecord + 1 < int(rows.size()) ? f.csvHeaderRecord + 1 : 0;
    for (int c = 0; c < columns; ++c) {
        const QStringList& example = rows[size_t(sample)];
        QString caption = c < example.size() ? example.at(c).trimmed().left(30) : QString();
        if (f.csvHeaderRecord >= 0 && c < rows[size_t(f.csvHeaderRecord)].size())
            caption = rows[size_t(f.csvHeaderRecord)].at(c).trimmed().left(30) +
                      QStringLiteral("\n") + caption;
        grid->addWidget(new QLabel(caption, strip), 1, c);
        auto* box = new QComboBox(strip);
        box->setObjectName(QStringLiteral("cbColuna%1").arg(c + 1));
        for (int r = 0; r < CsvProfile::kRoles; ++r)
            box->addItem(CsvProfile::roleName(CsvProfile::Role(r)));
        box->setCurrentIndex(int(roles.value(c, CsvProfile::Role::None)));
        grid->addWidget(box, 2, c);
        connect(box, &QComboBox::currentIndexChanged, this, [this] { updateMapping(); });
        columnBoxes_ << box;
    }
    pnlPerguntas->layout()->addWidget(strip);
    lblFalta = wrapping(QStringLiteral("lblFalta"), pnlPerguntas);
    pnlPerguntas->layout()->addWidget(lblFalta);
    updateMapping();
}

CsvProfile ImportDialog::mappedProfile() const
{
    const StatementFile& f = session_.file();
    CsvProfile p = f.csvProfile;
    p.positive = options_.csv.positive;
    p.dateOrder = options_.csv.dateOrder;
    QList<CsvProfile::Role> roles;
    for (const QComboBox* box : columnBoxes_)
        roles << CsvProfile::Role(box->currentIndex());
    p.setRoles(roles);
    const int header = cbCabecalho ? cbCabecalho->currentData().toInt() : -1;
    p.header = header >= 0 && header < int(f.csvPreview.size())
                   ? CsvReader::headerText(f.csvPreview[size_t(header)], p.delimiter)
                   : QString();
    return p;
}

void ImportDialog::updateMapping()
{
    const QString missing = mappedProfile().missingRoles();
    lblFalta->setText(missing);
    btnContinuar->setEnabled(missing.isEmpty());
}

void ImportDialog::btnContinuarClick()
{
    // The answers are read before the file is read again: the questions go with it.
    const std::vector<Statement::Question> questions = session_.questions();
    bool again = false;
    // The answers go into one profile: the strip's mapping, or the one the file was read with.
    if (!columnBoxes_.isEmpty()) {
        options_.csv = mappedProfile();
        if (!options_.csv.missingRoles().isEmpty())
            return;
        again = true;
    } else if (session_.file().format == StatementFile::Format::Csv) {
        options_.csv = session_.file().csvProfile;
    }
    QList<QPair<int, bool>> amounts;
    for (size_t i = 0; i < questions.size() && int(i) < questionBoxes_.size(); ++i) {
        const Statement::Question& q = questions[i];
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
                options_.csv.dateOrder =
                    answer == 0 ? CsvProfile::DateOrder::DayMonth : CsvProfile::DateOrder::MonthDay;
                again = true;
                break;
            case Statement::Question::Kind::PositiveMeaning:
                options_.csv.positive =
                    answer == 0 ? CsvProfile::Positive::Inflows : CsvProfile::Positive::Outflows;
                again = true;
                break;
            case Statement::Question::Kind::AmbiguousAmount:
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
        if (!readAgain())
            return reject();
        const std::vector<Statement::Question>& left = session_.questions();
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
    const StatementAccount::Found found = session_.findAccount();
    if (found.account > 0)
        return goToReview(found.account);
    newAccount_ = found;
    // Only the bank's ids name an account to make (a CSV file's preselection is no name).
    const bool offerNew =
        !session_.statement().accountId.trimmed().isEmpty() && !found.newName.isEmpty();
    btnCriarConta->setVisible(offerNew);
    btnCriarConta->setText(QStringLiteral("Criar conta '%1'…").arg(found.newName));
    lblConta->setText(found.message);
    btnConta->setDefault(true);
    cbConta->clear();
    cbConta->addItem(QStringLiteral("— escolher —"), 0);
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

void ImportDialog::createAccount()
{
    const QVariant code =
        accounts_.createAccount(newAccount_.newName, newAccount_.newBranch, newAccount_.newNumber);
    // The account made is chosen as one picked from the list; "Aplicar" remembers it for the
    // bank's ids.
    if (code.toInt() > 0)
        goToReview(code.toInt());
}

bool ImportDialog::goToReview(int account)
{
    {
        const Prompter::Busy busy;
        if (!session_.prepare(account)) {
            Prompter::instance().message(session_.problem(), MessageKind::Notice);
            reject();
            return false;
        }
    }
    ReviewModel* model = session_.review();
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
    std::sort(people.begin(), people.end(), [](const auto& a, const auto& b) {
        return a.nome.trimmed().localeAwareCompare(b.nome.trimmed()) < 0;
    });
    for (const Matcher::Counterparty& c : people)
        cbFornecedor->addItem(c.nome.trimmed(), c.codigo);
    lblTitulo->setText(session_.heading());
    lblPeriodo->setText(session_.periodLine());
    cbCodificacao->setVisible(true);
    cbCodificacao->setCurrentIndex(cbCodificacao->findData(int(options_.encoding)));
    pages->setCurrentIndex(2);
    // Opens on "Precisa de atenção" when it is not empty.
    showGroup(model->count(ReviewModel::Group::NeedsAttention) > 0 ? 0 : 1);
    grdLinhas->setFocus();
    return true;
}

void ImportDialog::showGroup(int group)
{
    if (!filter_)
        return;
    filter_->setGroup(kGroups[group]);
    filterButtons_[group]->setChecked(true);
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

int ImportDialog::currentRow() const
{
    if (!filter_)
        return -1;
    const QModelIndex i = grdLinhas->currentIndex();
    if (!i.isValid())
        return -1;
    return filter_->mapToSource(i).row();
}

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
    for (int n = 1; n <= 3; ++n)
        findChild<QPushButton*>(QStringLiteral("btnOutra%1").arg(n))
            ->setEnabled(n <= others.size());
    const ReviewModel::Row& r = model->row(row);
    const bool fresh = r.current.kind == Matcher::Kind::New && !r.ignored;
    cbFornecedor->setEnabled(fresh);
    cbFornecedor->setCurrentIndex(
        fresh ? std::max(0, cbFornecedor->findData(r.current.counterparty)) : 0);
    btnCadastrar->setVisible(fresh);
    if (fresh)
        btnCadastrar->setText(QStringLiteral("Cadastrar '%1'…").arg(counterpartyToRegister()));
    const QString paid = model->paidAmountChoice(row);
    btnValorPago->setVisible(!paid.isEmpty());
    btnValorPago->setText(paid);
    btnValorPago->setChecked(r.settlesAtPaidAmount());
}

QString ImportDialog::counterpartyToRegister() const
{
    const int row = currentRow();
    ReviewModel* model = session_.review();
    if (!model || row < 0)
        return QString();
    // A name typed that names nobody yet; otherwise the one the bank's text suggests.
    const QString typed = cbFornecedor->lineEdit()->text().simplified();
    if (!typed.isEmpty() && cbFornecedor->findText(typed, Qt::MatchFixedString) < 0)
        return Accounts::counterpartyName(typed);
    return CounterpartyName::fromBankText(model->row(row).line.text);
}

void ImportDialog::registerCounterparty()
{
    ReviewModel* model = session_.review();
    const int row = currentRow();
    if (!model || row < 0 || model->row(row).current.kind != Matcher::Kind::New ||
        model->row(row).ignored)
        return;
    const QString name = counterpartyToRegister();
    if (name.isEmpty())
        return;
    // A name already registered is chosen, never registered twice.
    int item = cbFornecedor->findText(name, Qt::MatchFixedString);
    if (item <= 0) {
        const QVariant made = accounts_.createCounterparty(name);
        if (made.isNull() || made.toInt() <= 0)
            return;
        item = 1;
        while (item < cbFornecedor->count() &&
               cbFornecedor->itemText(item).localeAwareCompare(name) < 0)
            ++item;
        cbFornecedor->insertItem(item, name, made.toInt());
        model->addCounterparty(made.toInt(), name);
    }
    if (model->setCounterparty(row, cbFornecedor->itemData(item).toInt())) {
        refresh();
        grdLinhas->setFocus();
    }
}

void ImportDialog::toggleAtPaidAmount()
{
    const int row = currentRow();
    if (row >= 0 && session_.review()->toggleAtPaidAmount(row))
        selectRow(row);
}

void ImportDialog::showRowMenu(const QPoint& pos)
{
    const QModelIndex at = grdLinhas->indexAt(pos);
    if (at.isValid())
        grdLinhas->setCurrentIndex(at);
    const int row = currentRow();
    ReviewModel* model = session_.review();
    if (!model || row < 0)
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuLinha"));
    menu.addAction(QStringLiteral("Aceitar (Enter)"), this, [this] { acceptCurrent(); });
    const QStringList others =
        model->data(model->index(row, 0), ReviewModel::AlternativesRole).toStringList();
    for (int n = 1; n <= int(others.size()); ++n)
        menu.addAction(others.at(n - 1), this, [this, n] { chooseAlternative(n); });
    const QString paid = model->paidAmountChoice(row);
    if (!paid.isEmpty()) {
        QAction* a = menu.addAction(paid, this, [this] { toggleAtPaidAmount(); });
        a->setCheckable(true);
        a->setChecked(model->row(row).settlesAtPaidAmount());
    }
    menu.addAction(QStringLiteral("Novo lançamento (N)"), this, [this] { newEntry(); });
    if (btnCadastrar->isVisible())
        menu.addAction(btnCadastrar->text(), this, [this] { registerCounterparty(); });
    menu.addAction(QStringLiteral("Ignorar (I)"), this, [this] { ignoreCurrent(); });
    menu.exec(grdLinhas->viewport()->mapToGlobal(
        at.isValid() ? pos : grdLinhas->visualRect(grdLinhas->currentIndex()).center()));
}

void ImportDialog::acceptCurrent()
{
    ReviewModel* model = session_.review();
    const int row = currentRow();
    if (!model || row < 0)
        return;
    const int proxyRow = grdLinhas->currentIndex().row();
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
    if (row >= 0)
        session_.review()->toggle(row);
}

void ImportDialog::chooseAlternative(int number)
{
    const int row = currentRow();
    if (row >= 0 && session_.review()->chooseAlternative(row, number))
        selectRow(row);
}

void ImportDialog::newEntry()
{
    const int row = currentRow();
    if (row >= 0 && session_.review()->makeNew(row)) {
        selectRow(row);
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
        result = apply.apply(*model, session_.source(), session_.input());
    }
    if (result.applied) {
        applied_ = true;
        // The "Banco" page's statement of the current account shows what the import wrote.
        if (dm_.ibBanco.active())
            accounts_.ibBancoAfterScroll(dm_.ibBanco);
        Prompter::instance().message(result.message, MessageKind::Notice);
        // A file of several accounts: the next statement gets its own account and review.
        if (session_.nextStatement() && showStatement())
            return;
        accept();
        return;
    }
    Prompter::instance().message(result.message,
                                 result.staleEntries ? MessageKind::Notice : MessageKind::Error);
    if (result.staleEntries)
        showGroup(0);
}

bool ImportDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grdLinhas && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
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
                    chooseAlternative(key->key() - Qt::Key_0);
                    break;
                case Qt::Key_N:
                    newEntry();
                    break;
                case Qt::Key_I:
                    ignoreCurrent();
                    break;
                case Qt::Key_Menu:
                    showRowMenu(grdLinhas->visualRect(grdLinhas->currentIndex()).center());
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
    ImportDialog dialog(dm, accounts, parent);
    if (!dialog.openFile(path))
        return false;
    dialog.exec();
    return dialog.applied_;
}

std::function<QString(QWidget*)> ImportDialog::chooseFile;

bool ImportDialog::chooseAndRun(DataModule& dm, Accounts& accounts, QWidget* parent)
{
    const QString path =
        chooseFile ? chooseFile(parent)
                   : QFileDialog::getOpenFileName(
                         parent, QStringLiteral("Importar extrato"), QString(),
                         QStringLiteral(
                             "Extratos (*.ofx *.ofc *.qfx *.csv *.txt);;Todos os arquivos (*)"));
    if (path.isEmpty())
        return false;
    return run(dm, accounts, path, parent);
}
