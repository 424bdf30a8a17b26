/*
 * The translator is parented to the application, so once installed it lives as long as the
 * application does; a failed load deletes it at once.
 */
#include "translations.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool InstallPolishTranslations(QApplication& app) {
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_pl"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QApplication::installTranslator(translator);
}
