/*
 * Builds and drives the window listing the bills the reminders report. The rows are read through
 * the service's ReminderCheck: refresh calls listAll with today, the day count and the receive
 * flag from the stored settings, and the answer arrives later through the listed signal into
 * listed, which fills ReminderListModel and keeps the current bill. The buttons act through the
 * service (postpone, silence, remindAgain, silenceOverdueOver90Days) or emit entryRequested for
 * the ledger. The service's planned signal, sent after each check, reads the list again while the
 * window is visible, and updateButtons keeps the buttons in step with the current row.
 */
#include "reminders/ui/ContasAVencer.h"

#include "base/Prompter.h"
#include "base/ui/DialogLayout.h"
#include "grid/ui/DataGrid.h"
#include "reminders/ReminderListModel.h"
#include "reminders/ReminderService.h"
#include "reminders/ReminderSettings.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QColor kQuietText(150, 150, 150);

// "Adiar até…" by default: a calendar on tomorrow.
QDate askDate(QWidget* parent, const QDate& suggested)
{
    // The dialog lives on the stack and exec blocks until it closes; the calendar belongs to it,
    // so its date is read before the return destroys both.
    QDialog box(parent);
    box.setObjectName(QStringLiteral("frmAdiar"));
    box.setWindowTitle(QStringLiteral("Adiar até"));
    auto* calendar = new QCalendarWidget(&box);
    calendar->setObjectName(QStringLiteral("calendario"));
    // From the suggested day on (tomorrow): no earlier day to pick, no week numbers to read.
    calendar->setMinimumDate(suggested);
    calendar->setSelectedDate(suggested);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    auto* buttons = new QDialogButtonBox(&box);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    // Activating a day in the calendar accepts at once, as OK would.
    QObject::connect(calendar, &QCalendarWidget::activated, &box, &QDialog::accept);
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(new QLabel(QStringLiteral("Lembrar desta conta de novo em:"), &box));
    layout->addWidget(calendar);
    layout->addWidget(buttons);
    // Cancelling answers an invalid date, which btnAdiarClick takes as nothing to do.
    return box.exec() == QDialog::Accepted ? calendar->selectedDate() : QDate();
}

}  // namespace

ContasAVencer::ContasAVencer(ReminderService& service, QWidget* parent)
    : QWidget(parent, Qt::Window), chooseDate(askDate), service_(service)
{
    setObjectName(QStringLiteral("frmContasAVencer"));
    setWindowTitle(QStringLiteral("Contas a vencer"));
    resize(820, 420);

    model_ = new ReminderListModel(this);
    model_->setObjectName(QStringLiteral("model"));
    // The window keeps its own selection model and hands it to the grid, so it reads the current
    // row without asking the grid.
    current_ = new QItemSelectionModel(model_, this);

    chkOcultas =
        new QCheckBox(QStringLiteral("Mostrar também as adiadas e as não lembradas"), this);
    chkOcultas->setObjectName(QStringLiteral("chkOcultas"));
    connect(chkOcultas, &QCheckBox::toggled, this, &ContasAVencer::showQuiet);

    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setSourceModel(model_, current_);
    // Each pair ties a model column to the grid's field name; HISTORICO is the one stretched
    // below.
    const std::pair<int, const char*> columns[] = {
        {ReminderListModel::Due, "VENCIMENTO"},     {ReminderListModel::Name, "FORNECEDOR"},
        {ReminderListModel::History, "HISTORICO"},  {ReminderListModel::Open, "ABERTO"},
        {ReminderListModel::Situation, "SITUACAO"},
    };
    for (const auto& [column, field] : columns) {
        // The captions come from the model, so the grid shows the model's own headers.
        const QString caption =
            model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        // Put off and silenced bills are greyed.
        grid->addColumn(QLatin1String(field), caption)
            .setColorHook([this](int row, int, QColor&, QColor& text) {
                // Only the text colour is changed; the background is left as the grid paints it.
                if (model_->isQuiet(row))
                    text = kQuietText;
            });
    }
    grid->setReadOnly(true);
    grid->setRowSelectOnly(true);
    grid->setFooterVisible(false);
    grid->setGroupByAreaVisible(false);
    grid->setStretchColumn(QStringLiteral("HISTORICO"));
    // A double-click does what Abrir no mês does, on the current row.
    connect(grid->view(), &QTreeView::doubleClicked, this, [this] { btnAbrirNoMesClick(); });
    // The buttons follow the current row whether the user or listed and showQuiet moved it.
    connect(current_, &QItemSelectionModel::currentChanged, this, [this] { updateButtons(); });

    auto button = [this](const QString& caption, const char* name, void (ContasAVencer::*click)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, click);
        return b;
    };
    btnAbrirNoMes =
        button(QStringLiteral("Abrir no mês"), "btnAbrirNoMes", &ContasAVencer::btnAbrirNoMesClick);
    btnAdiar = button(QStringLiteral("Adiar até…"), "btnAdiar", &ContasAVencer::btnAdiarClick);
    btnNaoLembrar = button(QStringLiteral("Não lembrar desta conta"), "btnNaoLembrar",
                           &ContasAVencer::btnNaoLembrarClick);
    btnLembrarDeNovo = button(QStringLiteral("Lembrar de novo"), "btnLembrarDeNovo",
                              &ContasAVencer::btnLembrarDeNovoClick);
    btnQuitar = button(QStringLiteral("Quitar…"), "btnQuitar", &ContasAVencer::btnQuitarClick);
    btnSilenciarAntigas = button(QStringLiteral("Silenciar as vencidas há mais de 90 dias"),
                                 "btnSilenciarAntigas", &ContasAVencer::btnSilenciarAntigasClick);
    // Fechar only closes the window; showing it again reads the list anew through showEvent.
    btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    connect(btnFechar, &QPushButton::clicked, this, &QWidget::close);

    auto* rowButtons = new QHBoxLayout;
    for (QPushButton* b : {btnAbrirNoMes, btnQuitar, btnAdiar, btnNaoLembrar, btnLembrarDeNovo})
        rowButtons->addWidget(b);
    rowButtons->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnSilenciarAntigas);
    bottom->addStretch();
    bottom->addWidget(btnFechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chkOcultas);
    layout->addWidget(grid, 1);
    layout->addLayout(rowButtons);
    layout->addLayout(bottom);

    // listAll answers later through this signal, after refresh has returned.
    connect(&service_.check(), &ReminderCheck::listed, this, &ContasAVencer::listed);
    // Every check of the reminders, a write of this window's included, reads the list again.
    connect(&service_, &ReminderService::planned, this, [this] {
        if (isVisible())
            refresh();
    });
    // With no current row yet, Abrir no mês, Quitar…, Adiar até… and Não lembrar start disabled.
    updateButtons();
    // In the middle of the screen, not wherever the window manager (or none) puts a new window.
    centerOnScreen(this);
}

ContasAVencer::~ContasAVencer()
{
    // The grid lets go of the model here, in the body, before Qt deletes the window's children,
    // the model and the grid among them.
    grid->setSourceModel(nullptr);
}

void ContasAVencer::refresh()
{
    // While the service is stopped there is no connection to read from, so the list keeps its
    // rows.
    if (!service_.isRunning())
        return;
    // The settings are read from the file at each refresh, so a new day count or receive flag
    // shows at the next read.
    const ReminderSettings s = ReminderSettings::load();
    service_.check().listAll({service_.today(), s.dias, s.receber});
}

void ContasAVencer::listed(const ReminderRead& read)
{
    // The bill that was current stays current when it is still listed.
    const int row = currentRow();
    // Remembered by entry code rather than row, because the new read can add, drop or reorder
    // rows.
    const int entry = row >= 0 ? model_->entryAt(row).code : 0;
    model_->setRead(read, service_.today());
    const int again = entry ? model_->rowOf(entry) : -1;
    // When that bill is gone, or none was current, the first row becomes current; on an empty list
    // the index is invalid and currentRow answers -1.
    current_->setCurrentIndex(model_->index(again >= 0 ? again : 0, 0),
                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    updateButtons();
}

void ContasAVencer::showQuiet(bool on)
{
    // Called with a state the box does not show, it sets the box, whose toggled signal calls back
    // here with matching state; that inner call does the work, so it is done once.
    if (chkOcultas->isChecked() != on) {
        chkOcultas->setChecked(on);  // comes back here
        return;
    }
    const int row = currentRow();
    const int entry = row >= 0 ? model_->entryAt(row).code : 0;
    model_->setShowQuiet(on);
    const int again = entry ? model_->rowOf(entry) : -1;
    current_->setCurrentIndex(model_->index(again >= 0 ? again : 0, 0),
                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    updateButtons();
}

int ContasAVencer::currentRow() const
{
    const QModelIndex i = current_->currentIndex();
    // An index past the rows the model now has counts as no row.
    return i.isValid() && i.row() < model_->rowCount() ? i.row() : -1;
}

void ContasAVencer::updateButtons()
{
    const int row = currentRow();
    const bool any = row >= 0;
    for (QPushButton* b : {btnAbrirNoMes, btnQuitar, btnAdiar})
        b->setEnabled(any);
    // A bill already silenced cannot be silenced again, while one only put off can.
    btnNaoLembrar->setEnabled(any && !model_->isSilenced(row));
    // Lembrar de novo goes by isQuiet alone, with the row as it stands, -1 included.
    btnLembrarDeNovo->setEnabled(model_->isQuiet(row));
}

void ContasAVencer::btnAbrirNoMesClick()
{
    const int row = currentRow();
    // settle is false: the ledger only opens on the bill's month with the entry current.
    if (row >= 0)
        emit entryRequested(model_->entryAt(row).code, model_->entryAt(row).due, false);
}

void ContasAVencer::btnQuitarClick()
{
    const int row = currentRow();
    // settle is true: the ledger is asked to be ready to settle; nothing is written here.
    if (row >= 0)
        emit entryRequested(model_->entryAt(row).code, model_->entryAt(row).due, true);
}

void ContasAVencer::btnAdiarClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // The item is copied before the dialog opens, since a check ending while exec runs can refill
    // the model and move the rows.
    const ReminderItem item = model_->itemAt(row);
    // Tomorrow is both the suggestion and the earliest day the calendar lets the user pick.
    const QDate until = chooseDate(this, service_.today().addDays(1));
    if (until.isValid())
        service_.postpone(item, until);
}

void ContasAVencer::btnNaoLembrarClick()
{
    const int row = currentRow();
    if (row >= 0)
        service_.silence(model_->itemAt(row));
}

void ContasAVencer::btnLembrarDeNovoClick()
{
    const int row = currentRow();
    // Tested again because the handler is public and can be called while the button is disabled.
    if (model_->isQuiet(row))
        service_.remindAgain(model_->entryAt(row).code);
}

void ContasAVencer::btnSilenciarAntigasClick()
{
    // The service expects its caller to ask first; only a yes answer reaches it.
    if (Prompter::instance().message(
            QStringLiteral("Não lembrar mais das contas a pagar vencidas há mais de 90 dias?\r"
                           "Elas continuam nos seus meses e podem ser lembradas de novo aqui."),
            MessageKind::Question))
        service_.silenceOverdueOver90Days();
}

void ContasAVencer::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Every showing reads the list again, after the base class has handled the event.
    refresh();
}
