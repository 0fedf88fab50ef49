#pragma once
#include "storage/DataModule.h"

#include <QMainWindow>
#include <memory>

class QLineEdit;
class WindowMarker;

// 1 lets a close request end the program; 0 turns it into hiding the main window.
extern int FecharPermitido;

// The main window: owns the connection and the record sets for the whole run.
class TfrmPrincipalTesourim : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmPrincipalTesourim(QWidget* parent = nullptr);
    ~TfrmPrincipalTesourim() override;

    // The initialisation, run at creation and again after a backup or a restore. Answers false
    // when the database could not be opened: the program must end.
    bool FormCreate();
    // True when the last initialisation was stopped by a refused bootstrap statement.
    bool initialisationStopped() const { return stopped_; }

    DataModule& dados() { return *dados_; }

    // The server field of the configuration page: names the database when not blank.
    QLineEdit* edtServidor;

private:
    std::unique_ptr<DataModule> dados_;
    std::unique_ptr<WindowMarker> marker_;
    bool stopped_ = false;
};
