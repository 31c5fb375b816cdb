// Loading and switching Qt's own catalogue with the language module.
#include "ui/app/qtcatalogue.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>

#include "core/app/appcore.h"

Q_LOGGING_CATEGORY(lcApp, "qm.app")

QtCatalogue::QtCatalogue(CAppCore& core, QObject* parent) : QObject(parent), m_core(core)
{
    connect(&m_core, &CAppCore::languageChanged, this, &QtCatalogue::reload);
    reload();
}

QtCatalogue::~QtCatalogue()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}

QString QtCatalogue::directory()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

void QtCatalogue::reload()
{
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    m_installed.clear();
    const QString code = m_core.LanguageCode();
    if (code.isEmpty() || QLocale(code).language() == QLocale::English)
        return;
    // "qt_<lang>" gathers the catalogues of every Qt module (qtbase, qtmultimedia, ...).
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(code), QStringLiteral("qt"), QStringLiteral("_"), directory())) {
        qCWarning(lcApp, "No Qt catalogue for language %s in %s: Qt's own texts stay in English",
                  qPrintable(code), qPrintable(directory()));
        return;
    }
    QCoreApplication::installTranslator(translator.get());
    m_translator = std::move(translator);
    m_installed = code;
}
