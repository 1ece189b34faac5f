#include "app/options_dialog.h"
#include "app/program_arguments.h"
#include "settings/encoder_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocument>
#include <QtTest>

namespace {

// The manual as a reader sees it: tags gone, entities read, every run of blanks and line
// breaks one blank.
QString ManualText()
{
    QFile file(QStringLiteral(TONVERA_MANUAL));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QTextDocument document;
    document.setHtml(QString::fromUtf8(file.readAll()));
    return document.toPlainText().simplified();
}

// The options a --help text lists: the first column of each line that starts with
// blanks and a dash ("  -0, --null  end each path ...").
QStringList ListedOptions(const QString& help)
{
    static const QRegularExpression optionLine(QStringLiteral("^\\s+(-.*?)(\\s{2,}|$)"));
    static const QRegularExpression option(QStringLiteral("(?<![\\w-])--?[\\w][\\w.-]*"));
    QStringList options;
    for (const QString& line : help.split('\n')) {
        const QRegularExpressionMatch column = optionLine.match(line);
        if (!column.hasMatch())
            continue;
        for (const QRegularExpressionMatch& m : option.globalMatch(column.captured(1)))
            options << m.captured();
    }
    return options;
}

// An option appears as itself, not as part of a longer word ("-c" in "tonvera-cli").
bool MentionsOption(const QString& text, const QString& option)
{
    const QRegularExpression alone("(?<![\\w-])" + QRegularExpression::escape(option) + "(?![\\w-])");
    return alone.match(text).hasMatch();
}

} // namespace

// The manual that About links to describes the program as it is: every label, check box,
// group, button and named choice of the Options dialog, and every option of both
// programs' --help, appears in it. The dialog and the help texts are read from the
// programs themselves, so a new option without its words in the manual fails here.
class ManualTest : public QObject {
    Q_OBJECT

private:
    QString m_manual;

private slots:
    void initTestCase()
    {
        m_manual = ManualText();
        QVERIFY2(!m_manual.isEmpty(), TONVERA_MANUAL);
    }

    void everyOptionsControlIsExplained()
    {
        EncoderSettings settings;
        COption dialog(settings, Locations());
        QVERIFY2(dialog.Create(), qPrintable(dialog.CreateError()));
        QStringList missing;
        QSet<QString> kinds;
        for (QWidget* control : dialog.findChildren<QWidget*>()) {
            QStringList texts;
            // The labels that name a control; the NOTE line changes with the choices.
            if (auto* label = qobject_cast<QLabel*>(control); label && label->text().trimmed().endsWith(':'))
                texts << label->text();
            else if (auto* check = qobject_cast<QCheckBox*>(control))
                texts << check->text();
            else if (auto* group = qobject_cast<QGroupBox*>(control))
                texts << group->title();
            else if (auto* button = qobject_cast<QPushButton*>(control))
                texts << button->text();
            else if (auto* list = qobject_cast<QComboBox*>(control)) {
                // Named choices; numbers (a frequency, a bitrate, a count) are explained
                // as ranges.
                for (int i = 0; i < list->count(); ++i) {
                    const QString item = list->itemText(i).trimmed();
                    if (!item.isEmpty() && !item.front().isDigit())
                        texts << item;
                }
            }
            if (!texts.isEmpty())
                kinds.insert(control->metaObject()->className());
            for (const QString& text : texts) {
                if (!m_manual.contains(text.simplified()))
                    missing << text.simplified();
            }
        }
        // The walk saw the dialog: its labels, check boxes, groups, buttons and lists.
        QCOMPARE(kinds.size(), 5);
        QVERIFY2(missing.isEmpty(), qPrintable("not in the manual: " + missing.join(" | ")));
    }

    void everyCommandLineOptionIsExplained_data()
    {
        QTest::addColumn<QString>("help");
        QProcess cli;
        cli.start(QStringLiteral(TONVERA_CLI_BIN), {"--help"});
        QVERIFY(cli.waitForFinished(60000));
        QTest::newRow("tonvera-cli --help") << QString::fromUtf8(cli.readAllStandardOutput());
        QTest::newRow("tonvera --help") << QString::fromStdString(ProgramUsageText());
    }
    void everyCommandLineOptionIsExplained()
    {
        QFETCH(QString, help);
        const QStringList options = ListedOptions(help);
        QVERIFY2(options.contains("--help"), qPrintable(help));
        QStringList missing;
        for (const QString& option : options) {
            if (!MentionsOption(m_manual, option))
                missing << option;
        }
        QVERIFY2(missing.isEmpty(), qPrintable("not in the manual: " + missing.join(' ')));
    }
};

QTEST_MAIN(ManualTest)
#include "manual_test.moc"
