#include "report/Fonts.h"

#include <QFont>
#include <QStringList>

namespace report {

void installFontSubstitutions()
{
    const struct
    {
        const char* family;
        const char* standIn;
    } substitutions[] = {{"Tahoma", "Liberation Sans"}, {"Arial", "Liberation Sans"}, {"Calibri", "Carlito"}};
    for (const auto& s : substitutions) {
        const QString family = QString::fromLatin1(s.family);
        const QString standIn = QString::fromLatin1(s.standIn);
        // Checking first keeps a repeated call from adding the same substitute to the family's
        // list twice.
        if (!QFont::substitutes(family).contains(standIn))
            QFont::insertSubstitution(family, standIn);
    }
}

} // namespace report
