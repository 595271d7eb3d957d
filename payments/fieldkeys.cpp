#include "payments/fieldkeys.h"

#include "app/Unit2.h"
#include "payments/Unit5.h"
#include "toolkit/dbwidgets.h"
#include "toolkit/prompts.h"
#include "toolkit/table.h"

namespace {

// Longest path kept from the chooser, as the stored paths always were.
constexpr int kMaxPath = 1000;

QString browse_start_here()
{
    if (!DataModule2)
        return QString();
    tk::Table *config = DataModule2->IBTable_config;
    if (!config->active())
        return QString();
    return config->asString(QStringLiteral("BROWSE_START_HERE")).trimmed();
}

} // namespace

QString path_without_drive(const QString &path)
{
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter())
        return path.mid(2);
    return path;
}

bool lookup_field_key(QWidget *owner, int key, tk::DBLookupCombo *field)
{
    if (key != Qt::Key_F2)
        return false;
    {
        Tpick_list_form window(owner);
        window.exec();
    }
    if (field)
        field->reloadList();
    return true;
}

bool file_field_key(QWidget *owner, int key, tk::DBEdit *field, bool trim)
{
    Q_UNUSED(owner); // the chooser opens over the active modal window
    if (key != Qt::Key_F2)
        return false;
    tk::OpenFileRequest request;
    request.defaultExt = QStringLiteral("*");
    request.fileName = QStringLiteral("*.*");
    request.initialDir = browse_start_here();
    const QString chosen = tk::prompts().openFile(request);
    if (chosen.isEmpty() || !field)
        return true;
    QString path = path_without_drive(chosen).left(kMaxPath);
    if (trim)
        path = path.trimmed();
    // The edit would silently cut a longer path to its column's width.
    if (path.size() > field->maxLength()) {
        tk::prompts().ask(
            QStringLiteral("PROGRAM ERROR"),
            QStringLiteral("The chosen path is longer than the field can hold (%1 characters):\n%2")
                .arg(field->maxLength())
                .arg(path),
            tk::Buttons::Ok);
        return true;
    }
    // Set as the file system spells it: the field's upper case is for typing only.
    field->setText(path);
    field->setModified(true);
    field->link()->store();
    return true;
}
