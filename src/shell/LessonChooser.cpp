/*
 * Asks the user for a lesson folder, again and again until one is accepted or the dialog is
 * cancelled. The test for a lesson text is passed in by the caller, so no lesson file is read
 * here.
 */
#include "shell/LessonChooser.h"

#include "io/LessonFileNames.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace urok {

QString chooserStartDirectory(const QString &lastLesson, const QString &sampleDir)
{
    // A remembered folder may have been removed since.
    if (!lastLesson.isEmpty() && QFileInfo(lastLesson).isDir())
        return lastLesson;
    if (!sampleDir.isEmpty()) {
        // cleanPath() first drops a trailing slash: absolutePath() of /a/sample/ would be
        // /a/sample, not the parent /a.
        const QString parent = QFileInfo(QDir::cleanPath(sampleDir)).absolutePath();
        if (QFileInfo(parent).isDir())
            return parent;
    }
    return QDir::homePath();
}

QString notALessonMessage(const QString &directory)
{
    // Both markers are filled in one arg() call, so a folder name holding %2 is left as it is.
    return QStringLiteral("В папке %1 нет файла %2 (текста урока), так что это не папка урока. Выберите папку, в "
                          "которой лежат файлы урока.")
        .arg(QDir::toNativeSeparators(directory), QString::fromLatin1(LessonTextFileName));
}

QString chooseLessonDirectory(
    const QString &startDir, const std::function<bool(const QString &)> &holdsLessonText, QWidget *parent)
{
    QString start = startDir;
    for (;;) {
        QFileDialog dialog(parent, lessonChooserTitle(), start);
        dialog.setObjectName(QStringLiteral("lessonChooser"));
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        const QString chosen = QDir::cleanPath(dialog.selectedFiles().constFirst());
        if (holdsLessonText(chosen))
            return chosen;
        QMessageBox::warning(parent, lessonChooserTitle(), notALessonMessage(chosen));
        start = chosen;
    }
}

} // namespace urok
