/*
 * Backs ReportView with a private list model that holds the lines as plain strings and answers
 * every row with its text and one shared size hint, so with uniform item sizes the view never lays
 * text out per row. setLines and font changes reset the whole model, while appendLine inserts one
 * row and scrolls to it. The model keeps the length of the widest line and derives every row's
 * width from it and the font's widest character cell. Copy and Select All are actions bound to
 * this widget and also make up its context menu.
 */
#include "toolkit/reportview.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFontMetrics>

namespace tk {

class ReportView::Model : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent) const override
    {
        // A flat list: only the invisible root has children.
        return parent.isValid() ? 0 : int(lines.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Rows past the end, which can be asked for during a reset, get no data.
        if (!index.isValid() || index.row() >= lines.size())
            return {};
        if (role == Qt::DisplayRole)
            return lines.at(index.row());
        // Every row reports the same size, matching the view's setUniformItemSizes.
        if (role == Qt::SizeHintRole)
            return rowSize;
        return {};
    }

    void reset(const QStringList &newLines, const QFont &font)
    {
        beginResetModel();
        lines = newLines;
        widest = 0;
        // Widths are measured in characters, not pixels; resize turns them into pixels once.
        for (const QString &line : std::as_const(lines))
            widest = std::max(widest, line.size());
        resize(font);
        endResetModel();
    }

    void append(const QString &line, const QFont &font)
    {
        const int row = int(lines.size());
        beginInsertRows(QModelIndex(), row, row);
        lines.append(line);
        // Only a line longer than any before changes the row size, so appending shorter lines does
        // no font measuring.
        if (line.size() > widest) {
            widest = line.size();
            resize(font);
        }
        endInsertRows();
    }

    // Every row is as wide as the widest line (the font has a fixed pitch),
    // so the view can scroll sideways to the end of any line.
    void resize(const QFont &font)
    {
        const QFontMetrics metrics(font);
        // The wider of 'M' and '_' is taken as one cell, plus two cells of slack: a widest line of
        // 10 characters with an 8-pixel cell gives rows 96 pixels wide.
        const int cell = std::max(metrics.horizontalAdvance(QLatin1Char('M')),
                                  metrics.horizontalAdvance(QLatin1Char('_')));
        rowSize = QSize(int(widest + 2) * cell, metrics.lineSpacing());
    }

    QStringList lines;
    qsizetype widest = 0;
    QSize rowSize;
};

ReportView::ReportView(QWidget *parent) : QListView(parent), m_model(new Model(this))
{
    setModel(m_model);
    setUniformItemSizes(true);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(ExtendedSelection);
    setHorizontalScrollMode(ScrollPerPixel);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    // Gives rowSize a height from the current font before any line arrives.
    m_model->resize(font());

    auto *copyAction = new QAction(tr("&Copy"), this);
    copyAction->setShortcut(QKeySequence::Copy);
    // Widget-scoped, so Ctrl+C and Ctrl+A act only while this view has focus.
    copyAction->setShortcutContext(Qt::WidgetShortcut);
    connect(copyAction, &QAction::triggered, this, [this] { copy(); });
    auto *selectAllAction = new QAction(tr("Select &All"), this);
    selectAllAction->setShortcut(QKeySequence::SelectAll);
    selectAllAction->setShortcutContext(Qt::WidgetShortcut);
    connect(selectAllAction, &QAction::triggered, this, [this] { selectAll(); });
    addAction(copyAction);
    addAction(selectAllAction);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void ReportView::setLines(const QStringList &lines)
{
    m_model->reset(lines, font());
}

void ReportView::appendLine(const QString &line)
{
    m_model->append(line, font());
    scrollToBottom();
}

const QStringList &ReportView::lines() const
{
    return m_model->lines;
}

QString ReportView::toPlainText() const
{
    return m_model->lines.join(QLatin1Char('\n'));
}

QString ReportView::selectedText() const
{
    // selectedRows comes in the order the rows were picked, so it is sorted by row to keep the
    // report's order.
    QModelIndexList chosen = selectionModel()->selectedRows();
    if (chosen.isEmpty())
        return toPlainText();
    std::sort(chosen.begin(), chosen.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QStringList text;
    text.reserve(chosen.size());
    for (const QModelIndex &index : std::as_const(chosen))
        text << m_model->lines.at(index.row());
    return text.join(QLatin1Char('\n'));
}

void ReportView::copy() const
{
    QApplication::clipboard()->setText(selectedText());
}

void ReportView::changeEvent(QEvent *event)
{
    QListView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // A copy of the lines is passed because reset assigns its argument to the very list it
        // would be read from; the widths depend on the font, so they are measured again.
        m_model->reset(QStringList(m_model->lines), font());
    }
}

} // namespace tk
