/*
 * Builds the reminders' settings form and carries ReminderSettings between it and the settings
 * file. load reads the file and display fills the widgets; settings reads them back into a new
 * struct, with the last round's day that display kept but no widget edits. save refuses settings
 * that cannot be kept, moves a daily hour that falls in the quiet hours to their end, writes only
 * when something differs from the file, and tells the user of a refusal or a move through
 * Prompter. updateEnabled greys the fields whose box is unchecked.
 */
#include "reminders/ui/ReminderSettingsPanel.h"

#include "base/Prompter.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
QTimeEdit* timeEdit(const char* name, QWidget* parent)
{
    auto* t = new QTimeEdit(parent);
    t->setObjectName(QLatin1String(name));
    // Hours and minutes only, as ReminderSettings reads and writes them.
    t->setDisplayFormat(QStringLiteral("HH:mm"));
    return t;
}
}  // namespace

ReminderSettingsPanel::ReminderSettingsPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlLembretes"));
    auto check = [this](const QString& caption, const char* name) {
        auto* c = new QCheckBox(caption, this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    chkAtivo = check(QStringLiteral("Avisar contas a pagar que vencem em até"), "chkAtivo");
    spnDias = new QSpinBox(this);
    spnDias->setObjectName(QStringLiteral("spnDias"));
    // The spin box keeps to the range load accepts, so a saved count always reads back.
    spnDias->setRange(0, ReminderSettings::kMaxDias);
    chkVencidas = check(QStringLiteral("Avisar contas vencidas em aberto"), "chkVencidas");
    chkReceber = check(QStringLiteral("Avisar também valores a receber atrasados"), "chkReceber");
    edtHora = timeEdit("edtHora", this);
    chkSilencio = check(QStringLiteral("Não avisar entre"), "chkSilencio");
    edtSilencioDe = timeEdit("edtSilencioDe", this);
    edtSilencioAte = timeEdit("edtSilencioAte", this);
    chkMostrarValores =
        check(QStringLiteral("Mostrar nomes e valores nos avisos"), "chkMostrarValores");
    chkIconeContador =
        check(QStringLiteral("Mostrar o número de contas vencidas no ícone da bandeja"),
              "chkIconeContador");
    lblNota =
        new QLabel(QStringLiteral("Os avisos só aparecem enquanto o Tesourim está aberto (ele "
                                  "inicia com a sessão e fica na bandeja)."),
                   this);
    lblNota->setObjectName(QStringLiteral("lblNota"));
    lblNota->setWordWrap(true);
    // Only these two boxes govern other fields: the day count and the quiet bounds.
    for (QCheckBox* c : {chkAtivo, chkSilencio})
        connect(c, &QCheckBox::toggled, this, &ReminderSettingsPanel::updateEnabled);

    auto row = [](std::initializer_list<QWidget*> widgets) {
        auto* h = new QHBoxLayout;
        for (QWidget* w : widgets)
            h->addWidget(w);
        h->addStretch();
        return h;
    };
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row({chkAtivo, spnDias, new QLabel(QStringLiteral("dias"), this)}));
    layout->addWidget(chkVencidas);
    layout->addWidget(chkReceber);
    layout->addLayout(row({new QLabel(QStringLiteral("Horário do aviso diário"), this), edtHora}));
    layout->addLayout(
        row({chkSilencio, edtSilencioDe, new QLabel(QStringLiteral("e"), this), edtSilencioAte}));
    layout->addWidget(chkMostrarValores);
    layout->addWidget(chkIconeContador);
    layout->addSpacing(8);
    layout->addWidget(lblNota);
    layout->addStretch();
    // The form shows the stored settings before it is first shown.
    load();
}

void ReminderSettingsPanel::load()
{
    display(ReminderSettings::load());
}

void ReminderSettingsPanel::display(const ReminderSettings& s)
{
    chkAtivo->setChecked(s.ativo);
    spnDias->setValue(s.dias);
    chkVencidas->setChecked(s.vencidas);
    chkReceber->setChecked(s.receber);
    edtHora->setTime(s.hora);
    chkSilencio->setChecked(s.silencio);
    edtSilencioDe->setTime(s.silencioDe);
    edtSilencioAte->setTime(s.silencioAte);
    chkMostrarValores->setChecked(s.mostrarValores);
    chkIconeContador->setChecked(s.iconeContador);
    // Kept only so that settings can hand it back; no widget shows it.
    lastRound_ = s.ultimaRodada;
    updateEnabled();
}

ReminderSettings ReminderSettingsPanel::settings() const
{
    ReminderSettings s;
    s.ativo = chkAtivo->isChecked();
    s.dias = spnDias->value();
    s.vencidas = chkVencidas->isChecked();
    s.receber = chkReceber->isChecked();
    s.hora = edtHora->time();
    s.silencio = chkSilencio->isChecked();
    s.silencioDe = edtSilencioDe->time();
    s.silencioAte = edtSilencioAte->time();
    s.mostrarValores = chkMostrarValores->isChecked();
    s.iconeContador = chkIconeContador->isChecked();
    s.ultimaRodada = lastRound_;
    return s;
}

bool ReminderSettingsPanel::save()
{
    ReminderSettings s = settings();
    // Quiet hours covering the whole day are refused before anything is written; false leaves the
    // widgets as they were.
    const QString refusal = s.refusal();
    if (!refusal.isEmpty()) {
        Prompter::instance().notice(refusal);
        return false;
    }
    // The hour is moved on the copy before comparing, so a moved hour counts as a change and gets
    // written.
    const QString moved = s.moveDailyHourOutOfQuietHours();
    // Settings left as they were are not written: a file the user never changed them in keeps
    // no section of them.
    const ReminderSettings stored = ReminderSettings::load();
    // Taken from the file rather than from what display saw, so a round stored while the panel was
    // open does not make the settings look changed.
    s.ultimaRodada = stored.ultimaRodada;
    if (s != stored)
        s.save();
    if (!moved.isEmpty()) {
        // When s.save throws, the exception leaves before this point, so the widget and the notice
        // change only after a write that went through or was not needed.
        edtHora->setTime(s.hora);
        Prompter::instance().notice(moved);
    }
    return true;
}

void ReminderSettingsPanel::updateEnabled()
{
    // The disabled fields keep their values, and those values are still saved.
    spnDias->setEnabled(chkAtivo->isChecked());
    for (QTimeEdit* t : {edtSilencioDe, edtSilencioAte})
        t->setEnabled(chkSilencio->isChecked());
}
