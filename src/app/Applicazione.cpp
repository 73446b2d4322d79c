#include "app/Applicazione.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "platform/FileVersion.h"
#include "report/Fonts.h"
#include "ui/Accessibility.h"

namespace {

// Qt's own texts (buttons of the message boxes, calendar, context menus) in Italian.
void caricaTraduzioni(QCoreApplication& app)
{
    auto* qt = new QTranslator(&app);
    if (qt->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
}

} // namespace

void impostaNomeETraduzioni(QCoreApplication& app)
{
    QCoreApplication::setApplicationName(QStringLiteral("Brevora"));
    QCoreApplication::setApplicationVersion(platform::FileVersion::ownVersion());
    caricaTraduzioni(app);
}

void impostaApplicazione(QApplication& app)
{
    impostaNomeETraduzioni(app);
    // The desktop matches the windows to the installed launcher and its icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("it.brevora.Brevora"));
    // The templates name Tahoma, Arial and Calibri; the metric-compatible free fonts stand in for them.
    report::installFontSubstitutions();
    // Combo boxes tell screen readers their captions, not only what they hold.
    ui::installAccessibility();
}
