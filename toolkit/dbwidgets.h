#pragma once
// Data-aware widgets: each shows a column of a table object's current row and
// writes what the user types into the pending row (insert or edit state).
#include <QAbstractTableModel>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

namespace tk {

class Table;

// Turns the letters of an edit box to upper case, keeping the cursor where it
// was; returns true when the text changed.
bool upperCaseAsTyped(QLineEdit *edit);
// Does that every time the user types into edit.
void typeUpperCase(QLineEdit *edit);

// Keeps one widget in step with one column of a table object.
class FieldLink : public QObject {
    Q_OBJECT
public:
    FieldLink(QWidget *widget, std::function<void()> show, std::function<void()> store);
    void bind(Table *table, const QString &column);
    Table *table() const { return m_table; }
    QString column() const { return m_column; }
    bool canWrite() const;
    // Shows the current value unless the widget itself is being typed into.
    void refresh();
    void store();
    // Widgets that keep typed text until typing ends (edits) store it when the
    // row is posted; the others have stored every change already, and storing
    // their shown value again would overwrite rows they were not refreshed for
    // (a quiet bulk walk) or blank a value missing from a lookup list.
    void setStoreOnPost(bool on) { m_storeOnPost = on; }

private:
    QPointer<Table> m_table;
    QString m_column;
    std::function<void()> m_show;
    std::function<void()> m_store;
    bool m_updating = false;
    bool m_storeOnPost = false;
    friend class FieldLinkGuard;
};

class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);
    void setDataField(Table *table, const QString &column);
    // Letters turn to upper case as they are typed.
    void setUpperCase(bool on) { m_upper = on; }
    bool upperCase() const { return m_upper; }
    FieldLink *link() { return &m_link; }
    // Sets the text as if typed (upper case applied) and stores it.
    void typeText(const QString &text);

private:
    void onEdited(const QString &text);
    FieldLink m_link;
    bool m_upper = false;
};

class DBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DBMemo(QWidget *parent = nullptr);
    void setDataField(Table *table, const QString &column);
    void setUpperCase(bool on) { m_upper = on; }

private:
    FieldLink m_link;
    bool m_upper = false;
};

// A combo box with fixed items in which the user may also type.
class DBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget *parent = nullptr);
    void setDataField(Table *table, const QString &column);
    void setUpperCase(bool on) { m_upper = on; }
    FieldLink *link() { return &m_link; }

private:
    FieldLink m_link;
    bool m_upper = false;
};

// A drop-down of the values of a list table; only list values can be chosen,
// typing searches incrementally.
class DBLookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit DBLookupCombo(QWidget *parent = nullptr);
    void setDataField(Table *table, const QString &column);
    // keyColumn's value is written; shownColumns (";"-separated) are displayed.
    void setListSource(Table *list, const QString &keyColumn, const QString &shownColumns = {});
    void setDropDownRows(int rows) { setMaxVisibleItems(rows); }
    // Reads the list table again (the list changed elsewhere).
    void reloadList();
    FieldLink *link() { return &m_link; }
    // Chooses the item whose key equals text; false when it is not in the list.
    bool chooseKey(const QString &text);

private:
    FieldLink m_link;
    QPointer<Table> m_list;
    QString m_keyColumn;
    QStringList m_shown;
    bool m_loading = false;
};

// A date field with its calendar drop-down, month first.
class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget *parent = nullptr);
};

struct GridColumn {
    QString field;
    QString title;
    int width = 0;        // pixels; 0 = default
    QStringList pickList; // non-empty: edited through a drop-down of these values
    bool readOnly = true;
};

// Presents a table object's rows to a view; rows are fetched as the view scrolls.
class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TableModel(QObject *parent = nullptr);
    void setTable(Table *table, const QList<GridColumn> &columns);
    Table *table() const { return m_table; }
    const QList<GridColumn> &columns() const { return m_columns; }
    void setColumns(const QList<GridColumn> &columns);
    // Takes in rows the table has fetched since the view last asked.
    void syncRows();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    // The model row of the row being inserted or edited; -1 when none. An
    // appended row is shown after every row of the table until it is posted.
    int editRow() const;

private:
    void reset();
    void followState();
    QPointer<Table> m_table;
    QList<GridColumn> m_columns;
    QList<int> m_columnIndex;
    int m_rows = 0;
    bool m_pendingRow = false;
};

class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget *parent = nullptr);
    // With no columns given, every column of the table is shown under its name.
    void setDataSource(Table *table, const QList<GridColumn> &columns = {});
    void setColumns(const QList<GridColumn> &columns);
    void setReadOnly(bool on);
    TableModel *tableModel() const { return m_model; }
    Table *table() const { return m_model->table(); }

private:
    void followTable();
    void closeStaleEditor();
    TableModel *m_model;
    bool m_following = false;
};

// Edits a grid cell through a drop-down of fixed values.
class PickListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

} // namespace tk
