#pragma once
#include "storage/RecordSetModel.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>

class DataGrid;
class QToolButton;

// The record navigator of a page: a row of buttons that move through a record set and begin,
// delete, post and cancel its changes. It works on the record set's model, the one the page's
// grid shows, so that the navigator, the grid and the editor panel change the rows through one
// path; a refusal is told to the user here. Buttons are enabled by the record set's state (no
// moving back from the first row, no post without a pending change, nothing at all while it is
// closed). A delete asks "Apagar registro?" first, naming the row on a second line, and deletes
// only on confirmation.
class RecordNavigator : public QWidget {
    Q_OBJECT
public:
    // The ten buttons, in the order they are shown.
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };
    static constexpr int kButtonCount = 10;

    explicit RecordNavigator(QWidget* parent = nullptr);
    ~RecordNavigator() override;

    void setModel(RecordSetModel* model);
    RecordSetModel* model() const { return model_; }

    // Only these buttons are shown; the pages show insert, delete, edit, post and cancel.
    void setVisibleButtons(const QList<Button>& buttons);
    QList<Button> visibleButtons() const;
    QToolButton* button(Button which) const { return buttons_[size_t(which)]; }
    // Flat buttons show their frame only under the mouse.
    void setFlat(bool on);
    void setConfirmDelete(bool on) { confirmDelete_ = on; }
    // The fields whose texts name the current row in the delete question, in order, as the model
    // shows them (columns of the page's grid); blanks are left out.
    void setRowNameFields(const QStringList& fields) { nameFields_ = fields; }
    // The delete question for the current row.
    QString deleteQuestion() const;

    // Does what pressing the button does. Answers false when the record set refused (a post
    // stopped by a rule, a delete not confirmed) or the button is disabled.
    bool press(Button which);

    // Joins the page's grid over the same model: the grid's keys for a new row, a delete, a
    // post and a cancel press these buttons (the same question, the same rules), and after
    // "Novo" the typing goes to the first cell of the new row the user fills. Ctrl+N is "Novo"
    // anywhere on the page, and the grid takes the focus when the page is shown with the focus
    // elsewhere.
    void attachGrid(DataGrid* grid);

signals:
    // A button's action has run.
    void buttonPressed(RecordNavigator::Button which);

private:
    void updateButtons();

    QPointer<RecordSetModel> model_;
    std::array<QToolButton*, kButtonCount> buttons_{};
    QList<QMetaObject::Connection> connections_;
    bool confirmDelete_ = true;
    QStringList nameFields_;
};

// Sets the Portuguese caption and hint of every button of a navigator, places each picture above
// its caption, and gives the navigator its look: white background, bold underlined blue font.
void TraduzirNavegador(RecordNavigator* navigator);
