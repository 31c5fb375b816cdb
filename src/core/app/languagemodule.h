// One loaded language module (Lang???.qm): translations of the string table and of the menus,
// looked up by the English text and the id, as the table marks them for the translators.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTranslator>
#include <memory>

class LanguageModule
{
public:
    // The module in exactly this file, or null when it is missing, too large or not a module.
    // No other file is tried in its place (no suffixes, no shorter names).
    static std::unique_ptr<LanguageModule> load(const QString& filePath);
    // The module in these bytes, or null when they are not a well-formed one.
    static std::unique_ptr<LanguageModule> fromData(const QByteArray& data);

    // Whether bytes are a translation file whose every offset and length stays inside it. The
    // framework's reader trusts them (a damaged file makes it read past its end or divide by
    // zero), so a module is checked with this before it is handed over. A file that names other
    // files to load along with it is refused as well: a module stands alone.
    static bool isWellFormed(const QByteArray& data);

    // The translation of string id, or an empty string when the module has none.
    QString string(int id) const;
    // The translation of a menu item's English text, or an empty string.
    QString menuText(int commandId, const char* english) const;
    // The language the module is written in ("de", "ru_RU"), as its file declares; empty when
    // it declares none.
    QString languageCode() const { return m_translator.language(); }

private:
    LanguageModule() = default;

    QByteArray m_data; // the translator reads from these bytes; they live as long as it does
    QTranslator m_translator;
};
