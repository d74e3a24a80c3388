#pragma once

#include "exercises/GrammarHunt.h"
#include "io/FileAccess.h"
#include "reading/WordFlow.h"
#include "reading/WordNavigation.h"
#include "shell/AppContext.h"
#include "shell/OpenOnce.h"
#include "widgets/WordLabel.h"

#include <QHash>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;

namespace urok {

class WrapButton;
class frmNastroy;
class frm2;
class frm3;
class frmSLOVAR;
class frmGOODtrans;
class frmTAB;

// A frame line; coordinates in twips in the client area.
struct FrameLine
{
    float X1 = 0;
    float Y1 = 0;
    float X2 = 0;
    float Y2 = 0;
};

// The main window: the frame around the reading text, the word labels and
// the command bar. It assembles the subsystems; the flow arithmetic lives in
// reading/WordFlow, the tasks in exercises/.
class frmTranslate final : public QWidget, public WordClicks
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmTranslate)

public:
    explicit frmTranslate(AppContext &context, QWidget *parent = nullptr);
    ~frmTranslate() override;

    // The load sequence: frame, lesson text, word labels, visible band. When
    // the lesson text cannot be read the result says why, and the window is
    // not to be shown. `onceRead`, when given, runs once the text is read and
    // before the words are laid out: the start shows the window there, so
    // that showing it overlaps the wait for the fonts; its first frame waits
    // for the event loop, after the load.
    FileResult Form_Load(const std::function<void()> &onceRead = {});
    // The resize sequence, run on every change of size or state.
    void Form_Resize();

    // Shows the window maximised, with its restored placement (a client area
    // of 10155 x 6975 twips) centred on the screen.
    void showAtStart();

    // W and H: the whole window, frame included, in twips, read when used.
    float outerWidth() const;
    float outerHeight() const;

    const WordLabelModel &labelModel() const { return m_labels; }

    // The teacher's «отметки не только цветом»: marks and results are also
    // drawn as lines under or through the words. Off unless set; a change
    // redraws the words' lines at once, the score line at the next evaluation.
    bool marksNotOnlyColour() const { return m_marksNotOnlyColour; }
    void setMarksNotOnlyColour(bool on);

    // The reading text's one stop in the focus chain, after the buttons. While
    // it has the focus, the keyboard's word (textFocusWord(), -1 before the
    // first entry) carries a focus frame, once the keyboard is in use there:
    // entered by Tab or Shift+Tab, or moved in by its keys.
    QWidget *textFocusStop() const { return m_textStop; }
    int textFocusWord() const { return m_focusWord; }

    // Controls, named as designed.
    std::array<QLabel *, 1> met1 {};
    FrameLine lineUp;
    FrameLine LineDown;
    std::vector<WordLabel *> text;
    QPushButton *btnUP = nullptr;
    QPushButton *btnDown = nullptr;
    WrapButton *Комманда1 = nullptr;
    WrapButton *Комманда2 = nullptr;
    WrapButton *btn1 = nullptr;
    WrapButton *btnSlovar = nullptr;
    WrapButton *btnGOOD = nullptr;
    WrapButton *btnVOPenglish = nullptr;
    WrapButton *btnTRANSengl = nullptr;
    WrapButton *btn4 = nullptr;
    WrapButton *btnTAB = nullptr;
    WrapButton *btnEND4 = nullptr;
    WrapButton *btnexit = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void placeFrame();
    // The frame's two lines, and the rectangle their ink lies in.
    void paintFrameLines(QPainter &painter) const;
    QRect frameLinesBounds() const;
    // Whether the window system has resized the window and the widget is yet to hear of it.
    bool resizeOnItsWay() const;
    void LoadLessonText();
    void LayOutWords();
    // Makes the word labels up to `count`, hidden, for the band to show.
    void makeWordLabels(size_t count);
    void ApplyVisibleBand();
    void syncLabels();
    float measureCaption(const QString &caption);

    void btnUP_Click();
    void btnDown_Click();
    void moveTextFocus(WordStep step);
    void bringIntoBand(int label);
    void setTextFocus(int label);
    void keepTextFocusShown();
    void showKeyboardInText();
    void hideButton(QWidget *button);
    void disableScrollButton(QPushButton *button, QPushButton *other);
    void pressScrollButton(QPushButton *button, int presses);
    void btnexit_Click();
    void btnGOOD_Click();

    // Task 4 and its authoring.
    void btn4_Click();
    void text_Click(int index);
    // The word labels' one click handler.
    void wordClicked(int index) override { text_Click(index); }
    void btnEND4_Click();
    void AskTask4Password();
    void Комманда1_Click();
    void Комманда2_Click();
    void showMark(const LabelColour &change);
    // The instruction line's new text, read out by a screen reader also when
    // it is the text already shown.
    void showInstruction(const QString &line);
    void warn(const QString &line) const;
    void tell(const TeacherWarning &warning) const;
    std::function<void(const TeacherWarning &)> teller() const;
    std::function<void()> noticeAtRefusal(const PasswordSetting &setting) const;

    AppContext &m_context;
    SharedState &m_state;
    WordLabelModel m_labels;
    QHash<QString, float> m_widthCache;
    FileResult m_loadResult;
    bool m_loaded = false;
    QSize m_laidOutFrame;
    bool m_resizeAwaited = false; // shown during the load, its new size still to come
    WheelNotches m_wheel;
    QWidget *m_textStop = nullptr;
    int m_focusWord = -1;
    bool m_keyboardInText = false; // the frame is shown while the text has the focus
    std::vector<QWidget *> m_focusOrder; // the buttons, as designed
    bool m_steering = false; // a key is moving the text towards its word
    bool m_marksNotOnlyColour = false;
    std::vector<HuntMark> m_marks; // by label; grown as marks are made
    OpenOnce<frmNastroy> m_picker;
    OpenOnce<frm2> m_task2;
    OpenOnce<frm3> m_task3;
    OpenOnce<frmSLOVAR> m_dictionary;
    OpenOnce<frmGOODtrans> m_translation;
    OpenOnce<frmTAB> m_tables;

public:
    // The windows the command bar opens, for whoever needs to look at them.
    frm2 *task2Window() const;
    frm3 *task3Window() const;
    frmSLOVAR *dictionaryWindow() const;
    frmGOODtrans *translationWindow() const;
    frmTAB *tablesWindow() const;
};

} // namespace urok
