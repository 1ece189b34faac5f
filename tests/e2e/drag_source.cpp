// A drag source for the end-to-end tests: a small window at a given place that starts a
// drag of the given files and folders (as a file manager does, as file: URLs) when the
// mouse is pressed on it and moved.
#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace {

class DragSource : public QLabel {
public:
    explicit DragSource(QList<QUrl> urls) : QLabel("Drag me"), m_urls(std::move(urls))
    {
        setAlignment(Qt::AlignCenter);
        setWindowTitle("Drag source");
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { m_pressedAt = event->position().toPoint(); }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton) ||
            (event->position().toPoint() - m_pressedAt).manhattanLength() < QApplication::startDragDistance())
            return;
        auto* data = new QMimeData;
        data->setUrls(m_urls);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
        setText(done == Qt::IgnoreAction ? "refused" : "dropped");
    }

private:
    QList<QUrl> m_urls;
    QPoint m_pressedAt;
};

} // namespace

// drag-source X Y WIDTH HEIGHT PATH...
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 6)
        return 2;
    QList<QUrl> urls;
    for (const QString& path : args.mid(5))
        urls << QUrl::fromLocalFile(path);
    DragSource source(urls);
    source.setGeometry(args[1].toInt(), args[2].toInt(), args[3].toInt(), args[4].toInt());
    source.show();
    return QApplication::exec();
}
