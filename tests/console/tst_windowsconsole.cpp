// urok.exe as a Windows GUI program that still answers its console commands,
// and its console twin urok.com. Built for Windows alone.

#include "Version.h"
#include "teacher/TeacherPasswords.h"

#include "support/Files.h"
#include "support/RunProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <windows.h>

using namespace urok;
using namespace Qt::StringLiterals;

namespace {

// The path is compiled in by the build, so the tests run the executable built beside them and not
// one found through PATH. runOnConsole also compares its program with this string to tell the GUI
// one apart.
QString guiProgram()
{
    return QStringLiteral(UROK_EXECUTABLE);
}

QString consoleProgram()
{
    return QStringLiteral(UROK_CONSOLE_EXECUTABLE);
}

// The Subsystem field of a PE file's optional header, or -1.
int peSubsystem(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The headers must lie within these first 4096 bytes; a file whose PE header starts further on
    // gives -1.
    const QByteArray head = file.read(4096);
    // 0x40 is the size of the DOS header, whose last four bytes, at 0x3c, hold the offset of the
    // PE signature. The size check keeps the read below inside the buffer.
    if (head.size() < 0x40 || !head.startsWith("MZ"))
        return -1;
    const qsizetype pe = qFromLittleEndian<quint32>(head.constData() + 0x3c);
    // The signature, the file header (20 bytes), then the optional header,
    // whose field sits at offset 68 in PE32 and PE32+ alike.
    if (pe < 0 || pe + 24 + 70 > head.size() || head.mid(pe, 4) != QByteArray("PE\0\0", 4))
        return -1;
    // Four bytes of signature and 20 of file header make the 24. The field takes two bytes, 68 and
    // 69, hence the 70 in the bound above. With the signature at 128 it is read at 128 + 24 + 68 =
    // 220.
    return qFromLittleEndian<quint16>(head.constData() + pe + 24 + 68);
}

// Each argument gets a space before it and quotes around it, so a path with spaces stays one
// argument: --check-lesson and C:\a b become ` "--check-lesson" "C:\a b"`. Nothing is escaped, so
// an argument must hold no quote and not end in a backslash.
QString quoted(const QStringList &arguments)
{
    QString line;
    for (const QString &argument : arguments)
        line += u" \""_s + argument + u'"';
    return line;
}

} // namespace

class TestWindowsConsole : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls initTestCase before the tests and cleanupTestCase after them. A test with a
    // _data slot runs once for each row that slot adds.
    void initTestCase();
    void cleanupTestCase();
    void subsystem_data();
    void subsystem();
    void redirected_data();
    void redirected();
    void parentConsole_data();
    void parentConsole();
    void keptRedirection();
    void passwordWithoutEcho_data();
    void passwordWithoutEcho();

private:
    // Starts `program` as cmd.exe starts one typed on its console: the GUI
    // program with no standard handles, the console program on the console.
    // Standard output goes to `out` when given. The exit status, or -1.
    int runOnConsole(const QString &program, const QStringList &arguments, HANDLE out = nullptr);
    QString consoleText() const; // every line up to the cursor, right-trimmed
    void clearConsole();
    bool typeOnConsole(const QString &keys);

    // The screen buffer and the input of the test's own console, open from initTestCase to
    // cleanupTestCase.
    HANDLE m_screen = INVALID_HANDLE_VALUE;
    HANDLE m_keys = INVALID_HANDLE_VALUE;
    // True once both handles have proved to be a console. The tests that need one skip themselves
    // otherwise.
    bool m_haveConsole = false;
};

void TestWindowsConsole::initTestCase()
{
    QVERIFY(QFileInfo::exists(guiProgram()));
    QVERIFY(QFileInfo::exists(consoleProgram()));
    // A console of this test's own, as cmd.exe has one.
    FreeConsole();
    // A process can have one console at a time, so the old one had to be freed first. Returning
    // here leaves m_haveConsole false: the console tests are skipped, while those of the subsystem
    // and of pipes still run.
    if (!AllocConsole())
        return;
    // CONOUT$ opens the console's own screen even when this test's standard output is redirected.
    // Read access is needed as well, since consoleText reads the cells back.
    m_screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        OPEN_EXISTING, 0, nullptr);
    m_keys = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    // GetConsoleMode fails for an invalid handle and for one that is no console, so this one test
    // also covers a failed CreateFileW.
    m_haveConsole = GetConsoleMode(m_screen, &mode) && GetConsoleMode(m_keys, &mode);
}

void TestWindowsConsole::cleanupTestCase()
{
    // Without a console both handles still have their initial value, which must not be closed.
    for (HANDLE handle : { m_screen, m_keys }) {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
    FreeConsole();
}

// No console window beside the lesson: urok.exe is a GUI program; its twin
// is the console's.
void TestWindowsConsole::subsystem_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("subsystem");
    QTest::newRow("urok.exe") << guiProgram() << int(IMAGE_SUBSYSTEM_WINDOWS_GUI);
    QTest::newRow("urok.com") << consoleProgram() << int(IMAGE_SUBSYSTEM_WINDOWS_CUI);
}

void TestWindowsConsole::subsystem()
{
    QFETCH(QString, program);
    QFETCH(int, subsystem);
    // peSubsystem gives -1 for a file it can't read as PE, which equals neither constant, so such
    // a file fails here too.
    QCOMPARE(peSubsystem(program), subsystem);
}

// To a pipe, as a script or a redirection gets them: the same bytes and
// exit status from both programs.
void TestWindowsConsole::redirected_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // Static because the rows hold only its path: a local folder would be deleted when this
    // function returns, before redirected() runs.
    static QTemporaryDir empty; // a folder with no lesson in it
    for (const QString &program : { guiProgram(), consoleProgram() }) {
        const QByteArray name = QFileInfo(program).fileName().toLatin1();
        QTest::newRow(name + " checks the sample")
            << program << QStringList { u"--check-lesson"_s, QStringLiteral(UROK_SAMPLE_LESSON) } << 0
            << u"ошибок нет"_s << QString();
        QTest::newRow(name + " checks a folder without a lesson")
            << program << QStringList { u"--check-lesson"_s, empty.path() } << 1 << u"ошибка: нет файла"_s << QString();
        QTest::newRow(name + " checks a folder that is not there")
            << program << QStringList { u"--check-lesson"_s, empty.path() + u"/нет такой"_s } << 2 << QString()
            << u"не читается"_s;
        // The neighbouring literals join before the suffix applies, so the u and the _s cover the
        // version too.
        QTest::newRow(name + " version") << program << QStringList { u"--version"_s } << 0 << u"urok " UROK_VERSION ""_s
                                         << QString();
        QTest::newRow(name + " bad option")
            << program << QStringList { u"--no-such-option"_s } << 2 << QString() << u"no-such-option"_s;
    }
}

void TestWindowsConsole::redirected()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const ProcessRun run = runProcess(program, arguments);
    QCOMPARE(run.status, status);
    // An empty column means the stream must be empty, not that it goes unchecked. Any other text
    // needs only to occur somewhere in the output.
    if (out.isEmpty())
        QCOMPARE(run.out, QString());
    else
        QVERIFY2(run.out.contains(out), qPrintable(run.out));
    if (err.isEmpty())
        QCOMPARE(run.err, QString());
    else
        QVERIFY2(run.err.contains(err), qPrintable(run.err));
}

int TestWindowsConsole::runOnConsole(const QString &program, const QStringList &arguments, HANDLE out)
{
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    const bool gui = program == guiProgram();
    // With the flag set and `out` null, all three standard handles are null, and what the GUI
    // program prints reaches the console only if the program sees to it. The console program
    // without `out` skips this and gets the console's handles. With `out`, input and errors stay
    // null.
    if (gui || out) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = out;
    }
    // CreateProcessW may write into the command line, so it needs a buffer of our own. The
    // program's path is quoted because, with no application name given, it is taken from this
    // line.
    std::wstring command = (u'"' + program + u'"' + quoted(arguments)).toStdWString();
    PROCESS_INFORMATION process {};
    // Handles are inherited only when `out` is given. It must have been created inheritable, or
    // the child can't write to it.
    if (!CreateProcessW(
            nullptr, command.data(), nullptr, nullptr, out != nullptr, 0, nullptr, nullptr, &startup, &process))
        return -1;
    // As an int this is -1, and it stays so when the child runs past 60 seconds and is ended
    // below, for instance because it still waits for keys.
    DWORD status = DWORD(-1);
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &status);
    else
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return int(status);
}

void TestWindowsConsole::clearConsole()
{
    CONSOLE_SCREEN_BUFFER_INFO info {};
    GetConsoleScreenBufferInfo(m_screen, &info);
    DWORD done = 0;
    // Blanks the whole buffer, width times height cells, and not just the visible window.
    FillConsoleOutputCharacterW(m_screen, L' ', DWORD(info.dwSize.X) * DWORD(info.dwSize.Y), COORD { 0, 0 }, &done);
    // consoleText reads down to the cursor, so the cursor has to go back to the top along with the
    // text.
    SetConsoleCursorPosition(m_screen, COORD { 0, 0 });
    // Keys left over from an earlier test would be read by the next program. For the same reason
    // typeOnConsole must come after this call, not before it.
    FlushConsoleInputBuffer(m_keys);
}

QString TestWindowsConsole::consoleText() const
{
    CONSOLE_SCREEN_BUFFER_INFO info {};
    if (!GetConsoleScreenBufferInfo(m_screen, &info))
        return {};
    QStringList lines;
    // The cursor's row is included, since output may end without a line break. A line wider than
    // the screen comes back as several, so texts looked for should be short.
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        std::wstring row(size_t(info.dwSize.X), L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(m_screen, row.data(), DWORD(row.size()), COORD { 0, y }, &read);
        // Only the cells really read count: a failed read leaves `read` at 0 and gives an empty
        // line.
        const QString line = QString::fromWCharArray(row.data(), qsizetype(read));
        qsizetype end = line.size();
        while (end > 0 && line.at(end - 1) == u' ')
            --end;
        lines << line.left(end);
    }
    // Output ending in a line break leaves the cursor on a blank row, which goes here. A cleared
    // console therefore gives an empty string, as keptRedirection expects.
    while (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines.join(u'\n');
}

// Keys for the next program that reads the console; Enter ends a line.
bool TestWindowsConsole::typeOnConsole(const QString &keys)
{
    QList<INPUT_RECORD> records;
    for (const QChar c : keys) {
        INPUT_RECORD record {};
        record.EventType = KEY_EVENT;
        record.Event.KeyEvent.wRepeatCount = 1;
        // Enter arrives as a carriage return with its own key code; for other keys the character
        // alone is set.
        record.Event.KeyEvent.uChar.UnicodeChar = c == u'\n' ? L'\r' : wchar_t(c.unicode());
        record.Event.KeyEvent.wVirtualKeyCode = c == u'\n' ? VK_RETURN : 0;
        record.Event.KeyEvent.bKeyDown = TRUE;
        // The list takes a copy, so the same record can go in again as the key's release:
        // "slovari\n" makes 8 presses and 8 releases, 16 records.
        records << record;
        record.Event.KeyEvent.bKeyDown = FALSE;
        records << record;
    }
    DWORD written = 0;
    return WriteConsoleInputW(m_keys, records.constData(), DWORD(records.size()), &written)
        && written == DWORD(records.size());
}

// Typed in cmd.exe: the answer, Russian and all, on the console it was typed
// in, and its exit status.
void TestWindowsConsole::parentConsole_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    // One column serves both streams, since the console shows output and errors together.
    QTest::addColumn<QString>("shown");
    for (const QString &program : { guiProgram(), consoleProgram() }) {
        const QByteArray name = QFileInfo(program).fileName().toLatin1();
        QTest::newRow(name + " checks the sample")
            << program << QStringList { u"--check-lesson"_s, QStringLiteral(UROK_SAMPLE_LESSON) } << 0
            << u"ошибок нет"_s;
        QTest::newRow(name + " help") << program << QStringList { u"--help"_s } << 0 << u"Показать эту справку"_s;
        QTest::newRow(name + " bad option")
            << program << QStringList { u"--no-such-option"_s } << 2 << u"no-such-option"_s;
    }
}

void TestWindowsConsole::parentConsole()
{
    if (!m_haveConsole)
        QSKIP("no console here (Wine draws its consoles in windows: run under Xvfb, as scripts/windows/test-windows.sh "
              "does)");
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, shown);
    clearConsole();
    QCOMPARE(runOnConsole(program, arguments), status);
    const QString text = consoleText();
    QVERIFY2(text.contains(shown), qPrintable(text));
}

// Output redirected to a file stays there; only what leads nowhere takes the
// console.
void TestWindowsConsole::keptRedirection()
{
    if (!m_haveConsole)
        QSKIP("no console here (Wine draws its consoles in windows: run under Xvfb, as scripts/windows/test-windows.sh "
              "does)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"report.txt"_s);
    // TRUE makes the handle inheritable, without which the child could not use it.
    SECURITY_ATTRIBUTES inherit { sizeof inherit, nullptr, TRUE };
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
        GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    QVERIFY(file != INVALID_HANDLE_VALUE);
    clearConsole();
    const int status = runOnConsole(guiProgram(), { u"--check-lesson"_s, QStringLiteral(UROK_SAMPLE_LESSON) }, file);
    // Closed before the first check that may return from the test, so a failure does not leave it
    // open.
    CloseHandle(file);
    QCOMPARE(status, 0);
    const QString report = QString::fromUtf8(readFile(path));
    QVERIFY2(report.contains(u"ошибок нет"), qPrintable(report));
    QCOMPARE(consoleText(), QString());
}

// The password typed on the console is not shown; the prompts are, and the
// hash is stored.
void TestWindowsConsole::passwordWithoutEcho_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("urok.exe") << guiProgram();
    QTest::newRow("urok.com") << consoleProgram();
}

void TestWindowsConsole::passwordWithoutEcho()
{
    if (!m_haveConsole)
        QSKIP("no console here (Wine draws its consoles in windows: run under Xvfb, as scripts/windows/test-windows.sh "
              "does)");
    QFETCH(QString, program);
    // A settings file of our own, in front of no lesson that holds a password.
    QTemporaryDir settings;
    QVERIFY(settings.isValid());
    const QString file = settings.filePath(u"urok.ini"_s);
    clearConsole();
    // Typed ahead, because runOnConsole returns only after the program has ended; the console
    // keeps the keys until they are read. The password comes twice, once for each prompt.
    QVERIFY(typeOnConsole(u"slovari\nslovari\n"_s));
    const int status = runOnConsole(program,
        { u"--set-password"_s, u"translation"_s, u"--settings"_s, QDir::toNativeSeparators(file), u"--lesson"_s,
            settings.path() });
    const QString text = consoleText();
    QCOMPARE(status, 0);
    QVERIFY2(text.contains(u"Новый пароль:"), qPrintable(text));
    QVERIFY2(text.contains(u"Повторите новый пароль:"), qPrintable(text));
    QVERIFY2(text.contains(u"Пароль перевода сохранён"), qPrintable(text));
    // Echoed input would land in the same screen buffer as the prompts, so its absence there shows
    // that echo was off.
    QVERIFY2(!text.contains(u"slovari"), qPrintable(text));
    const PasswordFile stored = readPasswordFile(file);
    const std::optional<QString> &hash = stored.value(PasswordKind::Translation);
    QVERIFY(hash);
    QVERIFY(passwordMatches(*hash, u"slovari"_s));
}

QTEST_GUILESS_MAIN(TestWindowsConsole)
#include "tst_windowsconsole.moc"
