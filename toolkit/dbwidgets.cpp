/*
 * Provides data-aware Qt widgets bound to a tk::Table. Each editor holds a FieldLink that shows
 * the current row's column through a show callback and writes it back through a store callback.
 * The link listens to the table's row, state and field signals to redisplay, and its m_updating
 * flag stops a display from writing back or a write from redisplaying itself. TableModel presents
 * the rows read so far plus one pending row while inserting, and DBGrid keeps its current cell on
 * the table's current row. Writes go through guarded and reach the table only while it is editing.
 */
#include "toolkit/dbwidgets.h"

#include "toolkit/errors.h"
#include "toolkit/prompts.h"
#include "toolkit/table.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QHeaderView>
#include <QLineEdit>

namespace tk {
namespace {

bool isTextKind(FieldKind kind)
{
    return kind == FieldKind::Char || kind == FieldKind::VarChar || kind == FieldKind::Memo;
}

} // namespace

// Reports whether the text changed, so callers know setText has re-entered with the upper-case
// text. The cursor is restored because setText moves it to the end; for example "abc" with the
// cursor at 2 becomes "ABC" with the cursor still at 2.
bool upperCaseAsTyped(QLineEdit *edit)
{
    const QString text = edit->text();
    const QString upper = text.toUpper();
    if (text == upper)
        return false;
    const int pos = edit->cursorPosition();
    edit->setText(upper);
    edit->setCursorPosition(pos);
    return true;
}

void typeUpperCase(QLineEdit *edit)
{
    // textEdited fires for user typing, not for setText, so the upper-casing does not feed itself.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit] { upperCaseAsTyped(edit); });
}

// ---------------------------------------------------------------- FieldLink

FieldLink::FieldLink(QWidget *widget, std::function<void()> show, std::function<void()> store)
    : QObject(widget), m_show(std::move(show)), m_store(std::move(store))
{}

void FieldLink::bind(Table *table, const QString &column)
{
    // Drops every connection from the old table, so a rebound link refreshes only for the new one.
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    m_table = table;
    m_column = column;
    if (!table)
        return;
    connect(table, &Table::currentChanged, this, &FieldLink::refresh);
    connect(table, &Table::stateChanged, this, &FieldLink::refresh);
    connect(table, &Table::rowsReset, this, &FieldLink::refresh);
    // Column names match case-insensitively, so a change to "pk" refreshes a link bound to "PK".
    connect(table, &Table::fieldChanged, this, [this](const QString &col) {
        if (col.compare(m_column, Qt::CaseInsensitive) == 0)
            refresh();
    });
    // Only links with storeOnPost push their widget's value just before the post, covering values
    // not stored while typing.
    connect(table, &Table::aboutToPost, this, [this] {
        if (m_storeOnPost)
            store();
    });
    refresh();
}

bool FieldLink::canWrite() const
{
    // Refused while a value is being shown, so a change signal raised by m_show does not write the
    // shown value back.
    return m_table && m_table->isEditing() && !m_updating;
}

void FieldLink::refresh()
{
    // A refresh reached from inside another refresh or a store is skipped.
    if (m_updating)
        return;
    m_updating = true;
    m_show();
    m_updating = false;
}

void FieldLink::store()
{
    if (!canWrite())
        return;
    m_updating = true;
    // The flag is cleared before the error propagates; otherwise the link would ignore every later
    // refresh and store.
    try {
        m_store();
    } catch (...) {
        m_updating = false;
        throw;
    }
    m_updating = false;
}

// ---------------------------------------------------------------- DBEdit

DBEdit::DBEdit(QWidget *parent)
    : QLineEdit(parent), m_link(
                             this,
                             [this] {
                                 Table *t = m_link.table();
                                 setText(t && t->active() ? t->asString(m_link.column()) : QString());
                                 // Clearing modified marks the shown text as stored, so store
                                 // writes nothing until the user types.
                                 setModified(false);
                             },
                             [this] {
                                 // Only typed text is written, so leaving an untouched field does
                                 // not rewrite its value as text.
                                 if (isModified())
                                     m_link.table()->setAsString(m_link.column(), text());
                             })
{
    // Numbers and dates wait for editingFinished; storing on post covers a post made while such a
    // field still has focus.
    m_link.setStoreOnPost(true);
    connect(this, &QLineEdit::textEdited, this, &DBEdit::onEdited);
    connect(this, &QLineEdit::editingFinished, this, [this] { guarded([this] { m_link.store(); }); });
}

void DBEdit::setDataField(Table *table, const QString &column)
{
    m_link.bind(table, column);
    // maxLength is set only for text columns of an open table; binding to a closed table leaves it
    // unset.
    if (table && table->active() && isTextKind(table->field(column).kind))
        setMaxLength(table->field(column).length);
}

void DBEdit::onEdited(const QString &)
{
    // Upper-casing comes first, so the stored text is the upper-case one.
    if (m_upper)
        upperCaseAsTyped(this);
    setModified(true);
    Table *t = m_link.table();
    if (t && t->active() && isTextKind(t->field(m_link.column()).kind))
        m_link.store(); // numbers and dates are stored when typing ends or on post
}

// setText emits no textEdited, so onEdited is called directly; the store afterwards writes columns
// that onEdited leaves for later.
void DBEdit::typeText(const QString &text)
{
    setText(text);
    onEdited(text);
    guarded([this] { m_link.store(); });
}

// ---------------------------------------------------------------- DBMemo

DBMemo::DBMemo(QWidget *parent)
    : QPlainTextEdit(parent),
      m_link(
          this,
          [this] {
              Table *t = m_link.table();
              setPlainText(t && t->active() ? t->asString(m_link.column()) : QString());
          },
          [this] { m_link.table()->setValue(m_link.column(), toPlainText()); })
{
    // textChanged also fires for setPlainText during a refresh; canWrite is false then because
    // m_updating is set.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_link.canWrite())
            guarded([this] { m_link.store(); });
    });
}

void DBMemo::setDataField(Table *table, const QString &column)
{
    m_link.bind(table, column);
}

// ---------------------------------------------------------------- DBComboBox

DBComboBox::DBComboBox(QWidget *parent)
    : QComboBox(parent),
      m_link(
          this,
          [this] {
              Table *t = m_link.table();
              const QString value = t && t->active() ? t->asString(m_link.column()) : QString();
              // An editable combo shows any text; a drop-down can show only listed items, and
              // findText gives -1 for others.
              if (isEditable())
                  setCurrentText(value);
              else
                  setCurrentIndex(findText(value)); // none selected when not an item
          },
          [this] { m_link.table()->setAsString(m_link.column(), currentText()); })
{
    // NoInsert keeps typed values out of the item list; they go only to the table.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::editTextChanged, this, [this] {
        if (!m_link.canWrite())
            return; // showing the stored value, or nothing to write into
        if (m_upper && lineEdit() && upperCaseAsTyped(lineEdit()))
            return; // setText re-enters with the upper-case text
        guarded([this] { m_link.store(); });
    });
    // A drop-down list (not editable) reports choices through its index only.
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!isEditable() && m_link.canWrite())
            guarded([this] { m_link.store(); });
    });
}

void DBComboBox::setDataField(Table *table, const QString &column)
{

    m_link.bind(table, column);
}

// ---------------------------------------------------------------- DBLookupCombo

DBLookupCombo::DBLookupCombo(QWidget *parent)
    : QComboBox(parent),
      m_link(
          this,
          [this] {
              Table *t = m_link.table();
              const QString value = t && t->active() ? t->asString(m_link.column()) : QString();
              // m_loading keeps currentIndexChanged from storing while the stored value is shown.
              m_loading = true;
              // Items carry the key as their data, so the stored value is matched against data,
              // not against the shown text.
              const int i = findData(value);
              if (i >= 0) {
                  setCurrentIndex(i);
              } else {
                  setCurrentIndex(-1);
                  // An unknown key still shows, as placeholder text over an empty selection.
                  setPlaceholderText(value);
              }
              m_loading = false;
          },
          [this] {
              const QVariant key = currentData();
              // No selection writes a null QString.
              m_link.table()->setValue(m_link.column(), key.isValid() ? key.toString() : QString());
          })
{
    setEditable(false); // only list values; keyboard search selects as the user types
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading && m_link.canWrite())
            guarded([this] { m_link.store(); });
    });
}

void DBLookupCombo::setDataField(Table *table, const QString &column)
{
    m_link.bind(table, column);
}

void DBLookupCombo::setListSource(Table *list, const QString &keyColumn, const QString &shownColumns)
{
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    m_list = list;
    m_keyColumn = keyColumn;
    // Shown columns are separated by ';'; for example "CITY;STATE" shows both joined by two
    // spaces, and an empty list shows the key alone.
    m_shown = shownColumns.isEmpty() ? QStringList{keyColumn}
                                     : shownColumns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (list) {
        connect(list, &Table::rowsReset, this, &DBLookupCombo::reloadList);
        connect(list, &Table::rowInserted, this, &DBLookupCombo::reloadList);
        connect(list, &Table::rowRemoved, this, &DBLookupCombo::reloadList);
        connect(list, &Table::rowUpdated, this, &DBLookupCombo::reloadList);
    }
    reloadList();
}

void DBLookupCombo::reloadList()
{
    // While the list table has controls disabled the combo keeps its old items.
    if (!m_list || m_list->controlsDisabled())
        return;
    m_loading = true;
    clear();
    if (m_list->active()) {
        // Reads every row of the list table, because the combo offers all choices at once.
        m_list->fetchMore(INT_MAX);
        const int keyIndex = m_list->columnIndex(m_keyColumn);
        QList<int> shown;
        for (const QString &c : std::as_const(m_shown))
            shown << m_list->columnIndex(c.trimmed());
        for (int r = 0; r < m_list->fetchedCount(); ++r) {
            QStringList parts;
            for (int c : std::as_const(shown))
                parts << m_list->rowText(r, c);
            addItem(parts.join(QStringLiteral("  ")), m_list->rowText(r, keyIndex));
        }
    }
    m_loading = false;
    // The items were rebuilt, so the stored key is matched again against the new list.
    m_link.refresh();
}

bool DBLookupCombo::chooseKey(const QString &text)
{
    // Matches item data, the key, not the shown text; returns false and keeps the selection when
    // no item has it.
    const int i = findData(text.trimmed());
    if (i < 0)
        return false;
    setCurrentIndex(i);
    return true;
}

// ---------------------------------------------------------------- DatePicker

DatePicker::DatePicker(QWidget *parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("M/d/yyyy"));
    // Starts on today instead of QDateEdit's default date.
    setDate(QDate::currentDate());
}

// ---------------------------------------------------------------- TableModel

TableModel::TableModel(QObject *parent) : QAbstractTableModel(parent) {}

void TableModel::setTable(Table *table, const QList<GridColumn> &columns)
{
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    m_table = table;
    if (table) {
        connect(table, &Table::rowsReset, this, &TableModel::reset);
        connect(table, &Table::rowInserted, this, [this](int row) {
            // A row inserted at m_rows while a row is pending and the table no longer inserts is
            // the pending row being posted; it becomes a real row without a second insert.
            if (m_pendingRow && row == m_rows && m_table->state() != Table::State::Insert) {
                // The appended row was posted: it stays where it was shown.
                m_pendingRow = false;
                m_rows = m_table->fetchedCount();
                emit dataChanged(index(row, 0), index(row, columnCount() - 1));
                return;
            }
            // A row past those shown means rows appeared in between, so a full reset realigns the
            // view.
            if (row > m_rows) {
                reset();
                return;
            }
            beginInsertRows({}, row, row);
            m_rows = m_table->fetchedCount();
            endInsertRows();
        });
        connect(table, &Table::rowRemoved, this, [this](int row) {
            // Removing a row the view does not show resets instead of announcing an out-of-range
            // removal.
            if (row >= m_rows) {
                reset();
                return;
            }
            beginRemoveRows({}, row, row);
            m_rows = m_table->fetchedCount();
            endRemoveRows();
        });
        // Rows the table fetched itself (last, locate, setRecNo) join the view.
        connect(table, &Table::currentChanged, this, &TableModel::syncRows);
        connect(table, &Table::rowUpdated, this,
                [this](int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); });
        connect(table, &Table::stateChanged, this, &TableModel::followState);
        connect(table, &Table::fieldChanged, this, [this] {
            const int row = editRow();
            if (row >= 0)
                emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        });
    }
    setColumns(columns);
}

int TableModel::editRow() const
{
    if (!m_table || !m_table->isEditing())
        return -1;
    // While inserting, the edit row is the pending one after the read rows; for example 300 rows
    // read gives edit row 300.
    if (m_table->state() == Table::State::Insert)
        return m_pendingRow ? m_rows : -1;
    return m_table->recNo();
}

void TableModel::followState()
{
    const bool want = m_table && m_table->state() == Table::State::Insert;
    if (want && !m_pendingRow) {
        // The new row goes after the rows read so far (reading every row of a
        // large table first would freeze the window), where the post puts it.
        syncRows();
        beginInsertRows({}, m_rows, m_rows);
        m_pendingRow = true;
        endInsertRows();
    } else if (!want && m_pendingRow) {
        // Leaving insert while the pending row is still shown removes it from the view.
        beginRemoveRows({}, m_rows, m_rows);
        m_pendingRow = false;
        endRemoveRows();
    }
    // Edited values show while pending and revert on cancel.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void TableModel::setColumns(const QList<GridColumn> &columns)
{
    m_columns = columns;
    // An empty column list means every field of the table, titled by its name.
    if (m_table && m_table->active() && m_columns.isEmpty())
        for (const FieldInfo &f : m_table->fields())
            m_columns.append(GridColumn{f.name, f.name, 0, {}, true});
    reset();
}

void TableModel::reset()
{
    beginResetModel();
    // Recomputed on each reset, mapping each grid column to the table's column position.
    m_columnIndex.clear();
    m_pendingRow = false;
    if (m_table && m_table->active()) {
        for (const GridColumn &c : std::as_const(m_columns))
            m_columnIndex << m_table->columnIndex(c.field);
        // A reset during an insert keeps the pending row at the end.
        if (m_table->state() == Table::State::Insert)
            m_pendingRow = true;
        m_rows = m_table->fetchedCount();
    } else {
        m_rows = 0;
    }
    endResetModel();
}

void TableModel::syncRows()
{
    if (!m_table || !m_table->active())
        return;
    const int fetched = m_table->fetchedCount();
    // Only grows: rows the table holds beyond those shown are announced as one insert.
    if (fetched > m_rows) {
        beginInsertRows({}, m_rows, fetched - 1);
        m_rows = fetched;
        endInsertRows();
    }
}

int TableModel::rowCount(const QModelIndex &parent) const
{
    // The pending row adds one; for example 256 read rows while inserting gives 257.
    return parent.isValid() ? 0 : m_rows + (m_pendingRow ? 1 : 0);
}

int TableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TableModel::data(const QModelIndex &index, int role) const
{
    if (!m_table || !index.isValid() || index.column() >= m_columnIndex.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        const int c = m_columnIndex[index.column()];
        // The row being edited shows the table's unposted values instead of the stored row text.
        if (index.row() == editRow()) {
            const FieldInfo &info = m_table->fields()[c];
            return Table::displayText(info, m_table->value(info.name));
        }
        return m_table->rowText(index.row(), c);
    }
    return {};
}

bool TableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_table || role != Qt::EditRole || !index.isValid())
        return false;
    return guarded([&] {
        // Typing into a row while not editing moves the table to that row and starts an edit
        // there.
        if (!m_table->isEditing()) {
            m_table->setRecNo(index.row());
            m_table->edit();
        } else if (index.row() != editRow()) {
            return; // only the pending row takes typing
        }
        m_table->setAsString(m_columns[index.column()].field, value.toString());
    });
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
        return m_columns[section].title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // While a row is edited only its cells are editable, so typing cannot start in another row.
    if (index.isValid() && index.column() < m_columns.size() && !m_columns[index.column()].readOnly &&
        (editRow() < 0 || index.row() == editRow()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool TableModel::canFetchMore(const QModelIndex &parent) const
{
    // While a new row is pending it stays last: no more rows are read under it.
    return !parent.isValid() && m_table && m_table->active() && !m_table->allFetched() && !m_pendingRow;
}

void TableModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || !m_table)
        return;
    guarded([&] {
        const int before = m_table->fetchedCount();
        // Asks for 256 more rows than are held; fewer arrive near the end of the table.
        m_table->fetchMore(before + 256);
        const int after = m_table->fetchedCount();
        // m_rows can lag behind rows the table read itself, so the insert starts at m_rows rather
        // than at before.
        if (after > m_rows) {
            beginInsertRows({}, m_rows, after - 1);
            m_rows = after;
            endInsertRows();
        }
    });
}

// ---------------------------------------------------------------- DBGrid

DBGrid::DBGrid(QWidget *parent) : QTableView(parent), m_model(new TableModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells stay read-only until setReadOnly(false) sets the edit triggers.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setVisible(false);
    setItemDelegate(new PickListDelegate(this));
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                Table *t = table();
                // m_following marks moves made by followTable, which must not move the table back.
                if (m_following || !t || !current.isValid())
                    return;
                // The snap back is queued, so it runs after the view finishes its own change of
                // current row.
                if (t->isEditing()) {
                    // Leaving a pending row would post it: stay on it until Save or Cancel.
                    if (current.row() != m_model->editRow())
                        QMetaObject::invokeMethod(this, &DBGrid::followTable, Qt::QueuedConnection);
                    return;
                }
                if (t->recNo() == current.row())
                    return;
                guarded([&] { t->setRecNo(current.row()); });
            });
}

void DBGrid::setDataSource(Table *table, const QList<GridColumn> &columns)
{
    if (Table *old = m_model->table())
        disconnect(old, nullptr, this, nullptr);
    // Before the model drops a cancelled row: an editor still open on it
    // would otherwise be committed into the table once the row is gone.
    if (table)
        connect(table, &Table::stateChanged, this, &DBGrid::closeStaleEditor);
    // closeStaleEditor was connected before the model's handlers, and Qt calls slots in connection
    // order, so it runs first on stateChanged.
    m_model->setTable(table, columns);
    if (table) {
        connect(table, &Table::currentChanged, this, &DBGrid::followTable);
        connect(table, &Table::stateChanged, this, &DBGrid::followTable);
        // A cell still being typed into belongs to the row being posted.
        connect(table, &Table::aboutToPost, this, [this] {
            if (QWidget *editor = indexWidget(currentIndex()))
                commitData(editor);
        });
        // A reset can bring different fields, so the columns and widths are applied again.
        connect(table, &Table::rowsReset, this, [this] { setColumns(m_model->columns()); });
    }
    setColumns(m_model->columns());
}

void DBGrid::setColumns(const QList<GridColumn> &columns)
{
    // Passing the model's own list skips resetting the model; only the widths and the current
    // position are applied.
    if (columns.size() != m_model->columns().size() || &columns != &m_model->columns())
        m_model->setColumns(columns);
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].width > 0)
            setColumnWidth(i, columns[i].width);
    followTable();
}

void DBGrid::setReadOnly(bool on)
{
    setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                       : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
}

void DBGrid::closeStaleEditor()
{
    Table *t = table();
    if (t && !t->isEditing())
        if (QWidget *editor = indexWidget(currentIndex()))
            closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void DBGrid::followTable()
{
    Table *t = table();
    m_model->syncRows();
    const int editRow = m_model->editRow();
    // While editing, the grid follows the edit row, which during an insert is the pending row
    // after the read rows.
    const int row = editRow >= 0 ? editRow : (t ? t->recNo() : -1);
    if (!t || !t->active() || row < 0 || row >= m_model->rowCount())
        return;
    m_following = true;
    // Keeps the current column, so moving between rows does not jump to the first column.
    const QModelIndex idx = m_model->index(row, std::max(0, currentIndex().column()));
    setCurrentIndex(idx);
    scrollTo(idx);
    m_following = false;
}

// ---------------------------------------------------------------- PickListDelegate

QWidget *PickListDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    auto *model = qobject_cast<const TableModel *>(index.model());
    // Columns without a pick list get the default editor.
    if (!model || model->columns()[index.column()].pickList.isEmpty())
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *combo = new QComboBox(parent);
    // Editable, so values outside the pick list can still be typed.
    combo->setEditable(true);
    combo->addItems(model->columns()[index.column()].pickList);
    return combo;
}

void PickListDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // Non-combo editors fall through to the default handling, so plain columns edit as usual.
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        combo->setCurrentText(index.data(Qt::EditRole).toString());
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void PickListDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                    const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        model->setData(index, combo->currentText(), Qt::EditRole);
    else
        QStyledItemDelegate::setModelData(editor, model, index);
}

} // namespace tk
