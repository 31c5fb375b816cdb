// The appearance page.
#include "ui/prefs/cpage6.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/app/appcore.h"
#include "core/prefs/preferencesvalues.h"
#include "ui/prefs/preferencesservices.h"
#include "ui/prefs/previewtree.h"
#include "ui/widgets/ccolorlabel.h"
#include "ui/widgets/cfontlistcombo.h"
#include "ui/widgets/colorref.h"

namespace {

using Opt = PreferencesTarget::TreeOption;

// Check boxes in the order they are shown: caption, option.
struct OptionRow
{
    int caption;
    Opt option;
    const char* name;
};
constexpr OptionRow kOptions[4] = {
    {32848, Opt::Lines, "showLines"},
    {32849, Opt::LinesAtRoot, "showButtons"},
    {32850, Opt::SingleExpand, "singleExpand"},
    {32851, Opt::HotTracking, "hotTracking"},
};

// The colour grid: row caption, then window background, text and text background keys.
struct ColourRow
{
    int caption;
    SettingKey form, text, back;
};
constexpr ColourRow kColourRows[6] = {
    {32841, SettingKey::MainBCform, SettingKey::MainBCtxt, SettingKey::MainBC},
    {32842, SettingKey::NewBCform, SettingKey::NewBCtxt, SettingKey::NewBC},
    {32843, SettingKey::ResBCform, SettingKey::ResBCtxt, SettingKey::ResBC},
    {32844, SettingKey::ArcBCform, SettingKey::ArcBCtxt, SettingKey::ArcBC},
    {32845, SettingKey::SusBCform, SettingKey::SusBCtxt, SettingKey::SusBC},
    {32846, SettingKey::ChatBCform, SettingKey::ChatBCtxt, SettingKey::ChatBC},
};

const QStringList kSizes = {QStringLiteral("6"),  QStringLiteral("8"),  QStringLiteral("9"),  QStringLiteral("10"),
                            QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"),
                            QStringLiteral("18"), QStringLiteral("20")};

// The desktop's colour that a key follows while none is chosen for it.
QColor desktopColour(SettingKey key)
{
    const QPalette palette = QApplication::palette();
    for (const ColourRow& row : kColourRows) {
        if (key == row.form)
            return palette.color(QPalette::Window);
        if (key == row.text)
            return palette.color(QPalette::Text);
    }
    return palette.color(QPalette::Base);
}

QColor shownColour(SettingKey key, quint32 ref)
{
    return ColorRef::toColor(ref, desktopColour(key));
}

int optionValue(const PreferencesValues& v, Opt option)
{
    switch (option) {
    case Opt::LinesAtRoot: return v.setLines;
    case Opt::Lines: return v.setPlus;
    case Opt::SingleExpand: return v.setOneClick;
    case Opt::HotTracking: return v.setHotTrack;
    }
    return 0;
}

} // namespace

CPage6::CPage6(CAppCore& core, PreferencesServices& services, QWidget* parent)
    : PreferencesPage(core, 32837, parent), m_services(services)
{
    m_sample = new PreviewTree(this);
    m_sample->setObjectName(QStringLiteral("sampleTree"));
    m_sample->fillSample(text(57347));
    m_sample->setFixedHeight(m_sample->sizeHintForRow(0) * 5 + 8);

    auto* optionsColumn = new QVBoxLayout;
    for (int i = 0; i < 4; ++i) {
        m_options[i] = new QCheckBox(text(kOptions[i].caption), this);
        m_options[i]->setObjectName(QLatin1String(kOptions[i].name));
        optionsColumn->addWidget(m_options[i]);
        connect(m_options[i], &QCheckBox::toggled, this, [this, i](bool on) {
            m_sample->setOption(kOptions[i].option, on);
        });
    }
    optionsColumn->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addLayout(optionsColumn, 1);
    top->addWidget(m_sample, 1);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    const int headers[3] = {32838, 32839, 32840};
    for (int c = 0; c < 3; ++c) {
        auto* h = new QLabel(text(headers[c]), this);
        h->setAlignment(Qt::AlignCenter);
        h->setWordWrap(true);
        grid->addWidget(h, 0, c + 1);
    }
    for (int r = 0; r < 6; ++r) {
        grid->addWidget(new QLabel(text(kColourRows[r].caption), this), r + 1, 0);
        const SettingKey keys[3] = {kColourRows[r].form, kColourRows[r].text, kColourRows[r].back};
        for (int c = 0; c < 3; ++c) {
            auto* box = new CColorLabel(this);
            box->setObjectName(QLatin1String(Settings::info(keys[c]).name));
            box->setFrameStyle(QFrame::Box | QFrame::Plain);
            box->setFixedSize(44, 16);
            box->setCursor(Qt::PointingHandCursor);
            // Reached with Tab, chosen with Space; the row and column say which colour it is.
            box->setFocusPolicy(Qt::StrongFocus);
            box->setToolTip(text(kColourRows[r].caption).remove(QLatin1Char(':')).trimmed() + QStringLiteral(" - ")
                            + text(headers[c]).simplified());
            box->setAccessibleName(box->toolTip());
            grid->addWidget(box, r + 1, c + 1, Qt::AlignCenter);
            m_boxes.insert(keys[c], box);
            const SettingKey key = keys[c];
            connect(box, &CColorLabel::clicked, this, [this, key] { pickColour(key); });
        }
    }
    // The main window has no background of its own to colour: its box is not shown, and the
    // value is carried through unchanged.
    m_boxes.value(SettingKey::MainBCform)->hide();
    grid->setColumnStretch(4, 1);
    auto* hint = new QLabel(text(32847), this);

    m_fonts = new CFontListCombo(this);
    m_fonts->setObjectName(QStringLiteral("fontName"));
    m_fonts->fill();
    m_sizes = new QComboBox(this);
    m_sizes->setObjectName(QStringLiteral("fontSize"));
    m_sizes->addItems(kSizes);
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(m_fonts);
    fontRow->addWidget(m_sizes);
    fontRow->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grid);
    layout->addWidget(hint);
    layout->addWidget(new QLabel(text(32862), this));
    layout->addLayout(fontRow);
    layout->addStretch(1);
}

QCheckBox* CPage6::optionBox(PreferencesTarget::TreeOption option) const
{
    for (int i = 0; i < 4; ++i)
        if (kOptions[i].option == option)
            return m_options[i];
    return nullptr;
}

void CPage6::load(const PreferencesValues& v)
{
    for (int i = 0; i < 4; ++i)
        m_options[i]->setChecked(optionValue(v, kOptions[i].option) != 0);
    for (SettingKey key : PreferencesValues::colourKeys()) {
        m_colours.insert(key, v.colour(key));
        m_boxes.value(key)->setBackgroundColor(shownColour(key, v.colour(key)));
    }
    m_sample->setColours(shownColour(SettingKey::MainBC, v.colour(SettingKey::MainBC)),
                         shownColour(SettingKey::MainBCtxt, v.colour(SettingKey::MainBCtxt)));
    // No font stored: the lists show the desktop's, which stays unstored unless changed here.
    const QFont desktop = QApplication::font();
    m_fonts->selectFamily(v.fontName.isEmpty() ? desktop.family() : v.fontName);
    m_shownFamily = m_fonts->selectedFamily();
    const QString size = QString::number(v.fontSize > 0 ? v.fontSize : desktop.pointSize());
    int i = m_sizes->findText(size);
    if (i < 0) {
        // A size set elsewhere stays as it is rather than turning into nothing.
        m_sizes->addItem(size);
        i = m_sizes->count() - 1;
    }
    m_sizes->setCurrentIndex(i);
    m_shownSize = m_sizes->currentText();
    showOptions();
}

void CPage6::store(PreferencesValues& v) const
{
    for (int i = 0; i < 4; ++i) {
        const int on = m_options[i]->isChecked() ? 1 : 0;
        switch (kOptions[i].option) {
        case Opt::LinesAtRoot: v.setLines = on; break;
        case Opt::Lines: v.setPlus = on; break;
        case Opt::SingleExpand: v.setOneClick = on; break;
        case Opt::HotTracking: v.setHotTrack = on; break;
        }
    }
    for (auto it = m_colours.cbegin(); it != m_colours.cend(); ++it)
        v.setColour(it.key(), it.value());
    if (!m_fonts->selectedFamily().isEmpty() && m_fonts->selectedFamily() != m_shownFamily)
        v.fontName = m_fonts->selectedFamily();
    bool ok = false;
    const int size = m_sizes->currentText().toInt(&ok);
    if (ok && size > 0 && m_sizes->currentText() != m_shownSize)
        v.fontSize = size;
}

void CPage6::showOptions()
{
    for (int i = 0; i < 4; ++i)
        m_sample->setOption(kOptions[i].option, m_options[i]->isChecked());
}

void CPage6::pickColour(SettingKey key)
{
    const std::optional<QColor> chosen = m_services.chooseColor(this, shownColour(key, m_colours.value(key)));
    if (!chosen)
        return;
    const quint32 ref = ColorRef::fromColor(*chosen);
    m_colours.insert(key, ref);
    m_boxes.value(key)->setBackgroundColor(*chosen);
    if (key == SettingKey::MainBC || key == SettingKey::MainBCtxt)
        m_sample->setColours(shownColour(SettingKey::MainBC, m_colours.value(SettingKey::MainBC)),
                             shownColour(SettingKey::MainBCtxt, m_colours.value(SettingKey::MainBCtxt)));
}
