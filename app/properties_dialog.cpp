/*
 * Builds a window that lists what is known of one audio file: file facts in labelled text fields,
 * then the audio figures or the reason they could not be read, then the chapters if there are any.
 * MakePropertiesWindow assembles the whole window hidden, and ShowPropertiesWindow makes one and
 * shows it without waiting for it to close. The file facts are read from disk at that moment,
 * while the audio figures come from the entry passed in, so a missing file still shows them.
 * Sizing comes last, because it measures the finished layout.
 */
#include "app/properties_dialog.h"

#include "library/format_hms.h"
#include "library/info_cells.h"
#include "ui/screen_room.h"

#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeDatabase>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace {

constexpr int kMinimumWidthChars = 48;
// Counted in average character widths; limits both the text fields and the chapter titles.
constexpr int kMaximumFieldChars = 80;
// The chapter list shows this many rows before it scrolls.
constexpr int kChapterRowsShown = 10;

// Read-only but selectable, so that a path can be copied.
void AddRow(QFormLayout* form, const QString& label, const QString& value)
{
    auto* field = new QLineEdit(value);
    field->setReadOnly(true);
    field->setFrame(false);
    // Setting the text leaves the cursor at its end, which would scroll a long path to its tail;
    // this shows its beginning.
    field->setCursorPosition(0);
    // Wide enough for its text, up to a sensible limit; longer paths scroll.
    const QFontMetrics metrics(field->font());
    // With 7-pixel average characters, a 300-pixel value gets 314 pixels and a 900-pixel path is
    // held to 560 + 14 = 574.
    field->setMinimumWidth(std::min(metrics.horizontalAdvance(value), metrics.averageCharWidth() * kMaximumFieldChars)
                           + metrics.averageCharWidth() * 2);
    field->setAccessibleName(label);
    form->addRow(label + QLatin1Char(':'), field);
}

QString TimeText(const QDateTime& time)
{
    // An invalid time leaves the field empty, but its row stays.
    return time.isValid() ? QLocale().toString(time, QLocale::LongFormat) : QString();
}

void AddAudioRows(QFormLayout* form, const FileEntry& entry, const QString& unreadableReason)
{
    // An unreadable file has one Audio row in place of the three figures, and a Reason row only
    // when a reason was given.
    if (entry.unreadable) {
        AddRow(form, QStringLiteral("Audio"), QString::fromLatin1(kUnknownTypeText));
        if (!unreadableReason.isEmpty())
            AddRow(form, QStringLiteral("Reason"), unreadableReason);
        return;
    }
    AddRow(form, QStringLiteral("Duration"), QString::fromStdString(DurationText(entry.durationSec)));
    AddRow(form, QStringLiteral("Frequency"), QString::fromStdString(FrequencyText(entry.sampleRate)));
    AddRow(form, QStringLiteral("Channel"), QString::fromStdString(ChannelText(entry.channels)));
}

// The start and title of each chapter, in a list that reads like the file list: the
// start right-aligned, a title too long for the window whole in its tooltip.
QTreeWidget* ChapterList(const std::vector<reader::Chapter>& chapters, uint32_t sampleRate)
{
    // Made without a parent: the dialog takes ownership once the list is added to its layout.
    auto* list = new QTreeWidget;
    list->setAccessibleName(QStringLiteral("Chapters"));
    list->setColumnCount(2);
    list->setHeaderLabels({QStringLiteral("Start"), QStringLiteral("Title")});
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setAlternatingRowColors(true);
    QList<QTreeWidgetItem*> items;
    const QFontMetrics metrics(list->font());
    int widestTitle = metrics.horizontalAdvance(QStringLiteral("Title"));
    for (const reader::Chapter& chapter : chapters) {
        const QString title = QString::fromStdString(chapter.title);
        widestTitle = std::max(widestTitle, metrics.horizontalAdvance(title));
        auto* item = new QTreeWidgetItem({ChapterStartText(chapter.start, sampleRate), title});
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(1, title);
        items << item;
    }
    list->addTopLevelItems(items);
    list->header()->setStretchLastSection(true);
    // Needs the items in place, since it measures them; the minimum width below reads the
    // resulting column width.
    list->resizeColumnToContents(0);
    // Wide enough for the titles, up to the limit of the other fields; longer ones are cut
    // and whole in their tooltips.
    const int titleWidth = std::min(widestTitle, metrics.averageCharWidth() * kMaximumFieldChars);
    // Room for the frame on both sides, a vertical scroll bar and some cell padding, so that none
    // of them eats into the title width.
    const int margins = 2 * list->frameWidth() + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent)
        + 2 * metrics.averageCharWidth();
    list->setMinimumWidth(list->columnWidth(0) + titleWidth + margins);
    const int rows = std::min(int(chapters.size()), kChapterRowsShown);
    // The size hint is -1 when there is no row to measure, so the font height stands in.
    const int rowHeight = list->sizeHintForRow(0) > 0 ? list->sizeHintForRow(0) : list->fontMetrics().height();
    list->setMinimumHeight(list->header()->sizeHint().height() + rows * rowHeight + 2 * list->frameWidth());
    return list;
}

// On a screen too small for the window, the chapter list opens on fewer rows (two at
// least), so that the window fits.
void FitChapterRows(QDialog* dialog, QLayout* layout)
{
    auto* list = dialog->findChild<QTreeWidget*>();
    const QRect room = RoomFor(dialog);
    if (!list || room.isEmpty())
        return;
    // Only the list gives way. With a 24-pixel header, 20-pixel rows and a 1-pixel frame, ten rows
    // need 226 pixels; an excess of 100 leaves 126, which is five rows.
    const int excess = layout->totalMinimumSize().height() - room.height();
    if (excess <= 0)
        return;
    const int rowHeight = list->sizeHintForRow(0) > 0 ? list->sizeHintForRow(0) : list->fontMetrics().height();
    const int fewest = list->header()->sizeHint().height() + 2 * rowHeight + 2 * list->frameWidth();
    list->setMinimumHeight(std::max(fewest, list->minimumHeight() - excess));
}

} // namespace

QString ChapterStartText(uint64_t startFrame, uint32_t sampleRate)
{
    // Whole seconds, rounded down: frame 3,969,000 at 44,100 Hz is 90. An unknown rate of 0 gives
    // 0 instead of a division by zero, and the clamp below comes before the narrowing to int, so a
    // huge start cannot turn negative.
    const uint64_t seconds = sampleRate == 0 ? 0 : startFrame / sampleRate;
    return QString::fromStdString(FormatHms(int(std::min<uint64_t>(seconds, std::numeric_limits<int>::max()))));
}

void ShowPropertiesWindow(QWidget* parent, const QString& path, const FileEntry& entry,
                          const std::vector<reader::Chapter>& chapters, const QString& unreadableReason)
{
    QDialog* dialog = MakePropertiesWindow(parent, path, entry, chapters, unreadableReason);
    dialog->show();
}

QDialog* MakePropertiesWindow(QWidget* parent, const QString& path, const FileEntry& entry,
                              const std::vector<reader::Chapter>& chapters, const QString& unreadableReason)
{
    const QFileInfo info(path);
    auto* dialog = new QDialog(parent);
    // The window deletes itself when closed, so a caller must not use the returned pointer after
    // that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(info.fileName() + QStringLiteral(" Properties"));
    dialog->setAccessibleName(QStringLiteral("File properties"));

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    AddRow(form, QStringLiteral("Name"), info.fileName());
    AddRow(form, QStringLiteral("Folder"), info.absolutePath());
    AddRow(form, QStringLiteral("Type"), QMimeDatabase().mimeTypeForFile(info).comment());
    // Without the file, the Size row carries the message and the two time rows are left out.
    if (info.exists()) {
        AddRow(form, QStringLiteral("Size"), QLocale().formattedDataSize(info.size()) + QStringLiteral(" (")
                                                 + QLocale().toString(info.size()) + QStringLiteral(" bytes)"));
        AddRow(form, QStringLiteral("Modified"), TimeText(info.lastModified()));
        AddRow(form, QStringLiteral("Accessed"), TimeText(info.lastRead()));
    } else {
        AddRow(form, QStringLiteral("Size"), QStringLiteral("File not found"));
    }
    AddAudioRows(form, entry, unreadableReason);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setAccessibleName(QStringLiteral("Close"));
    // The Close button has the reject role, so its click arrives as rejected.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);

    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(form);
    // Chapter starts are converted with the entry's sample rate, so an unreadable entry shows no
    // list even if chapters were passed.
    if (!chapters.empty() && !entry.unreadable) {
        QTreeWidget* list = ChapterList(chapters, entry.sampleRate);
        auto* caption = new QLabel(QStringLiteral("&Chapters (%1):").arg(chapters.size()));
        // Lets the caption's Alt+C shortcut move the focus to the list; the accessible name drops
        // the ampersand.
        caption->setBuddy(list);
        caption->setAccessibleName(caption->text().remove(QLatin1Char('&')));
        layout->addWidget(caption);
        // The stretch gives the list the extra height when the window is enlarged.
        layout->addWidget(list, 1);
    }
    layout->addWidget(buttons);
    dialog->setMinimumWidth(dialog->fontMetrics().averageCharWidth() * kMinimumWidthChars);
    // Must follow the filling of the layout, which makes the list a child of the dialog that can
    // be found, and precede the sizing, which uses the reduced minimum height.
    FitChapterRows(dialog, layout);
    dialog->adjustSize();
    // No taller than it must be: the chapter list opens on whole rows, and grows with the window.
    dialog->resize(dialog->width(), layout->minimumSize().height());
    KeepInRoom(dialog);
    return dialog;
}
