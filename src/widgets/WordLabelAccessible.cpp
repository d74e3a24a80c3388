#include "widgets/WordLabelAccessible.h"

#include "widgets/WordLabel.h"

#include <QAccessible>
#include <QAccessiblePlugin>
#include <QAccessibleWidget>
#include <QtPlugin>

namespace urok {

namespace {

// What a screen reader is told of a word label: a label named by its word.
class WordLabelAccessible final : public QAccessibleWidget
{
public:
    explicit WordLabelAccessible(WordLabel *label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString own = widget()->accessibleName();
            return own.isEmpty() ? static_cast<const WordLabel *>(widget())->text() : own;
        }
        return QAccessibleWidget::text(t);
    }

    // The reading text takes the keyboard focus as a whole; the word that
    // carries its frame is the one focused within it.
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        const auto *label = static_cast<const WordLabel *>(widget());
        if (label->hasFocusFrame())
            state.focused = true;
        // A mark is a state as well as a colour: a screen reader says
        // "checked" where the eye sees blue.
        state.checkable = true;
        state.checked = label->isMarked();
        return state;
    }
};

// The label Qt is about to tell accessibility of, as shown or hidden.
const WordLabel *announced = nullptr;

} // namespace

void noteAccessibilityNotice(const WordLabel *label)
{
    announced = label;
}

void forgetAccessibilityNotice(const WordLabel *label)
{
    if (announced == label)
        announced = nullptr;
}

// Qt tells accessibility of every widget it shows or hides, whether or not a
// tool listens, and asks for the widget's interface to do so: with hundreds
// of words on screen that is hundreds of interfaces and entries in Qt's
// cache (about 0.6 KB each), made before the first frame for nobody. Asked
// for a word's interface, Qt consults its factories for the word's class and
// then for the classes it derives from, where QWidget's always has one; a
// plugin for the class, though, has the last word, and may answer with none.
// So while no tool listens, this answers that one notice with none, and any
// other question (a tool's, once one listens; a test's) with the word's
// interface, which Qt then keeps. The plugin's key, in its metadata, is the
// class's full name.
class WordLabelAccessiblePlugin final : public QAccessiblePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QAccessibleFactoryInterface_iid FILE "WordLabelAccessible.json")
public:
    QAccessibleInterface *create(const QString &key, QObject *object) override
    {
        auto *label = qobject_cast<WordLabel *>(object);
        if (!label || key != QLatin1String(WordLabel::staticMetaObject.className()))
            return nullptr;
        if (label == announced) {
            announced = nullptr;
            if (!QAccessible::isActive())
                return nullptr;
        }
        return new WordLabelAccessible(label);
    }
};

} // namespace urok

// Linked in with the word label, whose notices call in here.
Q_IMPORT_PLUGIN(WordLabelAccessiblePlugin)

#include "WordLabelAccessible.moc"
