/*
 * Draws a label's text on one line, cut to the width inside the frame. IsElided measures against
 * the same width that ShownText cuts to, so drawing and tooltip agree as long as UpdateTip follows
 * each change of text, font or size.
 */
#include "app/status_bar_pane.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

StatusBarPane::StatusBarPane(QWidget* parent) : QLabel(parent)
{
    // Text that looks like markup, such as "<b>", is shown as it stands.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

void StatusBarPane::SetPaneText(const QString& text)
{
    setText(text);
    UpdateTip();
}

void StatusBarPane::SetPaneTip(const QString& tip)
{
    m_tip = tip;
    UpdateTip();
}

bool StatusBarPane::IsElided() const
{
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

QString StatusBarPane::ShownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void StatusBarPane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // QLabel's own painting would draw the whole text, so it is not called and the frame is drawn
    // here.
    drawFrame(&painter);
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    style()->drawItemText(&painter, contentsRect(), int(align), palette(), isEnabled(), ShownText(),
                          foregroundRole());
}

void StatusBarPane::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    UpdateTip();
}

void StatusBarPane::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        UpdateTip();
}

void StatusBarPane::UpdateTip()
{
    setToolTip(IsElided() ? text() : m_tip);
}
