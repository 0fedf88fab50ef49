#pragma once
#include <QDate>
#include <QWidget>

#include <functional>

class DataGrid;
class QCheckBox;
class QItemSelectionModel;
class QPushButton;
class ReminderListModel;
class ReminderService;
struct ReminderRead;

// "Contas a vencer": the bills the reminders tell of, with those put off or silenced greyed under
// a filter, and what can be done with each: "Abrir no mês", "Adiar até…", "Não lembrar desta
// conta", "Lembrar de novo", "Quitar…" (the ledger on the entry: settling it there, where the
// account and the amount are in sight) and "Silenciar as vencidas há mais de 90 dias". Modeless.
// Its rows are read on the reminders' own connection and thread, when it is shown and after each
// of their checks.
class ContasAVencer : public QWidget {
    Q_OBJECT
public:
    explicit ContasAVencer(ReminderService& service, QWidget* parent = nullptr);
    ~ContasAVencer() override;

    // Reads the bills again (nothing while the reminders are stopped).
    void refresh();
    // Lists the bills put off or silenced too, greyed.
    void showQuiet(bool on);

    // The day chosen for "Adiar até…": an invalid date when the choice was cancelled. The
    // window's own asks with a calendar; tests may set another.
    std::function<QDate(QWidget* parent, const QDate& suggested)> chooseDate;

    // --- handlers ------------------------------------------------------------------------------
    void btnAbrirNoMesClick();
    void btnAdiarClick();
    void btnNaoLembrarClick();
    void btnLembrarDeNovoClick();
    void btnQuitarClick();
    void btnSilenciarAntigasClick();

signals:
    // The ledger on the month of `due` with `entry` current; with `settle`, ready to settle it.
    void entryRequested(int entry, const QDate& due, bool settle);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void listed(const ReminderRead& read);
    void updateButtons();
    // The grid's current row in the model, -1 when none.
    int currentRow() const;

    ReminderService& service_;
    ReminderListModel* model_;
    QItemSelectionModel* current_;
    DataGrid* grid;
    QCheckBox* chkOcultas;
    QPushButton* btnAbrirNoMes;
    QPushButton* btnAdiar;
    QPushButton* btnNaoLembrar;
    QPushButton* btnLembrarDeNovo;
    QPushButton* btnQuitar;
    QPushButton* btnSilenciarAntigas;
    QPushButton* btnFechar;
};
