#pragma once

// The program's start-up sequence, from the single-instance test to the event loop.
// Answers the process exit status: 0 for a normal end (also when another copy already runs),
// non-zero when the database could not be opened.
// `runEventLoop` false returns right after the main window has been shown (for tests).
int runTesourim(bool runEventLoop = true);
