// The teacher-password fields of the shared state, as the dialogs' buttons
// change them: what each step writes, what a refused entry leaves alone, and
// the order of grant, hidden finish button and lock.
#include "state/SharedState.h"
#include "teacher/PasswordState.h"
#include "teacher/TeacherPasswords.h"

#include <QTest>

#include <memory>

using namespace urok;
using namespace Qt::Literals::StringLiterals;

namespace {
// One bit per flag of the state, so a row can give all three as a single int: Granted | Locked is
// 6, and 7 is everything set. The bits must stay distinct, or flagsOf() could no longer tell the
// flags apart.
enum Flag { Unlocked = 1, Granted = 2, Locked = 4 };

int flagsOf(const SharedState &state)
{
    return (state.TranslationUnlocked ? Unlocked : 0) | (state.Task4Granted ? Granted : 0)
        | (state.MarkingLocked ? Locked : 0);
}

// The reverse of flagsOf(): for 0 to 7, setting and reading back gives the same number. All three
// flags are written, the cleared ones too, so a row never depends on what a new SharedState starts
// with.
void setFlags(SharedState &state, int flags)
{
    state.TranslationUnlocked = flags & Unlocked;
    state.Task4Granted = flags & Granted;
    state.MarkingLocked = flags & Locked;
}
} // namespace

// Each row of steps_data() runs one step on a new state; the two hashes are the only data the rows
// share, and steps() only reads them.
class TestPasswordState : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void steps_data();
    void steps();

private:
    QString hashNamed(const QString &name) const;

    QString m_translationHash;
    QString m_task4Hash;
};

void TestPasswordState::initTestCase()
{
    // Made once, before the first row. A failed check in initTestCase() stops the whole test,
    // which matters here: with an empty hash the rows that expect a refusal could pass for the
    // wrong reason.
    m_translationHash = hashPassword(u"perevod"_s);
    m_task4Hash = hashPassword(u"otvet"_s);
    QVERIFY(!m_translationHash.isEmpty() && !m_task4Hash.isEmpty());
}

// Turns the short name in a row into the hash it stands for. Any other name gives an empty string;
// that is how "none" works, and a misspelt name would quietly act like "none" too.
QString TestPasswordState::hashNamed(const QString &name) const
{
    if (name == u"translation")
        return m_translationHash;
    if (name == u"task4")
        return m_task4Hash;
    return name == u"malformed" ? u"$argon2id$nonsense"_s : QString();
}

// The values of a row must follow the order and the types of the columns. A plain literal is
// stored as a QString, but a bare Flag would not count as an int, hence int(Unlocked).
void TestPasswordState::steps_data()
{
    // step: "translation ok", "translation exit", "task4 prepare", "task4 ok".
    // hash: the translation hash given, the hash prepared, or the
    // Task4Password already in the state; "none" is empty.
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("hash");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("task4PasswordAfter");
    // How often the finish button was hidden, and the flags at that moment.
    QTest::addColumn<int>("hides");
    QTest::addColumn<int>("atHide");

    const int all = Unlocked | Granted | Locked;
    QTest::newRow("translation: right entry unlocks") << "translation ok" << 0 << "translation"
                                                      << "perevod" << true << int(Unlocked) << "none" << 0 << 0;
    QTest::newRow("translation: upper case and spaces accepted")
        << "translation ok" << 0 << "translation"
        << "  PEREVOD " << true << int(Unlocked) << "none" << 0 << 0;
    // Starts from 6, not 0, so a refusal that cleared one of the other flags would show as well as
    // one that unlocked.
    QTest::newRow("translation: wrong entry changes nothing")
        << "translation ok" << int(Granted | Locked) << "translation"
        << "perevot" << false << int(Granted | Locked) << "none" << 0 << 0;
    QTest::newRow("translation: wrong entry keeps an earlier unlock")
        << "translation ok" << int(Unlocked) << "translation"
        << "" << false << int(Unlocked) << "none" << 0 << 0;
    QTest::newRow("translation: the task-4 password is not it") << "translation ok" << 0 << "translation"
                                                                << "otvet" << false << 0 << "none" << 0 << 0;
    QTest::newRow("translation: no hash accepts nothing") << "translation ok" << 0 << "none"
                                                          << "perevod" << false << 0 << "none" << 0 << 0;
    QTest::newRow("translation: malformed hash accepts nothing") << "translation ok" << 0 << "malformed"
                                                                 << "perevod" << false << 0 << "none" << 0 << 0;
    // Of 7 only Unlocked goes, leaving 6.
    QTest::newRow("translation: exit locks, task 4 untouched")
        << "translation exit" << all << "none"
        << "" << true << int(Granted | Locked) << "none" << 0 << 0;
    // 7 becomes 5: the earlier grant is withdrawn, while the unlock and the marking lock stay.
    QTest::newRow("task 4: prepared, not granted, marking lock kept")
        << "task4 prepare" << all << "task4"
        << "" << true << int(Unlocked | Locked) << "task4" << 0 << 0;
    // An empty hash must still replace the older one that steps() puts in the state; otherwise the
    // older password would go on being accepted.
    QTest::newRow("task 4: prepared without a hash") << "task4 prepare" << int(Granted) << "none"
                                                     << "" << true << 0 << "none" << 0 << 0;
    // The flag numbers show the order: 0 before, 2 while the button is being hidden, 6 at the end.
    // Locking before hiding would give 6 at the hide and fail the row.
    QTest::newRow("task 4: right entry grants, hides, then locks")
        << "task4 ok" << 0 << "task4"
        << "otvet" << true << int(Granted | Locked) << "task4" << 1 << int(Granted);
    QTest::newRow("task 4: spaces around accepted")
        << "task4 ok" << int(Unlocked) << "task4"
        << " otvet  " << true << all << "task4" << 1 << int(Unlocked | Granted);
    QTest::newRow("task 4: upper case refused") << "task4 ok" << 0 << "task4"
                                                << "OTVET" << false << 0 << "task4" << 0 << 0;
    QTest::newRow("task 4: the translation password refused")
        << "task4 ok" << int(Unlocked) << "task4"
        << "perevod" << false << int(Unlocked) << "task4" << 0 << 0;
    QTest::newRow("task 4: nothing prepared accepts nothing") << "task4 ok" << 0 << "none"
                                                              << "otvet" << false << 0 << "none" << 0 << 0;
    // With -1 the callback is empty, and the grant and the lock must still come. Calling an empty
    // std::function would throw, so this row also shows that it is left alone.
    QTest::newRow("task 4: without a finish button") << "task4 ok" << 0 << "task4"
                                                     << "otvet" << true << int(Granted | Locked) << "task4" << -1 << 0;
}

void TestPasswordState::steps()
{
    QFETCH(QString, step);
    QFETCH(int, before);
    QFETCH(QString, hash);
    QFETCH(QString, entry);
    QFETCH(bool, accepted);
    QFETCH(int, after);
    QFETCH(QString, task4PasswordAfter);
    QFETCH(int, hides);
    QFETCH(int, atHide);

    auto state = std::make_unique<SharedState>();
    setFlags(*state, before);
    int hidden = 0;
    int flagsAtHide = 0;
    // Stays true for the two steps whose call gives no result to check, so their rows all have
    // true in the accepted column.
    bool result = true;
    if (step == u"translation ok") {
        result = enterTranslationPassword(*state, hashNamed(hash), entry);
    } else if (step == u"translation exit") {
        lockTranslation(*state);
    } else if (step == u"task4 prepare") {
        // Something for prepareTask4Check() to overwrite; on an empty field, a call that wrote
        // nothing would pass the row without a hash.
        state->Task4Password = u"an older hash"_s;
        prepareTask4Check(*state, hashNamed(hash));
    } else {
        // Also catches a misspelt step name, which would otherwise run as "task4 ok".
        QCOMPARE(step, u"task4 ok"_s);
        state->Task4Password = hashNamed(hash);
        std::function<void()> hide;
        // -1: no button to hide, an empty function.
        if (hides >= 0)
            hide = [&] {
                // Runs in the middle of enterTask4Password(), so it sees the flags between the
                // grant and the lock. Counting the calls tells a button hidden twice from one
                // hidden once.
                ++hidden;
                flagsAtHide = flagsOf(*state);
            };
        result = enterTask4Password(*state, entry, hide);
    }

    QCOMPARE(result, accepted);
    QCOMPARE(flagsOf(*state), after);
    // Checked after the translation steps too: they must leave the field empty, as "none" says.
    QCOMPARE(state->Task4Password, hashNamed(task4PasswordAfter));
    // Maps -1, no button, to the 0 calls that are then expected.
    QCOMPARE(hidden, std::max(hides, 0));
    QCOMPARE(flagsAtHide, atHide);
}

// The functions under test need no widgets, so a core application is enough and the test runs
// without a display.
QTEST_GUILESS_MAIN(TestPasswordState)
#include "tst_passwordstate.moc"
