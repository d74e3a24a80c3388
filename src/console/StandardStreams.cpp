#include "console/StandardStreams.h"

#if defined(Q_OS_WIN)
#include <cstdio>
#include <io.h>
#include <windows.h>
#endif

namespace urok {

namespace {

QStringConverter::Encoding streamEncoding(std::FILE *file, QStringConverter::Encoding encoding)
{
    return isWindowsConsole(file) ? QStringConverter::Utf8 : encoding;
}

#if defined(Q_OS_WIN)
bool leadsSomewhere(HANDLE handle)
{
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// A standard handle that leads nowhere: none given, or closed.
bool leadsNowhere(DWORD which)
{
    return !leadsSomewhere(GetStdHandle(which));
}

void reopenOnConsole(std::FILE *file, const wchar_t *device, DWORD access, DWORD which)
{
    // The C runtime's stream too, for what writes through it; a GUI
    // program's runtime may refuse that for a stream it found unconnected,
    // and then the handle alone serves (windowsHandleOf).
    if (_wfreopen(device, access == GENERIC_READ ? L"r" : L"w", file) && leadsSomewhere(windowsHandleOf(file))) {
        SetStdHandle(which, windowsHandleOf(file));
        return;
    }
    const HANDLE handle = CreateFileW(
        device, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle != INVALID_HANDLE_VALUE)
        SetStdHandle(which, handle);
}
#endif

} // namespace

void useParentConsole()
{
#if defined(Q_OS_WIN)
    const bool in = leadsNowhere(STD_INPUT_HANDLE);
    const bool out = leadsNowhere(STD_OUTPUT_HANDLE);
    const bool err = leadsNowhere(STD_ERROR_HANDLE);
    if (!(in || out || err))
        return;
    // Refused when the process has a console already (a console program
    // started with some streams closed): that one is used.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED)
        return;
    if (in)
        reopenOnConsole(stdin, L"CONIN$", GENERIC_READ, STD_INPUT_HANDLE);
    if (out)
        reopenOnConsole(stdout, L"CONOUT$", GENERIC_WRITE, STD_OUTPUT_HANDLE);
    if (err)
        reopenOnConsole(stderr, L"CONOUT$", GENERIC_WRITE, STD_ERROR_HANDLE);
#endif
}

#if defined(Q_OS_WIN)
void *windowsHandleOf(std::FILE *file)
{
    const int fd = _fileno(file);
    const HANDLE handle = fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (leadsSomewhere(handle))
        return handle;
    if (file == stdin)
        return GetStdHandle(STD_INPUT_HANDLE);
    if (file == stdout)
        return GetStdHandle(STD_OUTPUT_HANDLE);
    if (file == stderr)
        return GetStdHandle(STD_ERROR_HANDLE);
    return handle;
}
#endif

bool isWindowsConsole(std::FILE *file)
{
#if defined(Q_OS_WIN)
    DWORD mode = 0;
    return GetConsoleMode(windowsHandleOf(file), &mode) != 0;
#else
    Q_UNUSED(file);
    return false;
#endif
}

StandardOutputDevice::StandardOutputDevice(std::FILE *file, QStringConverter::Encoding encoding)
    : m_file(file)
    , m_decoder(streamEncoding(file, encoding))
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 StandardOutputDevice::readData(char *, qint64)
{
    return -1;
}

qint64 StandardOutputDevice::writeData(const char *data, qint64 size)
{
#if defined(Q_OS_WIN)
    if (isWindowsConsole(m_file)) {
        // What the C runtime holds of this stream goes first.
        std::fflush(m_file);
        const QString text = m_decoder.decode(QByteArrayView(data, size));
        const HANDLE console = windowsHandleOf(m_file);
        const auto *chars = reinterpret_cast<const wchar_t *>(text.utf16());
        qsizetype left = text.size();
        while (left > 0) {
            DWORD written = 0;
            // Older consoles refuse one write of many kilobytes; pieces pass.
            const DWORD piece = DWORD(qMin<qsizetype>(left, 8192));
            if (!WriteConsoleW(console, chars, piece, &written, nullptr) || written == 0)
                return -1;
            chars += written;
            left -= qsizetype(written);
        }
        return size;
    }
#endif
    const size_t written = std::fwrite(data, 1, size_t(size), m_file);
    if (std::fflush(m_file) != 0 || written != size_t(size))
        return -1;
    return size;
}

StandardTextStream::StandardTextStream(std::FILE *file, QStringConverter::Encoding encoding)
    : m_device(file, encoding)
{
    setDevice(&m_device);
    setEncoding(streamEncoding(file, encoding));
}

StandardTextStream::~StandardTextStream()
{
    // The device goes before the base class, which would flush into it.
    flush();
    setDevice(nullptr);
}

void writeStandardText(std::FILE *file, const QString &text)
{
    StandardTextStream stream(file, QStringConverter::System);
    stream << text;
}

} // namespace urok
