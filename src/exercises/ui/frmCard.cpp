/*
 * Lays out a task card window from a CardDesign and fills its two item labels. The constructor
 * builds the widgets with placeholder texts, then Form_Load() has the items drawn into the shared
 * state and reads them back from there into the labels. A warning from the draw goes to the report
 * callback, or to Qt's log if there is none.
 */
#include "exercises/ui/frmCard.h"

#include "widgets/Fonts.h"
#include "widgets/Headings.h"
#include "widgets/ScreenCentre.h"
#include "widgets/Twips.h"

#include <QLabel>
#include <QPushButton>

namespace urok {

namespace {
constexpr int ClientWidth = 8040;
}

// `state` and `random` are kept as references and must outlive the window. The strings of `design`
// are read only during construction; later only its list is used.
frmCard::frmCard(const CardDesign &design, SharedState &state, const QString &lessonDir, RandomSource &random,
    QWidget *parent, Report report)
    : QWidget(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint)
    , Метка1(new QLabel(this))
    , Метка6(new QLabel(this))
    , Комманда1(new QPushButton(this))
    , m_design(design)
    , m_state(state)
    , m_lessonDir(lessonDir)
    , m_random(random)
    , m_report(std::move(report))
    , m_item1(new QLabel(this))
    , m_item2(new QLabel(this))
{
    setObjectName(QString::fromUtf8(design.windowName));
    setWindowTitle(QString::fromUtf8(design.caption));
    setFixedSize(twipsSize(ClientWidth, design.clientHeight));

    makeHeading(Метка1, QStringLiteral("Метка1"), QString::fromUtf8(design.heading), QRect(120, 0, 7815, 375));

    // Items come from a lesson file: shown as plain text, wrapped at words,
    // cut off at the label's height.
    const struct
    {
        // Measures are twips. The second label starts at 1320 and ends at 1320 + 855 = 2175, above
        // the button at 2280; the first starts at 480, so an item1Height over 840 would overlap
        // the second.
        QLabel *label;
        const char *name;
        const char *placeholder;
        int top;
        int height;
    } items[] = {
        { m_item1, design.item1Name, design.placeholder1, 480, design.item1Height },
        { m_item2, design.item2Name, design.placeholder2, 1320, 855 },
    };
    for (const auto &item : items) {
        item.label->setObjectName(QString::fromUtf8(item.name));
        item.label->setGeometry(twipsRect(120, item.top, 7815, item.height));
        item.label->setFont(mainTextFont());
        item.label->setTextFormat(Qt::PlainText);
        item.label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        item.label->setWordWrap(true);
        item.label->setText(QString::fromUtf8(item.placeholder));
    }

    Комманда1->setObjectName(QStringLiteral("Комманда1"));
    Комманда1->setGeometry(twipsRect(design.exitLeft, 2280, 2535, 495));
    Комманда1->setFont(mainTextFont());
    Комманда1->setText(QStringLiteral("Выход"));
    // close() only hides the window unless WA_DeleteOnClose is set, which is not done here.
    connect(Комманда1, &QPushButton::clicked, this, &QWidget::close);

    // Lies just below the client area, so it is never seen.
    Метка6->setObjectName(QStringLiteral("Метка6"));
    Метка6->setGeometry(twipsRect(0, design.note6Top, 8055, 255));
    Метка6->setFrameStyle(QFrame::Box | QFrame::Plain);
    Метка6->setAlignment(Qt::AlignCenter);
    Метка6->setText(QStringLiteral("Нажмите \"выход\" когда закончите выполнять задание"));
    // Hidden as well: a screen reader would read it out as shown.
    Метка6->hide();

    centreOnScreen(this);

    // Must come last: it replaces the placeholder texts set above.
    Form_Load();
}

void frmCard::Form_Load()
{
    // The draw must precede both cardText() calls, which read the items from the state. A warning
    // does not stop the labels from being set.
    const TeacherWarning warning = drawCards(m_design.list, m_state, m_lessonDir, m_random);
    if (!warning.isEmpty() && m_report)
        m_report(warning);
    else if (!warning.isEmpty())
        qWarning().noquote() << QStringLiteral("urok: ") + warning.line;
    m_item1->setText(cardText(m_design.list, m_state, 1));
    m_item2->setText(cardText(m_design.list, m_state, 2));
}

} // namespace urok
