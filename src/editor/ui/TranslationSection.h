#pragma once

#include "editor/EditorPages.h"
#include "editor/ui/EditorSection.h"

class QLabel;
class QStackedWidget;
class QTableWidget;

namespace urok {

class ForeignPagePanel;

// «Перевод»: translate.htm beside the lesson text, paragraph by paragraph:
// the English (the title first) on the left as the draft holds it, the
// Russian on the right, written into the draft at every change. A page the
// editor did not write is handled as the dictionary's is.
class TranslationSection final : public EditorSection
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TranslationSection)

public:
    explicit TranslationSection(LessonDraft *draft, QWidget *parent = nullptr);

    QString sectionTitle() const override;
    // A text with as many paragraphs as before keeps each translation
    // beside its paragraph; other counts are said above the table.
    void reload() override;

    // What keeps the translation from being written now. While there is
    // any, the draft holds the page as it last could be written.
    const QList<PageRefusal> &refusals() const { return m_refusals; }

private:
    void showTable(const QString &title, const QStringList &russian, int pageParagraphs);
    QString russianTitle() const;
    QStringList russianParagraphs() const;
    void writePage();
    void markRefusals();

    QStackedWidget *m_stack;
    QWidget *m_tablePage;
    QLabel *m_counts;
    QTableWidget *m_table;
    QLabel *m_problems;
    ForeignPagePanel *m_foreign;

    QStringList m_english;
    // How many paragraphs the translation shown had beside the text.
    int m_pageParagraphs = 0;
    QByteArray m_tableBytes;
    bool m_showingTable = false;
    QList<PageRefusal> m_refusals;
    bool m_filling = false;
};

} // namespace urok
