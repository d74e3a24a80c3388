#pragma once

#include <QIODevice>
#include <QString>
#include <QStringConverter>
#include <QTextStream>

#include <cstdio>

namespace urok {

// urok.exe is a Windows GUI program, so that no console window opens beside
// the lesson; such a program has no console of its own. Before a console
// command speaks, this gives each standard stream that leads nowhere the
// console of the program that started it (cmd.exe, PowerShell); a stream
// redirected to a file or a pipe is kept. Started from Explorer there is no
// such console and nothing changes. Elsewhere it does nothing.
void useParentConsole();

// Whether `file` is a Windows console (never elsewhere).
bool isWindowsConsole(std::FILE *file);

#if defined(Q_OS_WIN)
// The Windows handle behind a standard stream: the C runtime's, or the
// standard handle useParentConsole() gave where the runtime's stream could
// not be reopened.
void *windowsHandleOf(std::FILE *file);
#endif

// One of the process's standard output streams as a QTextStream's device,
// its text encoded as `encoding`. To a file, a pipe or a terminal the bytes
// go as they are; to a Windows console the text goes through WriteConsoleW,
// which shows Cyrillic whatever the console's code page and leaves nothing
// changed in a console that outlives the process.
class StandardOutputDevice : public QIODevice
{
public:
    StandardOutputDevice(std::FILE *file, QStringConverter::Encoding encoding);
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    std::FILE *m_file;
    QStringDecoder m_decoder; // for a console: what the stream encoded, back to UTF-16
};

// A QTextStream on such a device. On a Windows console its text is encoded
// as UTF-8 whatever `encoding` says, so that nothing is lost on the way to
// UTF-16.
class StandardTextStream : public QTextStream
{
public:
    explicit StandardTextStream(std::FILE *file, QStringConverter::Encoding encoding = QStringConverter::Utf8);
    ~StandardTextStream() override;

    StandardTextStream(const StandardTextStream &) = delete;
    StandardTextStream &operator=(const StandardTextStream &) = delete;

private:
    StandardOutputDevice m_device;
};

// Writes `text` to `file` at once, in the system's encoding where it is no
// console: a prompt before input is read.
void writeStandardText(std::FILE *file, const QString &text);

} // namespace urok
