#include "shell/frmTranslate.h"

#include "exercises/GrammarHunt.h"
#include "exercises/ui/frm2.h"
#include "exercises/ui/frm3.h"
#include "exercises/ui/frmNastroy.h"
#include "pages/ui/frmGOODtrans.h"
#include "pages/ui/frmSLOVAR.h"
#include "pages/ui/frmTAB.h"
#include "reading/LessonText.h"
#include "teacher/PasswordState.h"
#include "teacher/ui/frmPASS4.h"
#include "teacher/ui/frmPass.h"
#include "widgets/AboveAll.h"
#include "widgets/Fonts.h"
#include "widgets/Headings.h"
#include "widgets/Pictures.h"
#include "widgets/ScreenCentre.h"
#include "widgets/Twips.h"
#include "widgets/WordLabel.h"
#include "widgets/WrapButton.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>

namespace urok {

namespace {

struct ButtonDesign
{
    WrapButton *frmTranslate::*member;
    const char *name;
    const char *caption; // UTF-8
    int left, top, width, height;
    bool hidden;
    bool handCursor;
};

// The buttons with a caption, as designed (twips).
const ButtonDesign buttonDesigns[] = {
    { &frmTranslate::Комманда1, "Комманда1", "настройка", 9120, 2640, 975, 735, true, false },
    { &frmTranslate::Комманда2, "Комманда2", "сбросить все флаги", 9120, 3480, 975, 735, true, false },
    { &frmTranslate::btn1, "btn1", "Задание 1", 120, 6240, 975, 615, false, true },
    { &frmTranslate::btnSlovar, "btnSlovar", "словарь", 1200, 6240, 975, 615, false, true },
    { &frmTranslate::btnGOOD, "btnGOOD", "показать перевод", 2280, 6240, 975, 615, false, true },
    { &frmTranslate::btnVOPenglish, "btnVOPenglish", "Задание 2", 3480, 6240, 975, 615, false, true },
    { &frmTranslate::btnTRANSengl, "btnTRANSengl", "Задание 3", 4560, 6240, 975, 615, false, true },
    { &frmTranslate::btn4, "btn4", "Задание 4", 5760, 6240, 975, 615, false, true },
    { &frmTranslate::btnTAB, "btnTAB", "таблицы", 6840, 6240, 975, 615, false, true },
    { &frmTranslate::btnEND4, "btnEND4", "я закончил 4 задание", 7920, 6240, 975, 615, true, true },
    { &frmTranslate::btnexit, "btnexit", "Выход", 9240, 6240, 855, 615, false, true },
};

// The order in which the resize sequence places the command bar.
WrapButton *frmTranslate::*const commandBarOrder[] = {
    &frmTranslate::btnSlovar,
    &frmTranslate::btnVOPenglish,
    &frmTranslate::btnTRANSengl,
    &frmTranslate::btn4,
    &frmTranslate::btnGOOD,
    &frmTranslate::btnexit,
    &frmTranslate::btn1,
    &frmTranslate::btnTAB,
    &frmTranslate::btnEND4,
};

constexpr int LabelHeightTwips = 300;

} // namespace

frmTranslate::frmTranslate(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_state(context.state)
    , m_labels([this](const QString &caption) { return measureCaption(caption); })
    , m_picker([this] { return new frmNastroy(m_state, m_context.lessonDir); })
    , m_task2([this] { return new frm2(m_state, m_context.lessonDir, m_context.random, nullptr, teller()); })
    , m_task3([this] { return new frm3(m_state, m_context.lessonDir, m_context.random, nullptr, teller()); })
    , m_dictionary([this] { return new frmSLOVAR(m_context.lessonDir); })
    , m_translation([this] { return new frmGOODtrans(m_context.lessonDir); })
    , m_tables([this] { return new frmTAB(m_context.lessonDir); })
{
    setObjectName(QStringLiteral("frmTranslate"));
    setWindowTitle(QStringLiteral("Задание №1"));
    // The window's own font is the text's, which the word labels inherit:
    // a thousand labels then share one font rather than each resolving a
    // copy of its own. The captioned buttons take the designs' dialog font,
    // so that their captions wrap within their narrow buttons as designed
    // whatever the desktop's own font is.
    setFont(mainTextFont());
    buildControls();
    // The teacher's choice, read at the start: lines besides the colours of the hunt.
    setMarksNotOnlyColour(m_context.teacher.marksNotOnlyByColour);
}

frmTranslate::~frmTranslate() = default;

frm2 *frmTranslate::task2Window() const
{
    return m_task2.window();
}
frm3 *frmTranslate::task3Window() const
{
    return m_task3.window();
}
frmSLOVAR *frmTranslate::dictionaryWindow() const
{
    return m_dictionary.window();
}
frmGOODtrans *frmTranslate::translationWindow() const
{
    return m_translation.window();
}
frmTAB *frmTranslate::tablesWindow() const
{
    return m_tables.window();
}

void frmTranslate::buildControls()
{
    QLabel *instruction = new QLabel(this);
    makeHeading(instruction, QStringLiteral("met1"),
        QStringLiteral("Пользуясь словарем новых слов, переведите текст на экране."), QRect(555, 0, 8655, 615));
    instruction->setProperty("index", 0);
    met1[0] = instruction;

    lineUp = { 960, 720, 8760, 720 };
    LineDown = { 960, 6000, 8760, 6000 };

    // Labels 0 and 1 of the collection are part of the design.
    makeWordLabels(2);
    syncLabels();

    const QCursor hand = pointingHandCursor();
    const auto pictureButton = [&](const char *name, const QImage &picture, const QString &accessibleName, int top) {
        QPushButton *button = new QPushButton(this);
        button->setFont(dialogFont());
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(twipsRect(9000, top, 615, 1095));
        button->setIcon(QIcon(QPixmap::fromImage(picture)));
        button->setIconSize(picture.size());
        button->setCursor(hand);
        button->setAccessibleName(accessibleName);
        button->setAutoDefault(false);
        return button;
    };
    btnUP = pictureButton("btnUP", scrollUpImage(), QStringLiteral("Прокрутить вверх"), 1440);
    btnDown = pictureButton("btnDown", scrollDownImage(), QStringLiteral("Прокрутить вниз"), 4440);
    connect(btnUP, &QPushButton::clicked, this, &frmTranslate::btnUP_Click);
    connect(btnDown, &QPushButton::clicked, this, &frmTranslate::btnDown_Click);

    for (const ButtonDesign &design : buttonDesigns) {
        WrapButton *button = new WrapButton(QString::fromUtf8(design.caption), this);
        button->setFont(dialogFont());
        button->setObjectName(QString::fromUtf8(design.name));
        button->setGeometry(twipsRect(design.left, design.top, design.width, design.height));
        button->setAutoDefault(false);
        if (design.handCursor)
            button->setCursor(hand);
        if (design.hidden)
            button->hide();
        this->*design.member = button;
    }
    if (m_context.authorMode) {
        Комманда1->show();
        Комманда2->show();
    }
    connect(btnexit, &QPushButton::clicked, this, &frmTranslate::btnexit_Click);
    connect(btnSlovar, &QPushButton::clicked, this, [this] { m_dictionary.open(); });
    connect(btnGOOD, &QPushButton::clicked, this, &frmTranslate::btnGOOD_Click);
    connect(btnVOPenglish, &QPushButton::clicked, this, [this] { m_task2.open(); });
    connect(btnTRANSengl, &QPushButton::clicked, this, [this] { m_task3.open(); });
    connect(btnTAB, &QPushButton::clicked, this, [this] { m_tables.open(); });
    connect(btn4, &QPushButton::clicked, this, &frmTranslate::btn4_Click);
    connect(btnEND4, &QPushButton::clicked, this, &frmTranslate::btnEND4_Click);
    connect(Комманда1, &QPushButton::clicked, this, &frmTranslate::Комманда1_Click);
    connect(Комманда2, &QPushButton::clicked, this, &frmTranslate::Комманда2_Click);

    // Focus order among the buttons; hidden ones take no focus.
    m_focusOrder = { btnUP, btnDown, btnexit, btnSlovar, btnGOOD, btnVOPenglish, btnTRANSengl, btn4, btn1, btnTAB,
        Комманда1, Комманда2, btnEND4 };
    for (size_t i = 1; i < m_focusOrder.size(); ++i)
        setTabOrder(m_focusOrder[i - 1], m_focusOrder[i]);

    // The reading text as one stop after them: a bare widget over the text
    // area that only holds the keyboard focus. Mouse and wheel go through it
    // to the labels and the window beneath, and it paints nothing.
    m_textStop = new QWidget(this);
    m_textStop->setObjectName(QStringLiteral("textFocus"));
    m_textStop->setAccessibleName(QStringLiteral("Текст урока"));
    m_textStop->setAccessibleDescription(QStringLiteral("стрелки — по словам, пробел — выделить"));
    m_textStop->setFocusPolicy(Qt::TabFocus);
    m_textStop->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_textStop->lower();
    m_textStop->installEventFilter(this);
    setTabOrder(btnEND4, m_textStop);
    btnUP->setFocus();
}

float frmTranslate::outerWidth() const
{
    return pxToTwips(frameGeometry().width());
}

float frmTranslate::outerHeight() const
{
    return pxToTwips(frameGeometry().height());
}

float frmTranslate::measureCaption(const QString &caption)
{
    auto it = m_widthCache.constFind(caption);
    if (it != m_widthCache.constEnd())
        return *it;
    const float width = pxToTwips(text.empty() ? QFontMetrics(mainTextFont()).horizontalAdvance(caption)
                                               : text.front()->fontMetrics().horizontalAdvance(caption));
    m_widthCache.insert(caption, width);
    return width;
}

FileResult frmTranslate::Form_Load(const std::function<void()> &onceRead)
{
    placeFrame();
    LoadLessonText();
    if (!m_loadResult.ok())
        return m_loadResult;
    if (onceRead)
        onceRead();
    LayOutWords();
    m_loaded = true;
    // Shown meanwhile, the window skipped the resize sequence until now; it
    // applies the band too. Where the window system has already given the
    // window its maximised size and not yet told the widget, the resize on
    // its way runs the sequence at that size: run here as well, it would lay
    // the words out twice, once at a size never shown.
    if (!isVisible())
        ApplyVisibleBand();
    else if (resizeOnItsWay())
        m_resizeAwaited = true;
    else
        Form_Resize();
    return m_loadResult;
}

bool frmTranslate::resizeOnItsWay() const
{
    const QWindow *handle = windowHandle();
    return handle && handle->geometry().size() != size();
}

void frmTranslate::LoadLessonText()
{
    m_loadResult = loadLessonTextFile(m_context.lessonDir, m_state);
}

void frmTranslate::LayOutWords()
{
    // One label per word and one for the title. The widgets need no font
    // database, so they are made while the font configuration may still be
    // read at start; only the measuring of the words waits for it.
    makeWordLabels(size_t(qMax(2, m_state.WordCount + 1)));
    // Each new widget has asked to be polished; that needs no fonts either.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
    registerStandInFamilies();
    layOutWords(m_labels, m_state, outerWidth());
    makeWordLabels(size_t(m_labels.count()));
    // The widgets follow the model once the band is applied: a label shown
    // here only to be hidden again costs as much as one that stays.
}

void frmTranslate::makeWordLabels(size_t count)
{
    // Hidden until they follow the model; painted by this window.
    text.reserve(count);
    for (size_t i = text.size(); i < count; ++i) {
        WordLabel *label = new WordLabel(int(i), this);
        label->setPaintedByParent(true);
        label->hide();
        text.push_back(label);
    }
}

void frmTranslate::ApplyVisibleBand()
{
    applyVisibleBand(m_labels, m_state.WordCount, outerHeight());
    syncLabels();
}

void frmTranslate::placeFrame()
{
    const float W = outerWidth();
    const float H = outerHeight();
    btnUP->move(btnUP->x(), twipsToPx(1000));
    btnUP->move(twipsToPx(W - 800), btnUP->y());
    btnDown->move(btnDown->x(), twipsToPx(H - 2500));
    btnDown->move(btnUP->x(), btnDown->y());
    LineDown.Y2 = H - 1350;
    LineDown.Y1 = H - 1350;
    LineDown.X1 = 350;
    lineUp.X1 = 350;
    LineDown.X2 = W - 350;
    lineUp.X2 = W - 350;
    update();
}

void frmTranslate::Form_Resize()
{
    if (!m_loaded)
        return;
    m_laidOutFrame = frameGeometry().size();
    m_resizeAwaited = false;
    placeFrame();
    const float H = outerHeight();
    for (WrapButton *frmTranslate::*member : commandBarOrder) {
        WrapButton *button = this->*member;
        button->move(button->x(), twipsToPx(H - pxToTwips(button->height()) - 600));
    }
    QLabel *instruction = met1[0];
    instruction->move(twipsToPx(lineUp.X1), instruction->y());
    instruction->resize(twipsToPx(lineUp.X2 - lineUp.X1), instruction->height());
    Комманда1->move(btnUP->x(), Комманда1->y());
    Комманда2->move(Комманда1->x(), Комманда2->y());
    m_textStop->setGeometry(twipsToPx(lineUp.X1), twipsToPx(lineUp.Y1), qMax(0, twipsToPx(lineUp.X2 - lineUp.X1)),
        qMax(0, twipsToPx(LineDown.Y1 - lineUp.Y1)));
    reflowWords(m_labels, m_state, outerWidth());
    ApplyVisibleBand();
    const TextBeyondBand beyond = findTextBeyondBand(m_labels, m_state.WordCount, outerHeight());
    // A re-flow may bring text beyond the band within reach of a button that
    // an end test disabled; it never disables one, that stays with the presses.
    if (beyond.above)
        btnUP->setEnabled(true);
    if (beyond.below)
        btnDown->setEnabled(true);
    keepTextFocusShown();
}

void frmTranslate::syncLabels()
{
    // Hundreds of labels may move at once; one repaint of the window is far
    // cheaper than one dirty region per label.
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    const int height = twipsToPx(LabelHeightTwips);
    for (int i = 0; i < m_labels.count(); ++i) {
        const WordLabelModel::Label &model = m_labels.at(i);
        WordLabel *label = text[size_t(i)];
        if (label->text() != model.caption)
            label->setText(model.caption);
        const QRect geometry(twipsToPx(model.left), twipsToPx(model.top), twipsToPx(model.width), height);
        if (label->geometry() != geometry)
            label->setGeometry(geometry);
        if (label->isHidden() == model.visible)
            label->setVisible(model.visible);
    }
    setUpdatesEnabled(updates);
}

void frmTranslate::showAtStart()
{
    const QSize client = twipsSize(10155, 6975);
    setGeometry(centredOnScreen(client, QGuiApplication::primaryScreen()));
    showMaximized();
}

void frmTranslate::paintEvent(QPaintEvent *event)
{
    // The resize awaited after the load has not come: the words are laid
    // out before they are painted.
    if (m_resizeAwaited)
        Form_Resize();
    QPainter painter(this);
    paintFrameLines(painter);
    // The words over the lines, as child labels were drawn: all of them in
    // this one pass, which costs a fraction of a paint event per word.
    // Beneath them lie the background Qt painted and the lines.
    const QRect lines = frameLinesBounds();
    const auto beneath = [this, lines](QPainter &over, const QRegion &area) {
        for (const QRect &rect : area)
            over.fillRect(rect, palette().brush(backgroundRole()));
        if (lines.intersects(area.boundingRect())) {
            over.save();
            over.setClipRegion(area, Qt::IntersectClip);
            paintFrameLines(over);
            over.restore();
        }
    };
    WordLabel::paintLabels(painter, text, event->rect(), WordLabel::Widths::OfCaptions, beneath);
}

void frmTranslate::paintFrameLines(QPainter &painter) const
{
    // Drawn with the mask pen: pen colour AND the pixels beneath.
    painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    QPen pen(QColor(128, 0, 0));
    pen.setWidth(2);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    for (const FrameLine *line : { &lineUp, &LineDown }) {
        painter.drawLine(
            QPointF(twipsToPx(line->X1), twipsToPx(line->Y1)), QPointF(twipsToPx(line->X2), twipsToPx(line->Y2)));
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

QRect frmTranslate::frameLinesBounds() const
{
    // Two pixels wide, centred on the line, and kept well inside these bounds.
    QRect bounds;
    for (const FrameLine *line : { &lineUp, &LineDown }) {
        bounds
            |= QRect(QPoint(twipsToPx(line->X1), twipsToPx(line->Y1)), QPoint(twipsToPx(line->X2), twipsToPx(line->Y2)))
                   .normalized()
                   .adjusted(-2, -2, 2, 2);
    }
    return bounds;
}

void frmTranslate::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmTranslate::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
}

void frmTranslate::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // A window manager may report its frame only after the window is mapped;
    // the outer size then changes without a resize of the client area.
    if (m_loaded && frameGeometry().size() != m_laidOutFrame)
        Form_Resize();
}

void frmTranslate::mousePressEvent(QMouseEvent *event)
{
    // A press on the bare window has no effect.
    event->accept();
}

void frmTranslate::wheelEvent(QWheelEvent *event)
{
    // Only over the text area, between the frame lines; labels and buttons
    // there pass the wheel on to the window.
    const float y = pxToTwips(event->position().y());
    if (y < lineUp.Y1 || y > LineDown.Y1) {
        event->ignore();
        return;
    }
    event->accept();
    const int notches = m_wheel.add(event->angleDelta().y());
    if (notches > 0)
        pressScrollButton(btnUP, notches);
    else if (notches < 0)
        pressScrollButton(btnDown, -notches);
}

void frmTranslate::keyPressEvent(QKeyEvent *event)
{
    // Reaches the window from a focused button, which ignores these keys, or
    // directly when nothing has the focus.
    const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
    if (held == Qt::NoModifier && m_textStop->hasFocus()) {
        // Entered without the keyboard, the text shows no frame until one of
        // its keys is pressed; Space and Enter then only show where they act.
        const bool unframed = !m_keyboardInText;
        static const std::pair<int, WordStep> steps[] = {
            { Qt::Key_Right, WordStep::Next },
            { Qt::Key_Left, WordStep::Previous },
            { Qt::Key_Home, WordStep::LineStart },
            { Qt::Key_End, WordStep::LineEnd },
            { Qt::Key_Down, WordStep::LineBelow },
            { Qt::Key_Up, WordStep::LineAbove },
        };
        for (const auto &[key, step] : steps) {
            if (event->key() == key) {
                event->accept();
                if (unframed)
                    showKeyboardInText();
                moveTextFocus(step);
                return;
            }
        }
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->accept();
            if (unframed) {
                showKeyboardInText();
                return;
            }
            // The very routine of a click, lock and all.
            if (m_focusWord >= 0 && text[size_t(m_focusWord)]->isVisible())
                text_Click(m_focusWord);
            return;
        }
    }
    if (held == Qt::NoModifier && (event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp)) {
        event->accept();
        pressScrollButton(event->key() == Qt::Key_PageDown ? btnDown : btnUP, 1);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool frmTranslate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_textStop && event->type() == QEvent::FocusIn) {
        // The frame is the keyboard's: the text entered by Tab or Shift+Tab
        // shows it, the text given the focus otherwise (a hidden button's
        // focus passed on, a click) does not, and the text left for another
        // window comes back as it was.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            m_keyboardInText = true;
        else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            m_keyboardInText = false;
        // Back on the word left, while it is still shown; else, as at the
        // first entry, on the first word shown.
        const int word = m_focusWord >= 0 && m_labels.visible(m_focusWord)
            ? m_focusWord
            : firstShownWord(m_labels, m_state.WordCount);
        setTextFocus(word);
        // The toolkit reports the stop itself as focused right after this
        // event; the word is reported after it, so that the word is what a
        // screen reader is left on.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_textStop->hasFocus() && m_keyboardInText && m_focusWord >= 0 && QAccessible::isActive()) {
                    QAccessibleEvent focus(text[size_t(m_focusWord)], QAccessible::Focus);
                    QAccessible::updateAccessibility(&focus);
                }
            },
            Qt::QueuedConnection);
    } else if (watched == m_textStop && event->type() == QEvent::FocusOut) {
        if (m_focusWord >= 0)
            text[size_t(m_focusWord)]->setFocusFrame(false);
    }
    return QWidget::eventFilter(watched, event);
}

void frmTranslate::setTextFocus(int label)
{
    if (m_focusWord >= 0 && m_focusWord != label)
        text[size_t(m_focusWord)]->setFocusFrame(false);
    m_focusWord = label;
    if (label < 0)
        return;
    WordLabel *word = text[size_t(label)];
    word->setFocusFrame(m_keyboardInText);
    if (m_keyboardInText && QAccessible::isActive()) {
        QAccessibleEvent focus(word, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

void frmTranslate::showKeyboardInText()
{
    m_keyboardInText = true;
    setTextFocus(m_focusWord);
}

void frmTranslate::moveTextFocus(WordStep step)
{
    if (m_focusWord < 0)
        return;
    const int target = stepWord(m_labels, m_state.WordCount, m_focusWord, step);
    if (target == m_focusWord)
        return;
    bringIntoBand(target);
    // A word the buttons cannot bring into the band is not gone to: the
    // focused word is always one shown.
    if (m_labels.visible(target))
        setTextFocus(target);
}

void frmTranslate::bringIntoBand(int label)
{
    // By presses of the scroll buttons, a line each: the same handlers, end
    // tests and enabled states as a click on them.
    const auto side = [this, label] {
        const float top = m_labels.top(label);
        return top < flow::BandTop ? -1 : (m_labels.visible(label) ? 0 : 1);
    };
    const int start = side();
    m_steering = true;
    for (int presses = 0; presses <= m_state.WordCount && side() == start && start != 0; ++presses) {
        QPushButton *button = start < 0 ? btnUP : btnDown;
        const float before = m_labels.top(label);
        pressScrollButton(button, 1);
        if (m_labels.top(label) == before)
            break; // the end test fired, or the button was disabled
    }
    m_steering = false;
}

void frmTranslate::keepTextFocusShown()
{
    // The buttons, the wheel, Page Up and Down and a resize may carry the
    // keyboard's word out of the band; the frame goes to the nearest end of
    // what is shown.
    if (m_steering || !m_textStop->hasFocus() || m_focusWord < 0 || m_labels.visible(m_focusWord))
        return;
    const bool above = m_labels.top(m_focusWord) < flow::BandTop;
    const int word = above ? firstShownWord(m_labels, m_state.WordCount) : lastShownWord(m_labels, m_state.WordCount);
    if (word >= 0)
        setTextFocus(word);
}

void frmTranslate::hideButton(QWidget *button)
{
    // Hidden while focused, a button would pass the focus along the chain,
    // into the reading text after "я закончил 4 задание"; it goes on round
    // the buttons instead, from the last to the first. Meanwhile a modal
    // dialog may hold the keyboard: the button is then the one the window
    // gives it back to, and the next one is given it instead.
    if (focusWidget() == button) {
        const auto at = std::find(m_focusOrder.begin(), m_focusOrder.end(), button);
        for (size_t step = 1; at != m_focusOrder.end() && step < m_focusOrder.size(); ++step) {
            QWidget *next = m_focusOrder[(size_t(at - m_focusOrder.begin()) + step) % m_focusOrder.size()];
            if (!next->isHidden() && next->isEnabled()) {
                next->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
    button->hide();
}

void frmTranslate::pressScrollButton(QPushButton *button, int presses)
{
    // The wheel and the keys press the buttons themselves: the same handlers,
    // end tests and enabled states. A disabled button does nothing.
    for (int i = 0; i < presses && button->isEnabled(); ++i)
        button->click();
}

void frmTranslate::disableScrollButton(QPushButton *button, QPushButton *other)
{
    // Disabling the focused button would pass the focus along the chain to
    // "Выход", and the next Space would open the exit confirmation.
    if (focusWidget() == button) {
        if (other->isEnabled())
            other->setFocus(Qt::OtherFocusReason);
        else
            button->clearFocus();
    }
    button->setEnabled(false);
}

void frmTranslate::btnDown_Click()
{
    if (!scrollTextUp(m_labels, m_state.WordCount, outerHeight())) {
        disableScrollButton(btnDown, btnUP);
        return;
    }
    syncLabels();
    btnUP->setEnabled(true);
    keepTextFocusShown();
}

void frmTranslate::btnUP_Click()
{
    if (!scrollTextDown(m_labels, m_state.WordCount, outerHeight())) {
        disableScrollButton(btnUP, btnDown);
        return;
    }
    syncLabels();
    btnDown->setEnabled(true);
    keepTextFocusShown();
}

void frmTranslate::btnexit_Click()
{
    const QMessageBox::StandardButton answer = askAboveAll(QMessageBox::Question, QStringLiteral("Подтвердите выход"),
        QStringLiteral("Вы уверены что хотите выйти из программы?"), QMessageBox::Yes | QMessageBox::No, this,
        QMessageBox::Yes);
    if (answer == QMessageBox::Yes && m_context.quit)
        m_context.quit();
}

void frmTranslate::warn(const QString &line) const
{
    if (m_context.warn && !line.isEmpty())
        m_context.warn(line);
}

void frmTranslate::tell(const TeacherWarning &warning) const
{
    if (warning.isEmpty())
        return;
    if (m_context.tell)
        m_context.tell(warning);
    else
        warn(warning.line);
}

std::function<void()> frmTranslate::noticeAtRefusal(const PasswordSetting &setting) const
{
    // Without a usable password every entry is refused; at "ок" the teacher
    // is told why, once, rather than left with "пароль не верен".
    if (!setting.hash.isEmpty() || setting.warning.notice.isEmpty())
        return {};
    return [this, notice = setting.warning.noticeOnly()] { tell(notice); };
}

std::function<void(const TeacherWarning &)> frmTranslate::teller() const
{
    return [this](const TeacherWarning &warning) { tell(warning); };
}

namespace {
WordLabel::Line labelLine(MarkLine line)
{
    switch (line) {
    case MarkLine::Underline:
        return WordLabel::Line::Under;
    case MarkLine::StrikeOut:
        return WordLabel::Line::Through;
    case MarkLine::DottedUnderline:
        return WordLabel::Line::DottedUnder;
    case MarkLine::None:
        break;
    }
    return WordLabel::Line::None;
}
} // namespace

void frmTranslate::showMark(const LabelColour &change)
{
    if (change.label < 0 || change.label >= int(text.size()))
        return;
    WordLabel *label = text[size_t(change.label)];
    label->setColour(QColor::fromRgb(change.colour.rgb()));
    label->setLine(labelLine(huntMarkLine(change.mark, m_marksNotOnlyColour)));
    label->setAccessibleDescription(huntMarkDescription(change.mark));
    // Checked while the student's mark stands, also once it is judged.
    label->setMarked(
        change.mark == HuntMark::Marked || change.mark == HuntMark::Correct || change.mark == HuntMark::Wrong);
    // Kept so that the teacher's setting can redraw the lines.
    if (m_marks.size() < text.size())
        m_marks.resize(text.size(), HuntMark::Unmarked);
    m_marks[size_t(change.label)] = change.mark;
}

void frmTranslate::setMarksNotOnlyColour(bool on)
{
    m_marksNotOnlyColour = on;
    for (size_t i = 0; i < m_marks.size() && i < text.size(); ++i)
        text[i]->setLine(labelLine(huntMarkLine(m_marks[i], on)));
}

void frmTranslate::showInstruction(const QString &line)
{
    QLabel *instruction = met1[0];
    if (instruction->text() != line) {
        // A new text raises the name change itself.
        instruction->setText(line);
        return;
    }
    // QLabel keeps quiet about an unchanged text, yet a second start of the
    // hunt must be heard as well as seen.
    QAccessibleEvent changed(instruction, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void frmTranslate::btnGOOD_Click()
{
    // The dialog is asked every time, also after an earlier unlock.
    const PasswordSetting setting = lookUpPasswordHash(m_context.passwords, PasswordKind::Translation);
    warn(setting.warning.line);
    frmPass::openModal(m_state, setting.hash, this, noticeAtRefusal(setting));
    if (m_state.TranslationUnlocked)
        m_translation.open();
}

void frmTranslate::btn4_Click()
{
    const HuntStart start = startGrammarHunt(m_state, m_context.random, m_context.lessonDir);
    setWindowTitle(start.windowTitle);
    showInstruction(start.instruction);
    tell(start.warning);
    btnEND4->show();
}

void frmTranslate::text_Click(int index)
{
    if (const std::optional<LabelColour> change = toggleWordMark(m_state, index))
        showMark(*change);
}

void frmTranslate::AskTask4Password()
{
    const PasswordSetting setting = lookUpPasswordHash(m_context.passwords, PasswordKind::Task4);
    warn(setting.warning.line);
    prepareTask4Check(m_state, setting.hash);
    // No owner: the dialog has its own taskbar entry, as designed.
    frmPASS4::openModal(
        m_state, [this] { hideButton(btnEND4); }, nullptr, noticeAtRefusal(setting));
}

void frmTranslate::btnEND4_Click()
{
    AskTask4Password();
    const std::optional<HuntEvaluation> evaluation = evaluateGrammarHunt(m_state, m_marksNotOnlyColour);
    if (!evaluation)
        return;
    for (const LabelColour &change : evaluation->colours)
        showMark(change);
    showInstruction(evaluation->scoreLine);
}

void frmTranslate::Комманда1_Click()
{
    m_picker.open();
}

void frmTranslate::Комманда2_Click()
{
    for (const LabelColour &change : clearWordMarks(m_state))
        showMark(change);
}

} // namespace urok
