#include "app/properties_dialog.h"

#include "library/info_cells.h"

#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFormLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMimeDatabase>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kMinimumWidthChars = 48;
constexpr int kMaximumFieldChars = 80;

// Read-only but selectable, so that a path can be copied.
void AddRow(QFormLayout* form, const QString& label, const QString& value)
{
    auto* field = new QLineEdit(value);
    field->setReadOnly(true);
    field->setFrame(false);
    field->setCursorPosition(0);
    // Wide enough for its text, up to a sensible limit; longer paths scroll.
    const QFontMetrics metrics(field->font());
    field->setMinimumWidth(std::min(metrics.horizontalAdvance(value), metrics.averageCharWidth() * kMaximumFieldChars)
                           + metrics.averageCharWidth() * 2);
    field->setAccessibleName(label);
    form->addRow(label + QLatin1Char(':'), field);
}

QString TimeText(const QDateTime& time)
{
    return time.isValid() ? QLocale().toString(time, QLocale::LongFormat) : QString();
}

void AddAudioRows(QFormLayout* form, const FileEntry& entry)
{
    if (entry.unreadable) {
        AddRow(form, QStringLiteral("Audio"), QString::fromLatin1(kUnknownTypeText));
        return;
    }
    AddRow(form, QStringLiteral("Duration"), QString::fromStdString(DurationText(entry.durationSec)));
    AddRow(form, QStringLiteral("Frequency"), QString::fromStdString(FrequencyText(entry.sampleRate)));
    AddRow(form, QStringLiteral("Channel"), QString::fromStdString(ChannelText(entry.channels)));
}

} // namespace

void ShowPropertiesWindow(QWidget* parent, const QString& path, const FileEntry& entry)
{
    const QFileInfo info(path);
    auto* dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(info.fileName() + QStringLiteral(" Properties"));
    dialog->setAccessibleName(QStringLiteral("File properties"));

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    AddRow(form, QStringLiteral("Name"), info.fileName());
    AddRow(form, QStringLiteral("Folder"), info.absolutePath());
    AddRow(form, QStringLiteral("Type"), QMimeDatabase().mimeTypeForFile(info).comment());
    if (info.exists()) {
        AddRow(form, QStringLiteral("Size"), QLocale().formattedDataSize(info.size()) + QStringLiteral(" (")
                                                 + QLocale().toString(info.size()) + QStringLiteral(" bytes)"));
        AddRow(form, QStringLiteral("Modified"), TimeText(info.lastModified()));
        AddRow(form, QStringLiteral("Accessed"), TimeText(info.lastRead()));
    } else {
        AddRow(form, QStringLiteral("Size"), QStringLiteral("File not found"));
    }
    AddAudioRows(form, entry);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setAccessibleName(QStringLiteral("Close"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);

    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
    dialog->setMinimumWidth(dialog->fontMetrics().averageCharWidth() * kMinimumWidthChars);
    dialog->adjustSize();
    dialog->show();
}
