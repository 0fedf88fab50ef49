/*
 * Reads and writes the reminders' settings as text values in one section of the settings file
 * through LerIni and GravarIni, and answers questions about the quiet hours. Flags are stored as
 * "S" or "N" and times as "HH:mm". load starts from the struct's defaults and replaces each one
 * only when the stored text parses, so a missing key and a bad one look alike. The last round's
 * day is written on its own by storeLastRound, and save leaves it alone. isQuiet, roundTime,
 * refusal and moveDailyHourOutOfQuietHours work on the values in hand and touch no file.
 */
#include "reminders/ReminderSettings.h"

#include "base/Format.h"
#include "base/IniFile.h"

const QString ReminderSettings::kSection = QStringLiteral("lembretes");

namespace {
const QString kTimeFormat = QStringLiteral("HH:mm");

// Every value is trimmed, so stray spaces around it do not make it unreadable.
QString read(const char* key)
{
    return LerIni(ReminderSettings::kSection, QLatin1String(key)).trimmed();
}

// "S" and "N" as the settings file writes them; anything else keeps the default.
bool readFlag(const char* key, bool fallback)
{
    // Upper-cased first, so "s" and "n" count too.
    const QString v = read(key).toUpper();
    if (v == QLatin1String("S"))
        return true;
    if (v == QLatin1String("N"))
        return false;
    return fallback;
}

QTime readTime(const char* key, const QTime& fallback)
{
    const QString v = read(key);
    // "9:00" and "09:00" alike; seconds are not kept.
    const QTime t = QTime::fromString(v, QStringLiteral("H:mm"));
    return t.isValid() ? t : fallback;
}

void write(const char* key, const QString& value)
{
    GravarIni(ReminderSettings::kSection, QLatin1String(key), value);
}

QString flag(bool on)
{
    return on ? QStringLiteral("S") : QStringLiteral("N");
}
}  // namespace

ReminderSettings ReminderSettings::load()
{
    ReminderSettings s;
    s.ativo = readFlag("ativo", s.ativo);
    bool ok = false;
    // The day count must parse as a whole number from 0 to kMaxDias; "45", "-1" or "três" leave
    // the default of 3.
    const int dias = read("dias").toInt(&ok);
    if (ok && dias >= 0 && dias <= kMaxDias)
        s.dias = dias;
    s.vencidas = readFlag("vencidas", s.vencidas);
    s.receber = readFlag("receber", s.receber);
    s.hora = readTime("hora", s.hora);
    s.silencio = readFlag("silencio", s.silencio);
    s.silencioDe = readTime("silencioDe", s.silencioDe);
    s.silencioAte = readTime("silencioAte", s.silencioAte);
    s.mostrarValores = readFlag("mostrarValores", s.mostrarValores);
    s.iconeContador = readFlag("iconeContador", s.iconeContador);
    // Unlike the other keys, this one has no fallback: whatever Format::parseDate answers for the
    // text is kept.
    s.ultimaRodada = Format::parseDate(read("ultimaRodada"));
    return s;
}

void ReminderSettings::save() const
{
    write("ativo", flag(ativo));
    write("dias", QString::number(dias));
    write("vencidas", flag(vencidas));
    write("receber", flag(receber));
    write("hora", hora.toString(kTimeFormat));
    write("silencio", flag(silencio));
    write("silencioDe", silencioDe.toString(kTimeFormat));
    write("silencioAte", silencioAte.toString(kTimeFormat));
    write("mostrarValores", flag(mostrarValores));
    write("iconeContador", flag(iconeContador));
}

void ReminderSettings::storeLastRound(const QDate& day)
{
    // An invalid day writes an empty value; the key itself stays in the file.
    write("ultimaRodada", day.isValid() ? Format::date(day) : QString());
}

bool ReminderSettings::isQuiet(const QTime& time) const
{
    // Equal bounds count as no quiet at all here; refusal is what turns that case away.
    if (!silencio || silencioDe == silencioAte)
        return false;
    // Seconds and milliseconds are dropped, so 08:00:30 compares as 08:00 against the bounds.
    const QTime t(time.hour(), time.minute());
    // A window inside one day, such as 13:00 to 15:00, includes its start and excludes its end.
    if (silencioDe < silencioAte)
        return t >= silencioDe && t < silencioAte;
    // A window across midnight, such as the default 21:00 to 08:00: 22:30 and 07:59 are quiet,
    // 08:00 and 20:59 are not.
    return t >= silencioDe || t < silencioAte;
}

QTime ReminderSettings::roundTime() const
{
    // With the default quiet hours, a daily hour of 07:00 falls inside them and the round runs at
    // 08:00.
    return isQuiet(hora) ? silencioAte : hora;
}

QString ReminderSettings::refusal() const
{
    if (silencio && silencioDe == silencioAte)
        return QStringLiteral(
            "O horário de silêncio não pode cobrir o dia todo; para não receber avisos, "
            "desmarque 'Avisar contas…'.");
    return QString();
}

QString ReminderSettings::moveDailyHourOutOfQuietHours()
{
    if (!isQuiet(hora))
        return QString();
    hora = silencioAte;
    return QStringLiteral("O aviso diário cai no horário de silêncio; será mostrado às %1.")
        .arg(hora.toString(kTimeFormat));
}

// ultimaRodada is compared too, so a caller comparing only the editable settings must first make
// that field equal on both sides.
bool ReminderSettings::operator==(const ReminderSettings& o) const
{
    return ativo == o.ativo && dias == o.dias && vencidas == o.vencidas && receber == o.receber &&
           hora == o.hora && silencio == o.silencio && silencioDe == o.silencioDe &&
           silencioAte == o.silencioAte && mostrarValores == o.mostrarValores &&
           iconeContador == o.iconeContador && ultimaRodada == o.ultimaRodada;
}
