/*
 * Makes a label behave as a link that opens a web address or a local file. Mouse, keyboard and
 * assistive tools all lead to Open, which has the target checked and then handed to the desktop.
 * The verdict comes back through a callback as a result code, and ShowOutcome either marks the
 * link visited and emits a signal or beeps and shows the reason. The target, visited and hovering
 * members drive the text, size and colour.
 */
#include "ui/hyperlink.h"

#include "platform/message_box.h"
#include "ui/desktop_opener.h"
#include "ui/text_contrast.h"

#include <QAccessibleWidget>
#include <QDir>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QUrl>
#include <map>

namespace {

// The link colours of a light desktop; a palette that only carries the toolkit's bare
// defaults (pure blue and magenta) gets these instead.
const QColor kLinkColor(0, 0, 238);
const QColor kVisitedColor(85, 26, 139);
const QColor kHoverColor(255, 0, 0);
const QColor kBareLinkDefault(0, 0, 255);
const QColor kBareVisitedDefault(255, 0, 255);

// The fixed colours also work with a dark scheme.
QColor Readable(const QColor& color, const QColor& background)
{
    constexpr double kMinContrast = 3.0;
    return ReadableOn(color, background, kMinContrast);
}

QColor PaletteOr(const QColor& fromPalette, const QColor& bareDefault, const QColor& fallback)
{
    // A colour the palette really sets is kept. Only an exact match with the bare default is
    // replaced: (0, 0, 255) becomes (0, 0, 238).
    return fromPalette == bareDefault ? fallback : fromPalette;
}

bool IsLocalHost(const QString& host)
{
    // A file URL with three slashes has an empty host and means this machine, as "localhost" does.
    return host.isEmpty() || host.compare("localhost", Qt::CaseInsensitive) == 0;
}

int CheckLocalFile(const QUrl& url)
{
    // A file on another host is refused before the disk is looked at.
    if (!IsLocalHost(url.host()))
        return CHyperLink::kNoAssociation;
    const QFileInfo file(url.toLocalFile());
    // Tells a missing file in an existing folder (file not found) from a missing folder (path not
    // found). A target that is itself a folder exists and passes.
    if (!file.exists())
        return file.dir().exists() ? CHyperLink::kFileNotFound : CHyperLink::kPathNotFound;
    return CHyperLink::kOpened;
}

int ResultCode(DesktopOpen verdict)
{
    switch (verdict) {
    case DesktopOpen::Opened: return CHyperLink::kOpened;
    case DesktopOpen::NotFound: return CHyperLink::kFileNotFound;
    case DesktopOpen::Denied: return CHyperLink::kAccessDenied;
    // Leaves the switch for the return below, which also covers a value outside the enum.
    case DesktopOpen::NoApplication: break;
    }
    return CHyperLink::kNoAssociation;
}

// The link as assistive tools see it: a link that can be pressed, with its target.
class HyperLinkAccessible : public QAccessibleWidget {
public:
    explicit HyperLinkAccessible(CHyperLink* link) : QAccessibleWidget(link, QAccessible::Link) {}

    // An accessible name or description set on the widget wins; otherwise the visible text and the
    // target stand in. The value is the target in either case.
    QString text(QAccessible::Text t) const override
    {
        auto* link = static_cast<CHyperLink*>(widget());
        if (t == QAccessible::Name && link->accessibleName().isEmpty())
            return link->text();
        if (t == QAccessible::Value || (t == QAccessible::Description && link->accessibleDescription().isEmpty()))
            return link->Target();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    // Queued: the open may show a message box, which must not block the caller.
    void doAction(const QString& name) override
    {
        // Open is looked up by name at run time, so renaming the method means changing this string
        // too.
        if (name == pressAction())
            QMetaObject::invokeMethod(widget(), "Open", Qt::QueuedConnection);
    }
};

// Qt asks the factory with the object's class name and then with those of its base classes, so a
// subclass of the link is matched too. Null lets Qt go on looking.
QAccessibleInterface* HyperLinkAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("CHyperLink") && object && object->isWidgetType())
        return new HyperLinkAccessible(static_cast<CHyperLink*>(object));
    return nullptr;
}

} // namespace

CHyperLink::CHyperLink(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    // A function-local static is initialized once, so the first link installs the factory and
    // later ones do not add it again.
    static const bool factoryInstalled = (QAccessible::installFactory(HyperLinkAccessibleFactory), true);
    (void)factoryInstalled;
    // Without this QLabel would guess the format and could take a text with tags for markup, while
    // paintEvent draws the text as it stands.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setCursor(Qt::PointingHandCursor);
    // The Tab key gives the link focus; a click opens it without taking focus.
    setFocusPolicy(Qt::TabFocus);
    setContentsMargins(1, 1, 1, 1); // room for the focus frame around the text
}

void CHyperLink::SetTarget(const QString& newTarget)
{
    target = newTarget;
    // The target serves as the visible text only when the label has none of its own.
    if (text().isEmpty())
        setText(target);
    setToolTip(target);
    FitToText();
}

// Only a verdict on the form of the target and, for files, on their existence; nothing is opened.
// A target without a scheme, or with another one such as ftp, gives kNoAssociation, and so does a
// web address without a host.
int CHyperLink::CheckTarget(const QString& target)
{
    const QUrl url(target.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid())
        return kNoAssociation;
    if (scheme == "file")
        return CheckLocalFile(url);
    if ((scheme == "http" || scheme == "https") && !url.host().isEmpty())
        return kOpened;
    return kNoAssociation;
}

QString CHyperLink::OpenFailureText(int result)
{
    static const std::map<int, const char*> texts = {
        {0, "The operating system is out\nof memory or resources."},
        {2, "The specified file was not found."},
        {3, "The specified path was not found."},
        {5, "The operating system denied\naccess to the specified file."},
        {8, "There was not enough memory to complete the operation."},
        {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
        {26, "A sharing violation occurred. "},
        {27, "The filename association is\nincomplete or invalid."},
        {28, "The DDE transaction could not\nbe completed because the request timed out."},
        {29, "The DDE transaction failed."},
        {30, "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed."},
        {31, "There is no application associated\nwith the given filename extension."},
        {32, "The specified dynamic-link library was not found."},
    };
    auto it = texts.find(result);
    // A code outside the table still gives a message with its number: 7 reads "Unknown Error (7)
    // occurred."
    const QString reason = it != texts.end() ? QString(it->second) : QString("Unknown Error (%1) occurred.").arg(result);
    return "Unable to open hyperlink:\n\n" + reason;
}

void CHyperLink::ShowOpenFailure(int result)
{
    ShowMessageBox(OpenFailureText(result).toStdString(), MB_OK | MB_ICONWARNING);
}

void CHyperLink::OpenTarget(const QString& target, QObject* context, std::function<void(int)> done)
{
    // Codes up to kOpenSucceeded are failures. For these, done runs before this method returns;
    // otherwise it is called with the desktop's verdict, so callers must cope with both.
    const int checked = CheckTarget(target);
    if (checked <= kOpenSucceeded) {
        done(checked);
        return;
    }
    // Trimmed and parsed exactly as in CheckTarget, so that what is opened is what was checked.
    OpenWithDesktop(QUrl(target.trimmed(), QUrl::StrictMode), context,
                    [done = std::move(done)](DesktopOpen verdict) { done(ResultCode(verdict)); });
}

void CHyperLink::Open()
{
    // A copy, because SetTarget may run before the result arrives. The outcome of an old target is
    // then dropped, so that it neither marks the new one visited nor reports a failure for it.
    const QString opening = target;
    OpenTarget(target, this, [this, opening](int result) {
        if (opening == target)
            ShowOutcome(result);
    });
}

void CHyperLink::ShowOutcome(int result)
{
    // A failure also clears the mark, so a link that worked earlier loses its visited colour.
    visited = result > kOpenSucceeded;
    update();
    if (visited) {
        emit Opened(target);
        return;
    }
    QApplication::beep();
    ShowOpenFailure(result);
}

// Shrinks or grows the widget to its text, so that only the text reacts to the mouse, and keeps
// the edge or centre that the alignment names.
void CHyperLink::FitToText()
{
    const QMargins margins = contentsMargins();
    // Measured with the underlined font used while hovering, so the text still fits when the
    // underline appears.
    const QSize textSize = QFontMetrics(UnderlineFont()).size(Qt::TextSingleLine, text());
    const int width = textSize.width() + margins.left() + margins.right();
    const int height = textSize.height() + margins.top() + margins.bottom();
    QRect r = geometry();
    if (alignment() & Qt::AlignHCenter)
        r = QRect(r.center().x() - width / 2, r.y(), width, r.height());
    else if (alignment() & Qt::AlignRight)
        r.setLeft(r.right() + 1 - width);
    else
        r.setWidth(width);
    if (alignment() & Qt::AlignVCenter)
        r = QRect(r.x(), r.y() + (r.height() - height) / 2, r.width(), height);
    else
        r.setHeight(height);
    setGeometry(r);
}

QColor CHyperLink::CurrentColor() const
{
    const QPalette& p = palette();
    // Hovering takes precedence over visited. Whichever colour is chosen is then adjusted to the
    // background.
    QColor color = hovering ? kHoverColor
                 : visited  ? PaletteOr(p.color(QPalette::LinkVisited), kBareVisitedDefault, kVisitedColor)
                            : PaletteOr(p.color(QPalette::Link), kBareLinkDefault, kLinkColor);
    return Readable(color, p.color(backgroundRole()));
}

QFont CHyperLink::UnderlineFont() const
{
    QFont f = font();
    f.setUnderline(true);
    return f;
}

void CHyperLink::SetHovering(bool on)
{
    // Returning early avoids a repaint when nothing changes.
    if (hovering == on)
        return;
    hovering = on;
    update();
}

void CHyperLink::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(hovering ? UnderlineFont() : font());
    painter.setPen(CurrentColor());
    // The text is drawn here instead of by QLabel, since the font and colour depend on the state.
    // contentsRect leaves out the margin that the focus frame uses.
    painter.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, text());
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void CHyperLink::enterEvent(QEnterEvent* event)
{
    SetHovering(true);
    QLabel::enterEvent(event);
}

void CHyperLink::leaveEvent(QEvent* event)
{
    SetHovering(false);
    QLabel::leaveEvent(event);
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event)
{
    // The release counts only inside the link, so a user can press, drag off and let go without
    // opening it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Open();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void CHyperLink::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        Open();
        return;
    }
    // Other keys go to the base class, so that the surrounding dialog can still react to Escape,
    // for example.
    QLabel::keyPressEvent(event);
}

void CHyperLink::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // A new font changes the text's size. Before SetTarget the widget keeps the geometry it was
    // given.
    if (event->type() == QEvent::FontChange && !target.isEmpty())
        FitToText();
}
