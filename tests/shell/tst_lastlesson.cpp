#include "shell/LastLesson.h"

#include "support/Files.h"

#include <QDataStream>
#include <QDir>
#include <QImage>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace urok;
using namespace Qt::Literals::StringLiterals;

namespace {
// A value whose every decoding is counted: QSettings decodes it as it
// decodes a picture, through the type's stream operator.
struct DecodeProbe
{
    quint8 byte = 1;
};
int decodes = 0;

QDataStream &operator<<(QDataStream &stream, const DecodeProbe &probe)
{
    return stream << probe.byte;
}

QDataStream &operator>>(QDataStream &stream, DecodeProbe &probe)
{
    ++decodes;
    return stream >> probe.byte;
}

// Noise, so that the picture's PNG is about as large as its pixels.
QImage noise(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = QRandomGenerator::global()->generate() | 0xff000000u;
    }
    return image;
}

// The lines of `bytes` but the one that remembers the lesson.
QList<QByteArray> otherLines(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeIf([](const QByteArray &line) { return line.startsWith("last="); });
    return lines;
}
} // namespace

Q_DECLARE_METATYPE(DecodeProbe)

// The record of the last lesson opened, state.ini beside the settings.
class TestLastLesson : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void picturesInTheRecordAreNeitherDecodedNorChanged();

private:
    QTemporaryDir m_dir;
};

void TestLastLesson::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qRegisterMetaType<DecodeProbe>();
}

// Another program (or a stranger) has put pictures in the record, as
// QSettings writes them (@Variant(QImage)), in our section and another:
// reading and remembering the lesson decodes none of them and keeps them
// as they are written.
void TestLastLesson::picturesInTheRecordAreNeitherDecodedNorChanged()
{
    const QString state = m_dir.filePath(u"state.ini"_s);
    const QString first = QDir::cleanPath(m_dir.filePath(u"Урок 1"_s));
    const QString second = QDir::cleanPath(m_dir.filePath(u"Урок \"2\"; a,b"_s));
    {
        QSettings writer(state, QSettings::IniFormat);
        writer.setValue(u"lessons/last"_s, first);
        writer.setValue(u"lessons/thumbnail"_s, noise(128));
        writer.setValue(u"lessons/probe"_s, QVariant::fromValue(DecodeProbe()));
        for (int i = 1; i <= 6; ++i)
            writer.setValue(u"pictures/p%1"_s.arg(i), noise(128));
        writer.setValue(u"window/size"_s, 3);
    }
    const QByteArray before = readFile(state);
    QVERIFY2(before.count("@Variant(") == 8 && before.size() > 500 * 1024, qPrintable(QString::number(before.size())));

    decodes = 0;
    QCOMPARE(lastLesson(state), first);
    QVERIFY(rememberLastLesson(second, state).ok());
    QCOMPARE(lastLesson(state), second);
    QCOMPARE(decodes, 0);
    const QByteArray after = readFile(state);
    QCOMPARE(otherLines(after), otherLines(before));

    // QSettings reads the record we wrote, and would have decoded it.
    const QSettings reader(state, QSettings::IniFormat);
    QCOMPARE(reader.value(u"lessons/last"_s).toString(), second);
    QCOMPARE(reader.value(u"window/size"_s).toInt(), 3);
    QCOMPARE(reader.value(u"lessons/thumbnail"_s).value<QImage>().size(), QSize(128, 128));
    QVERIFY(decodes > 0);
}

QTEST_MAIN(TestLastLesson)
#include "tst_lastlesson.moc"
