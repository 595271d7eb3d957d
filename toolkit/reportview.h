#pragma once
// A read-only panel of text lines for reports of many thousand lines: a list
// view over the lines themselves, so showing a report costs no text layout.
// Lines are selected whole; Copy puts the selected lines on the clipboard.
#include <QAbstractListModel>
#include <QListView>
#include <QStringList>

namespace tk {

class ReportView : public QListView {
    Q_OBJECT
public:
    explicit ReportView(QWidget *parent = nullptr);

    void setLines(const QStringList &lines);
    void appendLine(const QString &line);
    void clear() { setLines({}); }
    const QStringList &lines() const;
    // The lines joined by line feeds, as a text panel would give them.
    QString toPlainText() const;

    // The selected lines in their order (all lines when none is selected).
    QString selectedText() const;
    void copy() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    class Model;
    Model *m_model;
};

} // namespace tk
