#pragma once
#include "reminders/ReminderPlanner.h"

#include <QAbstractTableModel>
#include <QDate>

#include <optional>
#include <vector>

// The bills of the list "Contas a vencer" as a model: Vencimento | Fornecedor/Cliente | Histórico
// | Valor em aberto | Situação, one row per open entry the list read, the oldest due first. Bills
// put off or silenced ("quiet" rows) are left out unless asked for; amounts to receive only while
// overdue. Each column names its field in ItemRole::FieldName, so that the program's grid finds
// it; the raw values (dates, cents) are in Qt::UserRole.
class ReminderListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Due, Name, History, Open, Situation, ColumnCount };

    explicit ReminderListModel(QObject* parent = nullptr);

    // Shows what a list read as of `today`.
    void setRead(const ReminderRead& read, const QDate& today);
    // Whether the bills put off or silenced are listed too.
    void setShowQuiet(bool on);
    bool showsQuiet() const { return showQuiet_; }

    // The entry a row shows, as the service's writes take it; the row of an entry, -1 when it is
    // not listed.
    const ReminderEntry& entryAt(int row) const;
    ReminderItem itemAt(int row) const;
    int rowOf(int entry) const;
    // The bill is put off to a later day or silenced, as seen with its due date and open amount.
    bool isQuiet(int row) const;
    // The bill is quiet because it is silenced ("Não lembrar desta conta").
    bool isSilenced(int row) const;
    // The quiet bills left out while they are not shown.
    int hiddenCount() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    struct Line {
        ReminderEntry entry;
        std::optional<ReminderSnooze> snooze;  // a LEMBRETE row that still holds
        bool quiet = false;
        QString situation;
    };
    void rebuild();

    std::vector<Line> all_;
    std::vector<const Line*> shown_;
    QDate today_;
    bool showQuiet_ = false;
};
