#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QSize>
#include <QString>

namespace urok {

// The pixels a page's pictures may take once decoded, all together: 64
// megapixels, 256 MB as 32-bit colour. Each file counts once, however often
// and under whatever query the page names it.
inline constexpr qint64 MaxPagePixels = qint64(64) * 1024 * 1024;

// The scans a JPEG may have. The decoder goes over the whole picture once a
// scan, however little the scan holds: 30000 scans of a few bytes each take
// two minutes. A camera or an editor writes at most about ten.
inline constexpr int MaxJpegScans = 100;

// What the page window will make of a picture file, told from its bytes
// without decoding them.
struct PagePicture
{
    enum class Code {
        Ok,
        UnknownFormat, // not a PNG, JPEG, GIF, BMP or ICO file: never decoded
        NoSize, // its header is cut short, or gives no sensible size
        SizeDisagrees, // an icon's directory says one size, its picture has another
        TooManyScans, // a JPEG of more than MaxJpegScans scans
    };

    Code code = Code::UnknownFormat;
    // The decoder to use, for QImageReader: "png", "jpeg", "gif", "bmp" or
    // "ico". The bytes choose it, never the file's name.
    QByteArray format;
    // The largest picture the decoder can make of the file (of an icon, of
    // its largest entry); also known for some refusals.
    QSize size;
    QSize headerSize; // SizeDisagrees: the size the icon's directory gives
    int scans = 0; // a JPEG's start-of-scan markers
    QString reason; // why it is not shown, in Russian; empty when Ok

    bool ok() const { return code == Code::Ok; }
};

// Judges `bytes` as the image readers that the page window uses read them.
// Only what is Ok may be decoded, with `format` set and nothing guessed.
PagePicture pagePicture(QByteArrayView bytes);

class PageImageBudget
{
public:
    explicit PageImageBudget(qint64 maxPixels = MaxPagePixels)
        : m_max(maxPixels)
    {
    }

    // Whether the picture in `file`, of `size` as the decoder will make it,
    // may be decoded. A file is decided once: asking again gives the same
    // answer and takes nothing more. An invalid size is refused, as is any
    // picture beyond what is left.
    bool admit(const QString &file, QSize size);

    qint64 usedPixels() const { return m_used; }

    // For the next page.
    void clear();

private:
    qint64 m_max;
    qint64 m_used = 0;
    QHash<QString, bool> m_decided;
};

} // namespace urok
