#pragma once
#include <QWidget>

class PivotCube;
class QListWidget;
class QToolButton;

// The pivot grid's dimension panel: the dimensions placed in rows and in columns, in their
// order; the user moves the chosen one to the other area or up and down within its own.
class DimensionPanel : public QWidget {
    Q_OBJECT
public:
    explicit DimensionPanel(PivotCube& cube, QWidget* parent = nullptr);

    // Selects a dimension by its caption in whichever list holds it.
    bool choose(const QString& caption);

private:
    QListWidget* rowList;
    QListWidget* columnList;
    QToolButton* toColumns;
    QToolButton* toRows;
    QToolButton* up;
    QToolButton* down;

    void refill();
    // The chosen dimension and the list holding it.
    int chosen(QListWidget** list) const;
    void move(int dimension, bool rows, int position);

    PivotCube& cube_;
};
