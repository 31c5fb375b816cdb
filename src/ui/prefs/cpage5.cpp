// The language page.
#include "ui/prefs/cpage5.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "core/app/appcore.h"
#include "core/prefs/preferencesvalues.h"

namespace {

constexpr int kLanguageName = 32867;

} // namespace

CPage5::CPage5(CAppCore& core, QWidget* parent) : PreferencesPage(core, 32855, parent)
{
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("languages"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* layout = new QVBoxLayout(this);
    // The page's own caption, the same in every language.
    layout->addWidget(new QLabel(QStringLiteral("Select the language:"), this));
    layout->addWidget(m_list, 1);
}

void CPage5::load(const PreferencesValues& v)
{
    m_loaded = v.language;
    m_list->clear();
    auto* english = new QListWidgetItem(QStringLiteral("English"), m_list);
    english->setData(FileRole, QString());
    const QStringList files = m_core.LanguageModules();
    for (const QString& file : files) {
        const QString name = m_core.GetLanguageName(file, kLanguageName);
        // The language's own name; the file it comes from is there for whoever asks.
        auto* item = new QListWidgetItem(name, m_list);
        item->setToolTip(file);
        item->setData(FileRole, file);
        if (file == v.language)
            m_list->setCurrentItem(item);
    }
    if (v.language.isEmpty())
        m_list->setCurrentItem(english);
}

void CPage5::store(PreferencesValues& v) const
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    v.language = selected.isEmpty() ? m_loaded : selected.front()->data(FileRole).toString();
}
