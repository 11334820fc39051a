#include "PrintFont.h"

namespace {

const QStringList& cjkFamilies()
{
    static const QStringList families{QStringLiteral("Noto Sans CJK SC"),
                                      QStringLiteral("Noto Serif CJK SC")};
    return families;
}

} // namespace

QFont PrintFont::chinese(double pointSize)
{
    QFont font(cjkFamilies().first());
    font.setFamilies(cjkFamilies());
    font.setPointSizeF(pointSize);
    return font;
}

QFont PrintFont::latinFirst(const QString& latinFamily, double pointSize)
{
    QFont font(latinFamily);
    font.setFamilies(QStringList{latinFamily} + cjkFamilies());
    font.setPointSizeF(pointSize);
    return font;
}
