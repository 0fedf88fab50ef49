/*
 * Appends timing lines to the file named by TESOURIM_FRAME_TRACE, when that variable is set and
 * the file opens. An application-wide event filter logs window repaints as "frame" and key presses
 * and mouse releases as "input". Ledger signals add "reloaded" and "balance", and the first frame
 * also logs screen positions of three header controls. The trace is a child of the main window, so
 * it and its file close with it.
 */
#include "shell/ui/FrameTrace.h"

#include "ledger/Ledger.h"
#include "ledger/ui/HeaderPanel.h"
#include "shell/ui/TfrmPrincipalTesourim.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QToolButton>
#include <QWindow>

#include <ctime>

void FrameTrace::installIfAsked(TfrmPrincipalTesourim& window, Ledger& ledger)
{
    const QByteArray path = qgetenv("TESOURIM_FRAME_TRACE");
    if (path.isEmpty())
        return;
    // Mode "a" appends, so several runs accumulate in one file.
    std::FILE* file = std::fopen(path.constData(), "a");
    if (!file)
        return;
    auto* trace = new FrameTrace(file, window);
    QObject::connect(&ledger, &Ledger::reloaded, trace, [trace] { trace->write("reloaded"); });
    QObject::connect(&ledger, &Ledger::balanceChanged, trace, [trace] { trace->write("balance"); });
}

FrameTrace::FrameTrace(std::FILE* file, TfrmPrincipalTesourim& window)
    : QObject(&window), file_(file), window_(window)
{
    // Filters every object's events, not just the window's.
    qApp->installEventFilter(this);
}

FrameTrace::~FrameTrace()
{
    std::fclose(file_);
}

void FrameTrace::write(const char* what)
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Monotonic nanoseconds: 2 s and 5 ns print as 2000000005.
    std::fprintf(file_, "%s %lld\n", what,
                 static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(file_);
}

void FrameTrace::writePlaces()
{
    // Set first, so the places are written once, on the first frame only.
    placesWritten_ = true;
    // The header's controls by their names.
    const auto place = [this](const char* name, const char* control) {
        const QWidget* w = window_.header()->findChild<QWidget*>(QLatin1String(control));
        if (!w)
            return;
        // Global screen coordinates of the control's centre. A control not found writes no line.
        const QPoint centre = w->mapToGlobal(w->rect().center());
        std::fprintf(file_, "place %s %d %d\n", name, centre.x(), centre.y());
    };
    place("showAll", "cbTudo");
    place("monthBack", "cxButton1");
    place("monthForward", "cxButton2");
    std::fflush(file_);
}

bool FrameTrace::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
        case QEvent::UpdateRequest:
            // The window is painted and flushed while this event is handled: the stamp is taken by
            // a call queued behind it.
            if (watched == &window_ || watched == window_.windowHandle())
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        if (!placesWritten_)
                            writePlaces();
                        write("frame");
                    },
                    Qt::QueuedConnection);
            break;
        case QEvent::KeyPress:
        case QEvent::MouseButtonRelease:
            // Events sent to the QWindow are skipped; only widget deliveries count.
            if (watched->isWidgetType())
                write("input");
            break;
        default:
            break;
    }
    // The base filter returns false, so every event still reaches its target.
    return QObject::eventFilter(watched, event);
}
