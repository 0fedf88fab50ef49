#include "reports/ui/TFrmStatusCpr.h"

#include "base/Guarded.h"
#include "base/ui/DialogLayout.h"
#include "grid/ui/DataGrid.h"
#include "storage/Columns.h"
#include "storage/DataModule.h"
#include "storage/ui/GridBinding.h"

#include <QCheckBox>
#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>
#include <optional>

#include <memory>

namespace {
const QColor kLabelBackground(0, 0, 128);  // dark blue
const QColor kGridBackground(192, 192, 192);
constexpr int kLabelWidth = 300;
constexpr int kSumWidth = 150;
}  // namespace

TFrmStatusCpr::TFrmStatusCpr(DataModule& dm, const QDate& dtINI, const QDate& today,
                             QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),  // no close box
      summary(dm),
      dtINI_(dtINI),
      today_(today)
{
    build();
    FormCreate();
    fitToRows();
}

TFrmStatusCpr::TFrmStatusCpr(DataModule& dm, const QDate& dtINI,
                             const BackgroundQuery::Result& read, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),  // no close box
      summary(dm, false),
      dtINI_(dtINI),
      today_(QDate::currentDate())
{
    build();
    summary.take(read);
    chbstatus->setChecked(!StatusSummary::shownAtStart());
    fitToRows();
}

void TFrmStatusCpr::build()
{
    setObjectName(QStringLiteral("FrmStatusCpr"));
    setWindowTitle(QStringLiteral("Informações de Controle"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    GridBinding::bind(*grid, &summary.IbExecuta_sql);
    grid->addColumn(ExecutaSql::F_1, QString())
        .setWidth(kLabelWidth)
        .setColors(kLabelBackground, Qt::white);
    grid->addColumn(ExecutaSql::SUM, QString()).setWidth(kSumWidth);
    grid->setPlain(true);
    grid->setBackgroundColor(kGridBackground);
    grid->setGridLines(Qt::black);
    grid->view()->setFrameShape(QFrame::NoFrame);
    grid->view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    chbstatus = new QCheckBox(QStringLiteral("Não Mostrar éssa tela novamente"), this);
    chbstatus->setObjectName(QStringLiteral("chbstatus"));
    BtnSair = new QPushButton(QStringLiteral("Sair"), this);
    BtnSair->setObjectName(QStringLiteral("BtnSair"));
    connect(BtnSair, &QPushButton::clicked, this, [this] { guarded([this] { BtnSairClick(); }); });

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* bottom = new QHBoxLayout(panel);
    bottom->addWidget(chbstatus);
    bottom->addStretch();
    bottom->addWidget(BtnSair);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(grid);
    layout->addWidget(panel);
    // Sized to its content: the two columns side by side over the rows read.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFrmStatusCpr::fitToRows()
{
    const int rows = std::max(summary.IbExecuta_sql.recordCount(), 1);
    grid->setFixedSize(kLabelWidth + kSumWidth, rows * grid->rowHeight() + 2);
}

TFrmStatusCpr::~TFrmStatusCpr()
{
    // The grid lets go of the query before the query goes.
    GridBinding::bind(*grid, nullptr);
}

void TFrmStatusCpr::FormCreate()
{
    summary.open(today_, dtINI_);
    chbstatus->setChecked(!StatusSummary::shownAtStart());
}

namespace {
bool ending = false;
}  // namespace

void TFrmStatusCpr::programEnding(bool end)
{
    ending = end;
}

void TFrmStatusCpr::execute(DataModule& dm, const QDate& dtINI, QWidget* parent)
{
    static bool reading = false;
    if (reading || ending)
        return;
    reading = true;
    // "Today" is the day the dialog was asked for.
    const QDate today = QDate::currentDate();
    struct Pending {
        std::optional<BackgroundQuery::Result> read;
        QEventLoop* wait = nullptr;
    };
    auto pending = std::make_shared<Pending>();
    QEventLoop wait;
    pending->wait = &wait;
    dm.statusReader.run(dm.IBDatabase.databaseName(), {StatusSummary::boundStatement(today, dtINI)},
                        [pending](const BackgroundQuery::Result& r) {
                            pending->read = r;
                            if (pending->wait)
                                pending->wait->quit();
                        });
    // The windows keep answering while the engine sums. Leaving every event loop (the end of
    // the program) leaves this one before the answer: the request is then dropped, as is one
    // interrupted by the closing of the database.
    wait.exec();
    pending->wait = nullptr;
    reading = false;
    if (!pending->read || ending) {
        dm.statusReader.cancel();
        return;
    }
    const BackgroundQuery::Result& read = *pending->read;
    if (read.cancelled)
        return;
    std::unique_ptr<TFrmStatusCpr> dialog;
    if (!guarded([&] { dialog = std::make_unique<TFrmStatusCpr>(dm, dtINI, read, parent); }))
        return;
    dialog->exec();
}

void TFrmStatusCpr::FormActivate()
{
    BtnSair->setFocus();
}

void TFrmStatusCpr::BtnSairClick()
{
    // A settings file that cannot be written is told, and the summary closes all the same: the
    // choice is then only not kept.
    guarded([this] { StatusSummary::storeChoice(chbstatus->isChecked()); });
    accept();
}

void TFrmStatusCpr::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    centerOnScreen(this);
    FormActivate();
}

void TFrmStatusCpr::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TFrmStatusCpr::keyPressEvent(QKeyEvent* e)
{
    // Without a close box, Esc does not leave either: only "Sair" does, storing the choice.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}
