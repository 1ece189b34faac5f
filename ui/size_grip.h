#pragma once
#include <QPointer>
#include <QSizeGrip>
#include <functional>

// The grip widget itself; tells its owner when the style (and with it the grip's
// metrics) changed.
class SizeGripWidget final : public QSizeGrip {
    Q_OBJECT
public:
    explicit SizeGripWidget(QWidget* parent) : QSizeGrip(parent) {}
    std::function<void()> onStyleChange;

protected:
    void changeEvent(QEvent* event) override;
};

// The size grip in the lower-right corner of a resizable dialog. It takes the size of a
// scroll bar's width and height, can be clipped to its lower-right triangle, and sits at
// the bottom of its siblings so that controls keep the corner when they reach it.
class CSizeGripExt {
public:
    CSizeGripExt() = default;
    ~CSizeGripExt();
    CSizeGripExt(const CSizeGripExt&) = delete;
    CSizeGripExt& operator=(const CSizeGripExt&) = delete;

    // Creates the grip, hidden, as a child of parent, then places it; false on failure.
    bool CreateGrip(QWidget* parent, bool shown, bool triangular);
    void SetShown(bool shown) { m_shown = shown ? 1 : 0; }
    void PlaceInCorner(QWidget* parent);
    void SetTriangular(bool on);

    QWidget* widget() const { return m_grip; }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    void ReadMetrics();
    void OnStyleChange();

    int m_shown = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_triangular = false;
    QPointer<SizeGripWidget> m_grip;
};
