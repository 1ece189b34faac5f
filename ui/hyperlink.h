#pragma once
#include <QColor>
#include <QLabel>
#include <QString>
#include <functional>

// A static text that opens a web page or a local file when clicked. It is drawn in the
// link colour, the visited colour after a successful open, or the hover colour while the
// pointer is over it (then also underlined, with a hand pointer); its tooltip shows the
// target. Only http:, https: and file: targets are opened, through the desktop's opener,
// never through a shell. The link turns visited once a program was started for the
// target; when none could be, it beeps and says why in a message box instead. Keyboard
// users reach it with Tab and open it with Space or Enter.
class CHyperLink : public QLabel {
    Q_OBJECT
public:
    // Results of an open: above kOpenSucceeded is success; the others are the failure
    // codes that ShowOpenFailure explains.
    enum : int {
        kFileNotFound = 2,
        kPathNotFound = 3,
        kAccessDenied = 5,
        kNoAssociation = 31,
        kOpenSucceeded = 32,
        kOpened = 33,
    };

    explicit CHyperLink(const QString& text = QString(), QWidget* parent = nullptr);

    // Sets what a click opens; an empty text takes the target as its text. Resizes the
    // link to its text and updates the tooltip.
    void SetTarget(const QString& target);
    const QString& Target() const { return target; }

    // Whether target may be handed to the desktop's opener (kOpened), else why not.
    static int CheckTarget(const QString& target);
    // Checks target and hands it to the desktop's opener; `done` gets the outcome (kOpened
    // or a failure code) once the opener has told, unless `context` is gone by then.
    static void OpenTarget(const QString& target, QObject* context, std::function<void(int)> done);
    static QString OpenFailureText(int result);
    static void ShowOpenFailure(int result);

    // Resizes the link to its text, keeping the edge or centre its alignment names.
    void FitToText();

    bool IsHovering() const { return hovering; }
    bool IsVisited() const { return visited; }
    // The colour the text is drawn in now, readable on the window's background.
    QColor CurrentColor() const;

signals:
    void Opened(const QString& target);

public slots:
    // Opens the target as a click does. The outcome comes later, once the desktop's
    // opener has told: Opened, or the failure's message box.
    void Open();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The outcome of an open: visited and Opened, or the beep and the message box.
    void ShowOutcome(int result);
    void SetHovering(bool on);
    QFont UnderlineFont() const;

    bool hovering = false;
    bool visited = false;
    QString target;
};
