#pragma once
#include <QObject>

// The program's hint style: large bold text, shown for five seconds; a hint made only of blanks
// is not shown at all.
class HintStyle : public QObject {
    Q_OBJECT
public:
    static void install();
    static bool worthShowing(const QString& hint);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
