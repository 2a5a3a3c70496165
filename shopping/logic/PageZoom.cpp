/*
 * Steps zoom factors along a fixed ladder and keeps each page's factor in an INI file under a
 * "zoom/" key; a missing, unparsable or out-of-range stored value reads back as 1.0.
 */
#include "shopping/logic/PageZoom.h"

#include <QSettings>

#include <array>
#include <cmath>

namespace cartwyn {

namespace {

constexpr std::array<double, 17> kSteps{0.25, 0.33, 0.5,  0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                                        1.25, 1.5,  1.75, 2.0,  2.5,  3.0, 4.0, 5.0};
// Tolerance for comparing doubles, so a factor within it of a step counts as that step.
constexpr double kSame = 0.001;

QString KeyFor(const QString &page)
{
    // A settings key may not hold '/' as text; the path stays readable.
    QString key = page;
    // For example, "shop/list" becomes "zoom/shop|list".
    key.replace(u'/', u'|');
    return QStringLiteral("zoom/") + key;
}

bool Usable(double factor)
{
    return std::isfinite(factor) && factor >= kSteps.front() - kSame &&
           factor <= kSteps.back() + kSame;
}

} // namespace

double NextZoomStep(double current, int direction)
{
    if (!std::isfinite(current))
        return 1.0;
    if (direction > 0) {
        // Takes the first step clearly above current: 1.2 gives 1.25, and anything at or beyond
        // 5.0 stays at 5.0.
        for (double step : kSteps)
            if (step > current + kSame)
                return step;
        return kSteps.back();
    }
    if (direction < 0) {
        for (auto it = kSteps.rbegin(); it != kSteps.rend(); ++it)
            if (*it < current - kSame)
                return *it;
        return kSteps.front();
    }
    return current;
}

PageZoomStore::PageZoomStore(QString iniPath) : m_iniPath(std::move(iniPath)) {}

double PageZoomStore::Zoom(const QString &page) const
{
    if (m_iniPath.isEmpty())
        return 1.0;
    const QSettings settings(m_iniPath, QSettings::IniFormat);
    bool ok = false;
    const double factor = settings.value(KeyFor(page)).toDouble(&ok);
    return ok && Usable(factor) ? factor : 1.0;
}

bool PageZoomStore::SetZoom(const QString &page, double factor) const
{
    if (m_iniPath.isEmpty() || !Usable(factor))
        return false;
    QSettings settings(m_iniPath, QSettings::IniFormat);
    // A factor of 1.0 removes the key instead, since Zoom already gives 1.0 when the key is
    // missing.
    if (std::abs(factor - 1.0) < kSame)
        settings.remove(KeyFor(page));
    else
        settings.setValue(KeyFor(page), factor);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace cartwyn
