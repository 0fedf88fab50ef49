#pragma once
// A timing trace for the end-to-end benchmark, written only when the environment variable
// TESOURIM_FRAME_TRACE names a file. One line per event, each with a CLOCK_MONOTONIC stamp in
// nanoseconds:
//     place <name> <x> <y>   screen centre of a header control, once, at the first frame
//     frame <ns>             a picture of the main window has reached the screen
//     input <ns>             a key was pressed or a mouse button released in the program
//     reloaded <ns>          the ledger finished reading its rows
//     balance <ns>           the balance summary was computed
#include <QObject>

#include <cstdio>

class Ledger;
class TfrmPrincipalTesourim;

class FrameTrace : public QObject {
public:
    // Starts the trace over `window` when it is asked for; does nothing otherwise.
    static void installIfAsked(TfrmPrincipalTesourim& window, Ledger& ledger);
    ~FrameTrace() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FrameTrace(std::FILE* file, TfrmPrincipalTesourim& window);
    void write(const char* what);
    void writePlaces();

    std::FILE* file_;
    TfrmPrincipalTesourim& window_;
    bool placesWritten_ = false;
};
