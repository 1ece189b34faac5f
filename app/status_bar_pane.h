#pragma once
#include <QLabel>

// One pane of the main window's status bar: a line of text that, given less room than it
// needs, ends in "…" and then shows its whole text as the tooltip. text() stays the
// whole text.
class StatusBarPane : public QLabel {
    Q_OBJECT
public:
    explicit StatusBarPane(QWidget* parent = nullptr);

    void SetPaneText(const QString& text);
    // The tooltip while the whole text shows.
    void SetPaneTip(const QString& tip);
    bool IsElided() const;
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void UpdateTip();

    QString m_tip;
};
