#pragma once

#include "teacher/TeacherPasswords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace urok {

// What a change of the teacher's settings writes, and whose passwords must
// be told first: every file a look-up in `lookUps` would consult that holds
// a hash of the kind (the system file, the teacher's, the lessons' urok.ini).
// With `system` only the system file itself counts: writing it needs an
// administrator, who stands above every other file. A lesson's urok.ini
// (`lessonFile`) is read by every account that opens the lesson, so it keeps
// its mode; the teacher's own file is the owner's alone.
struct SettingsTarget
{
    QString file;
    bool system = false;
    QList<PasswordSettings> lookUps;
    bool lessonFile = false;
};

// The hash of `kind` that a run would check first, over every look-up of
// `target`: the first well-formed one in the order of the files. Empty when
// none guards it (a malformed hash accepts nothing, so it guards nothing).
QString passwordInForce(const SettingsTarget &target, PasswordKind kind);

// What the teacher is told once passwords of the kinds `stored` have been
// written to `target.file`, over every look-up of the target (the lesson a
// run would use, the --lesson one): which files' passwords the new one now
// hides for which lesson, where a file read first hides the new one, and
// where a password of such a lesson is still the published demo one. One
// sentence each; none when there is nothing to tell.
QStringList passwordNotesAfterSaving(const SettingsTarget &target, const QList<PasswordKind> &stored);

// Why a new password of `kind` is refused, as a phrase that starts in lower
// case: "пароль перевода должен состоять ровно из семи ...".
QString newPasswordRule(PasswordKind kind);

// What one saving changes in the target file; nothing else in it changes.
struct SettingsChange
{
    std::array<std::optional<QString>, 2> hashes; // new hashes, by kind
    std::optional<bool> marksNotOnlyByColour;

    std::optional<QString> &hash(PasswordKind kind) { return hashes[kind == PasswordKind::Task4]; }
    const std::optional<QString> &hash(PasswordKind kind) const { return hashes[kind == PasswordKind::Task4]; }
};

// The passwords a change drops with the demo mark of a file of the published
// demo passwords (see writeSettingsChange), and what the teacher is told.
QList<PasswordKind> droppedDemoPasswords(const QByteArray &before, const SettingsChange &change);
QString droppedDemoPasswordNote(PasswordKind kind, const QString &file);

// The file as it stands before a change, or why it cannot be rewritten
// safely: a link would send the write elsewhere, and a file that cannot be
// read would lose what else it holds. `problem` starts in lower case and
// ends with "; ничего не изменено".
struct SettingsFileBefore
{
    QByteArray bytes;
    QString problem; // empty: the file may be rewritten (it may not exist yet)
};
SettingsFileBefore readSettingsFileBefore(const QString &path);

// Writes `before` with `change` applied to `target.file`: edited in place,
// a new password ending a demo mark with the other demo password (which would
// otherwise count as the teacher's own once unmarked),
// checked to read back as meant, written whole through a temporary file and
// read again. Missing folders are made (owner only for the teacher's file);
// a lesson's folder must be there. Returns an empty string when stored, else
// the reason (lower case first), and the old file is then left as it was.
QString writeSettingsChange(const SettingsTarget &target, const QByteArray &before, const SettingsChange &change);

// The teacher's choices a run reads at its start.
struct TeacherSettings
{
    bool marksNotOnlyByColour = false; // off unless a file says otherwise
};

// Looked up in the passwords' order (system file, teacher's file, lesson's
// urok.ini): the first file that can be read and holds the setting decides.
// Unlike a password, it guards nothing, so an unreadable file passes the
// question on rather than deciding it.
TeacherSettings lookUpTeacherSettings(const PasswordSettings &files);

} // namespace urok
