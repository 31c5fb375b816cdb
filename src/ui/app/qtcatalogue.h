// Qt's own texts (standard dialog buttons, edit context menus, the file and colour dialogs) in
// the language of the loaded language module, from the catalogues the system's Qt ships.
#pragma once

#include <QObject>
#include <QTranslator>
#include <memory>

class CAppCore;

class QtCatalogue : public QObject
{
    Q_OBJECT
public:
    // Follows the core's language from now on; the current one is loaded at once.
    explicit QtCatalogue(CAppCore& core, QObject* parent = nullptr);
    ~QtCatalogue() override;

    // Where the catalogues are looked for: Qt's translations directory.
    static QString directory();
    // The language whose catalogue is installed; empty for English (or when the system has
    // no catalogue for the module's language).
    QString installedLanguage() const { return m_installed; }

private:
    void reload();

    CAppCore& m_core;
    std::unique_ptr<QTranslator> m_translator;
    QString m_installed;
};
