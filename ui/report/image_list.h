#pragma once
#include <QIcon>
#include <QList>

// Small images addressed by index, for the rows' cells and the header's sort arrows.
// The list only points at image lists; their owner keeps them alive.
class ImageList {
public:
    int Add(const QIcon& icon); // the new image's index
    int GetImageCount() const { return int(m_icons.size()); }
    QIcon Icon(int index) const; // a null icon for an index outside the list

private:
    QList<QIcon> m_icons;
};
