/*
 * Keeps the forecast options as strings in the "previsao" section through LerIni and GravarIni,
 * trimming whatever is read. load starts from the ForecastOptions defaults and replaces a field
 * only when its text parses to an accepted value, while store writes every field back. Flags
 * accept "S" or "N" in any case; anything else gives the default.
 */
#include "reports/ForecastSettings.h"

#include "base/IniFile.h"

namespace {

const QString kSection = QStringLiteral("previsao");

QString read(const char* key)
{
    return LerIni(kSection, QString::fromLatin1(key)).trimmed();
}

bool flag(const char* key, bool byDefault)
{
    const QString v = read(key);
    if (v.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0)
        return true;
    if (v.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0)
        return false;
    return byDefault;
}

void write(const char* key, const QString& value)
{
    GravarIni(kSection, QString::fromLatin1(key), value);
}

QString yesNo(bool v)
{
    return v ? QStringLiteral("S") : QStringLiteral("N");
}

}  // namespace

ForecastOptions ForecastSettings::load()
{
    ForecastOptions o;
    bool ok = false;
    // "Todas" or any other non-number fails toInt, and zero or a negative code is ignored too, so
    // the account stays at its default.
    const int account = read("conta").toInt(&ok);
    if (ok && account > 0)
        o.account = account;
    const int horizon = read("horizonte").toInt(&ok);
    // Only the four offered horizons are taken; 45, for example, leaves the default.
    if (ok && (horizon == 30 || horizon == 60 || horizon == 90 || horizon == 180))
        o.horizon = horizon;
    o.includeStandard = flag("incluirPadrao", true);
    o.includeOverdue = flag("incluirVencidos", true);
    return o;
}

void ForecastSettings::store(const ForecastOptions& o)
{
    // No account is written as "Todas", which load then reads as not a number.
    write("conta", o.account ? QString::number(*o.account) : QStringLiteral("Todas"));
    write("horizonte", QString::number(o.horizon));
    write("incluirPadrao", yesNo(o.includeStandard));
    write("incluirVencidos", yesNo(o.includeOverdue));
}

bool ForecastSettings::warnNegative()
{
    return flag("avisarNegativo", false);
}

void ForecastSettings::storeWarnNegative(bool warn)
{
    write("avisarNegativo", yesNo(warn));
}
