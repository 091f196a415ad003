#include "Reports/BrandingStore.h"

#include <QSettings>
#include <QVariant>

namespace BrandingStore {

namespace {

// Named explicitly so the file is ~/.config/Vendrimo/Vendrimo.conf whatever
// the process set as its organisation.
QSettings settingsFile() { return QSettings(QStringLiteral("Vendrimo"), QStringLiteral("Vendrimo")); }

} // namespace

ReportBranding load()
{
    const QVariant stored = settingsFile().value(settingsKey);
    if (!stored.isValid())
        return {};
    // Written as text; read bytes too, so a value set by hand still loads.
    const QByteArray json = stored.typeId() == QMetaType::QString ? stored.toString().toUtf8() : stored.toByteArray();
    return ReportBranding::fromJson(json).value_or(ReportBranding{});
}

void save(const ReportBranding& branding)
{
    QSettings settings(QStringLiteral("Vendrimo"), QStringLiteral("Vendrimo"));
    settings.setValue(settingsKey, QString::fromUtf8(branding.toJson()));
    settings.sync();
}

ReportBranding update(const std::function<void(ReportBranding&)>& edit)
{
    ReportBranding branding = load();
    edit(branding);
    save(branding);
    return branding;
}

} // namespace BrandingStore
