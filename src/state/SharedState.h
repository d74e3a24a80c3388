#pragma once

#include <QString>

#include <array>

namespace urok {

// The one record the whole run shares. It starts zeroed (numbers 0, flags
// false, strings empty), lives as long as the run and is never saved. Each
// group of fields belongs to one subsystem, which is its only writer.
struct SharedState
{
    static constexpr int MaxWords = 1000;
    static constexpr int AnswerKeySize = 3001;
    static constexpr int MarkedSize = 2001;
    static constexpr int ListSize = 15;

    // Lesson text: line k + 1 of tt.dll, trimmed, in Words[k].
    std::array<QString, MaxWords> Words {};
    qint16 WordCount = 0;

    // Answer key of the drawn grammar category; entry k belongs to word label k.
    std::array<QString, AnswerKeySize> AnswerKey {};

    // Grammar hunt.
    std::array<bool, MarkedSize> Marked {};
    qint16 HuntCategory = 0;
    QString HuntCategoryName;
    qint16 CorrectCount = 0;

    // Teacher passwords, written only by teacher/PasswordState.h.
    // Task4Password holds what the task-4 dialog checks against: the stored
    // hash of the password, never the password itself.
    bool TranslationUnlocked = false;
    QString Task4Password;
    bool Task4Granted = false;
    bool MarkingLocked = false;

    // Question and sentence cards.
    std::array<QString, ListSize> Questions {};
    qint16 QuestionPick1 = 0;
    qint16 QuestionPick2 = 0;
    std::array<QString, ListSize> Sentences {};
    qint16 SentencePick1 = 0;
    qint16 SentencePick2 = 0;
};

} // namespace urok
